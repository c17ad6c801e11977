// LcOaCommonLight: the colours and switches shared by every kind of light,
// and the OpenGL set-up they share. An eye light is fixed to the viewer: its
// position and direction are taken in eye coordinates.
#pragma once

#include "light/LcOaLight.h"
#include "vector/LcLVec3f.h"

class LcOaCommonLight : public LcOaLight
{
public:
    ~LcOaCommonLight() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The light part, the switches (a Boolean below version 5, a bit field
    // from 5 on) and the three colours as doubles.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // With the model-view matrix current: colours, the kind's set-up, enable.
    void GLRender(int *light) const override;
    int EqualContents(const LcOaLight *other) const override;
    // The kind's position, direction, spot and attenuation parameters.
    virtual void Setup(int light) const = 0;

    int IsEye() const { return m_eye; }
    void SetEye(int eye) { m_eye = eye ? 1 : 0; }
    int IsCastShadow() const { return m_cast_shadow; }
    void SetCastShadow(int cast) { m_cast_shadow = cast ? 1 : 0; }
    const LcLVec3f &GetAmbientColor() const { return m_ambient; }
    void SetAmbientColor(const LcLVec3f &color) { m_ambient = color; }
    const LcLVec3f &GetDiffuseColor() const { return m_diffuse; }
    const LcLVec3f &GetColor() const { return m_diffuse; }
    void SetDiffuseColor(const LcLVec3f &color) { m_diffuse = color; }
    const LcLVec3f &GetSpecularColor() const { return m_specular; }
    void SetSpecularColor(const LcLVec3f &color) { m_specular = color; }
    // Sets the diffuse and the specular colour.
    void SetColor(const LcLVec3f &color)
    {
        m_diffuse = color;
        m_specular = color;
    }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaCommonLight();
    // Below version 5 the kinds had layouts of their own.
    static int IsOldLayout(int version);
    // Three doubles, as every vector of a light is stored.
    static void WriteTriple(LcUWriteStream *stream, const double *values);
    static void ReadTriple(LcUReadStream *stream, double *values);
    // Exactly equal components.
    static int SameTriple(const double *a, const double *b)
    {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }

private:
    int m_eye = 0;
    int m_cast_shadow = 0;
    LcLVec3f m_ambient;
    LcLVec3f m_diffuse;
    LcLVec3f m_specular;
};
