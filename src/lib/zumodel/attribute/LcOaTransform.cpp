// The transform attribute family: the procedural transform, the explicit
// base with its choice of the smallest explicit form, registered by one
// component.
#include "attribute/LcOaTransform.h"

#include <GL/gl.h>

#include "attribute/LcOaExBaseTransform.h"
#include "attribute/LcOaExTrans.h"
#include "attribute/LcOaExTransRot.h"
#include "attribute/LcOaExTransform.h"
#include "attribute/LcOaGraphTransformData.h"
#include "error/LcUComponent.h"
#include "instance/LcOaGraphAccumAttribData.h"
#include "matrix/LcLMatrix.h"
#include "matrix/LcLMatrix4f.h"
#include "object/LcOaExplicitDict.h"
#include "property/LcOaPropertyVector.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLVec.h"

// Turns a subclass's procedural description into a concrete transform and feeds it to drawing,
// picking, boxes, property lists, the graph reader and explicit conversion. Those callers point
// the object at an accumulator, run the virtual Execute() whose building steps multiply into it,
// and detach it again. Nothing is cached on the object, so each request runs the description anew.
// Explicit conversion then picks the simplest stored class for the result. The whole family must
// be registered through Initialise before its type numbers mean anything.
int LcOaTransform::m_class_type = 0;
// These numbers stay 0 until Initialise registers the classes, and Terminate sets them back to 0.
int LcOaExBaseTransform::m_class_type = 0;
int LcOaExTransform::m_class_type = 0;
int LcOaExTrans::m_class_type = 0;
int LcOaExTransRot::m_class_type = 0;

namespace
{

LcUComponent s_component;

// Documents of this version and older have no internal mark on transforms.
constexpr int kVersionNoInternalMark = 3;

// Kind hints of the building steps.
constexpr uint32_t kHintRotation = LcLTransform3f::eROTATION;
constexpr uint32_t kHintScale = LcLTransform3f::eUNIFORM_SCALE;
constexpr uint32_t kHintLinear = LcLTransform3f::eLINEAR_MASK;
constexpr uint32_t kHintAffine = LcLTransform3f::eAFFINE;

} // namespace

LcOaTransform::LcOaTransform() : LcOaRenderAttribute(eMODIFY_TRANSFORM)
{
    // Marks the transform internal from construction; ReadContents sets the mark again because
    // documents may lack it.
    SetInternal(1);
}

LcOaTransform::~LcOaTransform() = default;

int LcOaTransform::GetType() const
{
    return m_class_type;
}

unsigned LcOaTransform::InternalSizeOf() const
{
    return sizeof(LcOaTransform);
}

int LcOaTransform::Execute(LcLTransform3f *out) const
{
    // The accumulator lives on this stack frame, so the pointer has to be cleared before
    // returning. The object holds just one such pointer, so a description must not run the same
    // object again from inside itself: the inner run would clear the pointer that the remaining
    // outer steps need.
    LcOaTransformImpl impl;
    SetImpl(&impl);
    Execute();
    SetImpl(nullptr);
    *out = impl.m_transform;
    return impl.m_reverses;
}

void LcOaTransform::Translate(const LcLVec3f &t) const
{
    // Like the other building steps, this dereferences the accumulator without a check, so it may
    // be called only while a description runs. Steps act on a point in call order: Scale(2)
    // followed by Translate(1, 0, 0) takes x = 3 to 6 and then to 7.
    m_impl->m_transform.TranslateRight(t);
}

void LcOaTransform::Rotate(const LcLRotation3f &r) const
{
    m_impl->m_transform.MultRightMat3(LcLMatrix3f(r), kHintRotation);
}

void LcOaTransform::Scale(double s) const
{
    LcLMatrix3f m;
    m.MakeScale(LcLVec3f(s, s, s));
    m_impl->m_transform.MultRightMat3(m, kHintScale);
}

void LcOaTransform::Scale(const LcLVec3f &s) const
{
    LcLMatrix3f m;
    m.MakeScale(s);
    m_impl->m_transform.MultRightMat3(m, kHintScale);
}

void LcOaTransform::Matrix3(const LcLMatrix3f &m) const
{
    m_impl->m_transform.MultRightMat3(m, kHintLinear);
}

void LcOaTransform::Affine(const LcLAffine3f &a) const
{
    m_impl->m_transform.MultRightAffine(a, kHintAffine);
}

void LcOaTransform::Matrix4(const LcLMatrix4f &m) const
{
    // Only the affine part of m enters the result; a full transform goes through Transform
    // instead.
    m_impl->m_transform.MultRightAffine(m.GetAffine(), kHintAffine);
}

void LcOaTransform::Transform(const LcLTransform3f &t) const
{
    // Brings in the geometry alone; a description that embeds a reversing transform has to call
    // Reverses itself.
    m_impl->m_transform.MultRight(t);
}

void LcOaTransform::Reverses() const
{
    // Sets the flag rather than toggling it, so two calls in one description still report one
    // reversal. The scale and matrix steps leave the flag alone, so a mirroring Scale(-1, 1, 1)
    // needs this call as well.
    m_impl->m_reverses = 1;
}

int LcOaTransform::SendGL(const LcLVec3f &offset, int *reverses) const
{
    LcLTransform3f transform;
    // Execute has to stay the left operand: it fills the transform even when the caller passes no
    // reverses flag.
    if (Execute(&transform) && reverses)
        *reverses = !*reverses;
    // The offset is added after the node's own transform, so it is not scaled or rotated by it.
    // The traits are read afterwards so that they describe the combined result.
    transform.TranslateRight(offset);
    uint32_t kind = transform.GetTraits();
    if (kind & LcLTransform3f::ePROJECTIVE) {
        LcLMatrix4f matrix = transform.GetMatrix();
        glMultMatrixd(&matrix.GetValue()[0][0]);
        return 1;
    }
    // An exact comparison: any further trait bit beside the translation sends the transform down
    // the general matrix path below.
    if (kind == LcLTransform3f::eTRANSLATION) {
        LcLVec3f t = transform.GetTranslation();
        glTranslated(t[0], t[1], t[2]);
        return 0;
    }
    const LcLAffine3f &affine = transform.AffineComplete();
    LcLMatrix4f matrix;
    matrix.SetValue(affine.GetLinear(), affine.GetTranslation());
    glMultMatrixd(&matrix.GetValue()[0][0]);
    // Rotation and translation preserve the length of normals, so their bits are masked out. A
    // rotation with a translation answers 0, while one that also has the uniform scale bit answers
    // non-zero.
    return (int)(kind & ~uint32_t(LcLTransform3f::eROTATION | LcLTransform3f::eTRANSLATION));
}

LcLPickFrustum3f LcOaTransform::ApplyTransform(const LcLPickFrustum3f &frustum) const
{
    LcLTransform3f transform;
    Execute(&transform);
    return frustum.TransformedBy(transform);
}

LcLBox3f LcOaTransform::ApplyTransform(const LcLBox3f &box) const
{
    LcLTransform3f transform;
    Execute(&transform);
    return box.TransformedBy(transform);
}

void LcOaTransform::GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps) const
{
    out->Clear();
    LcLTransform3f transform;
    int reverses = Execute(&transform);
    LcLVec3f scale(1.0, 1.0, 1.0);
    LcLRotation3f rotation(0.0, 0.0, 0.0, 1.0), orientation(0.0, 0.0, 0.0, 1.0);
    // M = orientationᵀ · diag(scale) · orientation · rotation.
    transform.GetAffine().GetLinear().Factor(&scale, &orientation, &rotation);
    LcLUnitVec3f axis;
    double angle = rotation.GetValue(&axis);
    const LcLVec3f translation = transform.GetTranslation();
    out->AddFloat(PropertyName(names, "LcOaTransformScale0"), scale[0]);
    out->AddFloat(PropertyName(names, "LcOaTransformScale1"), scale[1]);
    out->AddFloat(PropertyName(names, "LcOaTransformScale2"), scale[2]);
    out->AddAngularFloat(PropertyName(names, "LcOaTransformRotationAngle"), angle);
    out->AddFloat(PropertyName(names, "LcOaTransformRotationAxis0"), axis[0]);
    out->AddFloat(PropertyName(names, "LcOaTransformRotationAxis1"), axis[1]);
    out->AddFloat(PropertyName(names, "LcOaTransformRotationAxis2"), axis[2]);
    out->AddLinearFloat(PropertyName(names, "LcOaTransformTranslation0"), translation[0]);
    out->AddLinearFloat(PropertyName(names, "LcOaTransformTranslation1"), translation[1]);
    out->AddLinearFloat(PropertyName(names, "LcOaTransformTranslation2"), translation[2]);
    out->AddBoolean(PropertyName(names, "LcOaTransformReverses"), reverses);
}

LcOaGraphAttribData *LcOaTransform::MakeInstanceData() const
{
    LcOaGraphTransformData *data = new LcOaGraphTransformData(const_cast<LcOaTransform *>(this));
    // The description writes straight into the record, which keeps the result after the pointer is
    // cleared. The caller receives the newly allocated record.
    SetImpl(&data->m_impl);
    Execute();
    SetImpl(nullptr);
    return data;
}

void LcOaTransform::ApplyInstanceData(const LcOaGraphAttribData *data, LcOaGraphAccumAttribData *accum) const
{
    const LcOaGraphTransformData *own = static_cast<const LcOaGraphTransformData *>(data);
    // The path keeps a pointer to the record, not a copy, so the record must outlive that use.
    accum->m_transform_data = const_cast<LcOaGraphAttribData *>(data);
    // Multiplying on the left applies this node before what the path has gathered from above. With
    // a parent translating by 10 and this node scaling by 2, x = 3 becomes 6 and then 16.
    accum->m_transform.MultLeft(own->m_impl.m_transform);
    if (own->m_impl.m_reverses)
        accum->m_reverses = !accum->m_reverses;
}

LcOaSceneBase *LcOaTransform::MakeExplicit(LcOaExplicitDict *dict)
{
    // An attribute shared by several nodes is converted once, and later requests with the same
    // dictionary get the same copy, which keeps the sharing.
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcLTransform3f transform;
    int reverses = Execute(&transform);
    // Create answers null for an identity, but callers here need an object, so a zero translation
    // stands in for it.
    LcOaExBaseTransform *copy = LcOaExBaseTransform::Create(transform, reverses);
    if (!copy)
        copy = new LcOaExTrans(LcLVec3f(0.0, 0.0, 0.0));
    MakeContentsExplicit(dict, copy);
    dict->Enter(this, copy);
    return copy;
}

void LcOaTransform::WriteContents(LcUWriteStream *stream) const
{
    if (stream->GetFormatVersion() > kVersionNoInternalMark || !IsInternal()) {
        LcOaRenderAttribute::WriteContents(stream);
        return;
    }
    // The mark is cleared for the write and restored after it.
    LcOaTransform *self = const_cast<LcOaTransform *>(this);
    // The base class writes the mark from the object itself, so it is cleared on the object for
    // the duration of the call. Setting it back to 1 is exact, since this point is reached only
    // when it was set.
    self->SetInternal(0);
    LcOaRenderAttribute::WriteContents(stream);
    self->SetInternal(1);
}

void LcOaTransform::ReadContents(LcUReadStream *stream)
{
    LcOaRenderAttribute::ReadContents(stream);
    // Must follow the base read, which may replace the mark with what the document held.
    SetInternal(1);
    if (!stream->IsError() && stream->GetCurrentReadVersion() == 0) {
        // The first layout kept a matrix and a translation here; unused.
        double unused[9];
        // Both reads discard their values into one buffer; all 12 numbers must still be consumed
        // so that the stream stands at the data a subclass reads next.
        stream->ReadFloatArray(unused, 9);
        stream->ReadFloatArray(unused, 3);
    }
}

int LcOaTransform::Initialise()
{
    // One component guards the registration of the whole family, so the body is skipped when it is
    // already started.
    if (s_component.Initialise("LcOaTransform", "LcOaTransform.cpp")) {
        LcOaRenderAttribute::Initialise();
        // Parents are registered before their subclasses because each call passes the parent's
        // type number, which the earlier call has filled in. The classes registered with a null
        // creator are the abstract bases.
        RegisterSubClass(&m_class_type, "LcOaTransform", LcOaRenderAttribute::GetClassType(), nullptr);
        LcLMatrix::Initialise();
        RegisterSubClass(&LcOaExBaseTransform::m_class_type, "LcOaExBaseTransform", m_class_type, nullptr);
        RegisterSubClass(&LcOaExTransform::m_class_type, "LcOaExTransform", LcOaExBaseTransform::m_class_type,
                         &LcOaExTransform::Create);
        RegisterSubClass(&LcOaExTrans::m_class_type, "LcOaExTrans", LcOaExBaseTransform::m_class_type,
                         &LcOaExTrans::Create);
        RegisterSubClass(&LcOaExTransRot::m_class_type, "LcOaExTransRot", LcOaExBaseTransform::m_class_type,
                         &LcOaExTransRot::Create);
    }
    return 1;
}

int LcOaTransform::Terminate()
{
    if (s_component.Terminate()) {
        // Undoes the registration in reverse, subclasses before parents; the numbers are zeroed
        // only after every class has been unregistered.
        UnregisterSubClass(&LcOaExTransRot::m_class_type);
        UnregisterSubClass(&LcOaExTrans::m_class_type);
        UnregisterSubClass(&LcOaExTransform::m_class_type);
        UnregisterSubClass(&LcOaExBaseTransform::m_class_type);
        UnregisterSubClass(&m_class_type);
        LcOaExTransRot::m_class_type = LcOaExTrans::m_class_type = 0;
        LcOaExTransform::m_class_type = LcOaExBaseTransform::m_class_type = m_class_type = 0;
        LcLMatrix::Terminate();
        LcOaRenderAttribute::Terminate();
    }
    return 1;
}

int LcOaTransform::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------

LcOaExBaseTransform::~LcOaExBaseTransform() = default;

int LcOaExBaseTransform::GetType() const
{
    return m_class_type;
}

LcOaSceneBase *LcOaExBaseTransform::MakeExplicit(LcOaExplicitDict *dict)
{
    return MakeExplicitIfExactly(m_class_type, dict);
}

LcOaSceneBase *LcOaExBaseTransform::MakeExplicitIfExactly(int type, LcOaExplicitDict *dict)
{
    // Compares for the exact class, not for descent. A procedural subclass of an explicit class
    // therefore fails the test and is converted by running its description.
    if (GetType() == type)
        return this;
    return LcOaTransform::MakeExplicit(dict);
}

LcOaExBaseTransform *LcOaExBaseTransform::Create(const LcLTransform3f &transform, int reverses)
{
    // Works on a copy because the argument is const and Evaluate settles the traits that the
    // switch below reads.
    LcLTransform3f simple(transform);
    simple.Evaluate(LcLVec::GetResop());
    // Only the general form takes a reverses flag, so a reversing transform uses it even when its
    // geometry is an identity or a plain translation. Null is thus returned only for an identity
    // that does not reverse.
    if (reverses)
        return new LcOaExTransform(simple.GetAffine(), reverses);
    switch (simple.GetTraits()) {
    case 0:
        return nullptr;
    case LcLTransform3f::eTRANSLATION:
        return new LcOaExTrans(simple.GetTranslation());
    case LcLTransform3f::eROTATION:
        return new LcOaExTransRot(LcLVec3f(0.0, 0.0, 0.0), simple.GetLinear().ConvertRotation());
    case LcLTransform3f::eROTATION | LcLTransform3f::eTRANSLATION:
        return new LcOaExTransRot(simple.GetTranslation(), simple.GetLinear().ConvertRotation());
    // Reached by whatever has more than rotation and translation, for instance a uniform scale.
    default:
        return new LcOaExTransform(simple.GetAffine(), 0);
    }
}

void LcOaExBaseTransform::WriteContents(LcUWriteStream *stream) const
{
    LcOaTransform::WriteContents(stream);
    // The names follow the transform part, and ReadContents takes them in the same order; the two
    // must change together.
    WriteExplicitNamesIfOldVersion(stream);
}

void LcOaExBaseTransform::ReadContents(LcUReadStream *stream)
{
    LcOaTransform::ReadContents(stream);
    if (!stream->IsError())
        ReadExplicitNamesIfOldVersion(stream);
}
