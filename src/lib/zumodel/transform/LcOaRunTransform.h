// LcOaRunTransform: the placement of one drawable shape in the cheapest
// persistent form that represents it: a translation, a translation with a
// rotation, those with a uniform scale, a general matrix, or a dynamic
// transform that interactive tools edit in place. CreateFromTransform picks
// the form once, when the transform is made.
//
// Every kind applies itself to OpenGL with the rendering context's render
// offset (minus the camera position) added to its translation in double
// precision, so that a model far from the origin loses no precision before
// OpenGL's single-precision matrices; and it brings pick frusta into the
// shape's frame and boxes into the parent's.
//
// Component "LcOaRunTransform" registers the abstract base and every kind.
#pragma once

#include "object/LcOaRunBase.h"

class LcLTransform3f;
class LcLPickFrustum3f;
class LcLBox3f;
class LcLVec3f;

class LcOaRunTransform : public LcOaRunBase
{
public:
    // Transforms within this of a simpler kind take that kind.
    static constexpr double kEvaluateTolerance = 1e-5;
    // OpenGL takes rotation angles in degrees.
    static constexpr double kDegreesPerRadian = 57.29577951308232;

    ~LcOaRunTransform() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;

    // Multiplies the OpenGL model-view matrix by the transform, the render
    // offset added to its translation; non-zero when normals need
    // renormalising afterwards.
    virtual int GLApply(const LcLVec3f &offset) const = 0;
    virtual void GetTransform(LcLTransform3f *out) const = 0;
    // A pick frustum of the parent frame brought into the shape's frame.
    virtual LcLPickFrustum3f TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const = 0;
    // A box of the shape's frame brought into the parent's.
    virtual LcLBox3f TransformBoxToParent(const LcLBox3f &box) const = 0;

    // A new, unreferenced run transform of the cheapest kind for transform,
    // or null for the identity (no run transform is needed).
    static LcOaRunTransform *CreateFromTransform(const LcLTransform3f &transform);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaRunTransform() = default;
};
