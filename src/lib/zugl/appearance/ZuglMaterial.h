// ZuglMaterial: the fixed-function material of drawn geometry: ambient,
// diffuse, specular and emissive reflectance, shininess (0 to 1, sent as
// shininess x 128) and transparency (every colour goes out with alpha
// 1 - transparency). A counted, stored drawing-layer node.
#pragma once

#include "node/ZuglNode.h"
#include "value/ZuglVec3f.h"

class ZuglMaterial : public ZuglNode
{
public:
    // Defaults: ambient 0.16, diffuse 0.8, specular and emissive 0,
    // shininess 0.2, transparency 0.
    ZuglMaterial();

    // Component "ZuglMaterial": starts the node base and registers the class.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

    int GetType() const override;

    const ZuglVec3f &GetAmbient() const { return m_ambient; }
    const ZuglVec3f &GetDiffuse() const { return m_diffuse; }
    const ZuglVec3f &GetSpecular() const { return m_specular; }
    const ZuglVec3f &GetEmissive() const { return m_emissive; }
    void SetAmbient(const ZuglVec3f &c) { m_ambient = c; }
    void SetAmbient(float r, float g, float b) { m_ambient.SetValue(r, g, b); }
    void SetDiffuse(const ZuglVec3f &c) { m_diffuse = c; }
    void SetDiffuse(float r, float g, float b) { m_diffuse.SetValue(r, g, b); }
    void SetSpecular(const ZuglVec3f &c) { m_specular = c; }
    void SetSpecular(float r, float g, float b) { m_specular.SetValue(r, g, b); }
    void SetEmissive(const ZuglVec3f &c) { m_emissive = c; }
    void SetEmissive(float r, float g, float b) { m_emissive.SetValue(r, g, b); }
    float GetShininess() const { return m_shininess; }
    // Above 1 becomes 1; below 0.00001 (and NaN) becomes 0.00001.
    void SetShininess(float shininess);
    float GetTransparency() const { return m_transparency; }
    void SetTransparency(float transparency) { m_transparency = transparency; }

    // All fourteen floats exactly equal.
    int Equals(const ZuglMaterial *other) const;
    using ZuglNode::Equals;
    // A new material with the same values; no reference taken.
    virtual ZuglMaterial *Copy() const;
    // Sends the whole material to OpenGL (front and back), outside any caching.
    void SendGL() const;

    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    void WriteContentsTK3(LcUWriteStream *stream) const override;
    void ReadContentsTK3(LcUReadStream *stream) override;

    // Creates an empty material for the archive to read into.
    static void *ZuglCreateStub(LcUReadStream *stream, int entry);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size);

protected:
    ~ZuglMaterial() override;
    // Node-level equality: materials always differ (use Equals(material)).
    int EqualsImpl(const ZuglNode *other) const override;

private:
    ZuglVec3f m_ambient;
    ZuglVec3f m_diffuse;
    ZuglVec3f m_specular;
    ZuglVec3f m_emissive;
    float m_shininess;
    float m_transparency;
};
