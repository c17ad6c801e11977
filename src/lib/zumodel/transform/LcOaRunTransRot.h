// LcOaRunTransRot: a run transform that rotates the shape, then moves it.
// The rotation is kept as the quaternion that is stored and, for drawing,
// as OpenGL's angle in degrees and unit axis, derived whenever it is set or
// read.
#pragma once

#include "rotation/LcLRotation3f.h"
#include "transform/LcOaRunTranslation.h"

class LcOaRunTransRot : public LcOaRunTranslation
{
public:
    LcOaRunTransRot();
    LcOaRunTransRot(const LcLVec3f &translation, const LcLRotation3f &rotation);
    ~LcOaRunTransRot() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The translation (3 doubles), then the quaternion (4 doubles).
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    int GLApply(const LcLVec3f &offset) const override;
    void GetTransform(LcLTransform3f *out) const override;
    LcLPickFrustum3f TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const override;
    LcLBox3f TransformBoxToParent(const LcLBox3f &box) const override;

    const LcLRotation3f &GetRotation() const { return m_rotation; }
    void SetRotation(const LcLRotation3f &rotation);
    float GetGLAngle() const { return m_gl_angle; }
    const float *GetGLAxis() const { return m_gl_axis; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

protected:
    // Translates and rotates the model-view matrix.
    void GLApplyTransRot(const LcLVec3f &offset) const;

    LcLRotation3f m_rotation;
    float m_gl_angle = 0.0f;
    float m_gl_axis[3] = {0.0f, 0.0f, 1.0f};
};
