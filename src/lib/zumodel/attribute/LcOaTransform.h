// LcOaTransform: the attribute that places a node in its parent's
// coordinates. It is procedural: a subclass describes itself in Execute()
// by calling the building steps, and Execute(out) runs that description
// into a transform whenever one is needed (drawing, picking, boxes, the
// graph reader's accumulation).
#pragma once

#include "attribute/LcOaRenderAttribute.h"
#include "box/LcLBox3f.h"
#include "pick/LcLPickFrustum3f.h"

class LcLTransform3f;
class LcLVec3f;
class LcLRotation3f;
class LcLMatrix3f;
class LcLMatrix4f;
class LcLAffine3f;
class LcOaTransformImpl;

class LcOaTransform : public LcOaRenderAttribute
{
public:
    ~LcOaTransform() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The attribute part; documents of version 3 and older never carry the
    // internal mark.
    void WriteContents(LcUWriteStream *stream) const override;
    // Every transform is internal whatever the document held.
    void ReadContents(LcUReadStream *stream) override;
    unsigned GetModifyFlag() const override { return eMODIFY_TRANSFORM; }
    static unsigned GetClassModifyFlag() { return eMODIFY_TRANSFORM; }
    // The smallest explicit transform that reproduces this one (a zero
    // translation for the identity), once per dictionary.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    LcOaGraphAttribData *MakeInstanceData() const override;
    // The record becomes the path's current transform and multiplies the
    // accumulated transform on the left; a reversing one flips the
    // accumulated reverses flag.
    void ApplyInstanceData(const LcOaGraphAttribData *data, LcOaGraphAccumAttribData *accum) const override;
    // Scale, rotation angle and axis, translation and the reverses flag of
    // the executed transform.
    void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const override;

    // Runs the description into out; non-zero when it reverses orientation.
    int Execute(LcLTransform3f *out) const;

    // Multiplies the current OpenGL matrix by the transform moved by offset
    // and flips *reverses for a reversing transform. Answers non-zero when
    // the transform has more than rotation and translation (normals then
    // need renormalising).
    virtual int SendGL(const LcLVec3f &offset, int *reverses) const;
    virtual LcLPickFrustum3f ApplyTransform(const LcLPickFrustum3f &frustum) const;
    virtual LcLBox3f ApplyTransform(const LcLBox3f &box) const;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaTransform();

    // The description: calls the building steps below.
    virtual void Execute() const = 0;

    // Building steps, each applied on the right of the transform built so
    // far.
    void Translate(const LcLVec3f &t) const;
    void Rotate(const LcLRotation3f &r) const;
    void Scale(double s) const;
    void Scale(const LcLVec3f &s) const;
    void Matrix3(const LcLMatrix3f &m) const;
    void Affine(const LcLAffine3f &a) const;
    void Matrix4(const LcLMatrix4f &m) const;
    void Transform(const LcLTransform3f &t) const;
    void Reverses() const;
    void SetImpl(LcOaTransformImpl *impl) const { m_impl = impl; }

private:
    // Set only while the description runs.
    mutable LcOaTransformImpl *m_impl = nullptr;
};
