// LcOaExMaterial: the stored material: four colours, shininess and
// transparency. The setters only store; a caller that changes a material
// in place calls SetModified itself.
#pragma once

#include "attribute/LcOaMaterial.h"
#include "vector/LcLVec3f.h"

class LcOaName;

class LcOaExMaterial : public LcOaMaterial
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    // Black colours, shininess and transparency 0.
    LcOaExMaterial();
    ~LcOaExMaterial() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The attribute part, the names below version 22, the four colours (3
    // floats each), shininess and transparency (floats).
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    const LcLVec3f &GetAmbientColor() const { return m_ambient; }
    const LcLVec3f &GetDiffuseColor() const { return m_diffuse; }
    const LcLVec3f &GetSpecularColor() const { return m_specular; }
    const LcLVec3f &GetEmissiveColor() const { return m_emissive; }
    double GetShininess() const { return m_shininess; }
    double GetTransparency() const { return m_transparency; }
    void SetAmbientColor(const LcLVec3f &c) { m_ambient = c; }
    void SetDiffuseColor(const LcLVec3f &c) { m_diffuse = c; }
    void SetSpecularColor(const LcLVec3f &c) { m_specular = c; }
    void SetEmissiveColor(const LcLVec3f &c) { m_emissive = c; }
    void SetShininess(double s) { m_shininess = s; }
    void SetTransparency(double t) { m_transparency = t; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

protected:
    void Execute() const override;

private:
    LcLVec3f m_ambient;
    LcLVec3f m_diffuse;
    LcLVec3f m_specular;
    LcLVec3f m_emissive;
    double m_shininess = 0.0;
    double m_transparency = 0.0;
};
