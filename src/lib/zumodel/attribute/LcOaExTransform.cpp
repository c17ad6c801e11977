// The explicit transforms: their stored values, descriptions and stream
// forms. Every setter marks the transform modified, so that the nodes that
// own a dynamic one hear of the change.
#include "attribute/LcOaExTransform.h"

#include "attribute/LcOaExTrans.h"
#include "attribute/LcOaExTransRot.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Three transforms follow one pattern here: each stores its values, replays them through inherited
// building calls in Execute, and streams them after the LcOaExBaseTransform part. Reading must
// mirror writing field for field, since nothing in the stream marks where a value starts. When the
// base part fails to read, the values already held stay as they are. ReadContents fills the
// members without calling SetModified itself.
LcOaExTransform::LcOaExTransform()
{
    m_affine.MakeIdentity();
}

LcOaExTransform::LcOaExTransform(const LcLAffine3f &affine, int reverses)
    : m_affine(affine), m_reverses(reverses)
{}

LcOaExTransform::~LcOaExTransform() = default;

int LcOaExTransform::GetType() const
{
    return m_class_type;
}

unsigned LcOaExTransform::InternalSizeOf() const
{
    return sizeof(LcOaExTransform);
}

void *LcOaExTransform::Create(LcUReadStream *, int)
{
    // Converted to LcOaBase before it becomes a void pointer: code that casts it back must name
    // that same type, and a base part need not start at the object's own address.
    return static_cast<LcOaBase *>(new LcOaExTransform);
}

LcOaSceneBase *LcOaExTransform::MakeExplicit(LcOaExplicitDict *dict)
{
    // A class derived from this one returns another number from GetType, so it does not count as
    // exactly this class even if it inherits this method.
    return MakeExplicitIfExactly(m_class_type, dict);
}

void LcOaExTransform::SetMatrix(const LcLAffine3f &affine)
{
    m_affine = affine;
    SetModified();
}

void LcOaExTransform::SetReverses(int reverses)
{
    m_reverses = reverses;
    SetModified();
}

void LcOaExTransform::Execute() const
{
    Affine(m_affine);
    // The flag is stored apart from the matrix and nothing here derives it from the determinant,
    // so a mirroring matrix such as diag(-1, 1, 1) needs m_reverses set along with it.
    if (m_reverses)
        Reverses();
}

void LcOaExTransform::WriteContents(LcUWriteStream *stream) const
{
    LcOaExBaseTransform::WriteContents(stream);
    // Takes nine numbers in a row from element [0][0], so the matrix must be contiguous in memory;
    // ReadContents relies on the same layout.
    stream->WriteFloatArray(&m_affine.GetLinear().GetValue()[0][0], 9);
    stream->WriteFloatArray(m_affine.GetTranslation().GetValue(), 3);
    stream->WriteBoolean(m_reverses);
}

void LcOaExTransform::ReadContents(LcUReadStream *stream)
{
    LcOaExBaseTransform::ReadContents(stream);
    if (stream->IsError())
        return;
    stream->ReadFloatArray(&m_affine.EditLinear().GetValue()[0][0], 9);
    stream->ReadFloatArray(m_affine.EditTranslation().GetValue(), 3);
    // Reading gives exactly 0 or 1, while SetReverses keeps whatever integer it is handed.
    m_reverses = stream->ReadBoolean() ? 1 : 0;
}

// ---------------------------------------------------------------------------

LcOaExTrans::LcOaExTrans() : m_translation(0.0, 0.0, 0.0) {}

LcOaExTrans::LcOaExTrans(const LcLVec3f &translation) : m_translation(translation) {}

LcOaExTrans::~LcOaExTrans() = default;

int LcOaExTrans::GetType() const
{
    return m_class_type;
}

unsigned LcOaExTrans::InternalSizeOf() const
{
    return sizeof(LcOaExTrans);
}

void *LcOaExTrans::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaExTrans);
}

LcOaSceneBase *LcOaExTrans::MakeExplicit(LcOaExplicitDict *dict)
{
    return MakeExplicitIfExactly(m_class_type, dict);
}

void LcOaExTrans::SetTranslation(const LcLVec3f &translation)
{
    m_translation = translation;
    SetModified();
}

void LcOaExTrans::Execute() const
{
    Translate(m_translation);
}

void LcOaExTrans::WriteContents(LcUWriteStream *stream) const
{
    LcOaExBaseTransform::WriteContents(stream);
    stream->WriteFloatArray(m_translation.GetValue(), 3);
}

void LcOaExTrans::ReadContents(LcUReadStream *stream)
{
    LcOaExBaseTransform::ReadContents(stream);
    if (!stream->IsError())
        stream->ReadFloatArray(m_translation.GetValue(), 3);
}

// ---------------------------------------------------------------------------

LcOaExTransRot::LcOaExTransRot() : m_translation(0.0, 0.0, 0.0), m_rotation(0.0, 0.0, 0.0, 1.0) {}

LcOaExTransRot::LcOaExTransRot(const LcLVec3f &translation, const LcLRotation3f &rotation)
    : m_translation(translation), m_rotation(rotation)
{}

LcOaExTransRot::~LcOaExTransRot() = default;

int LcOaExTransRot::GetType() const
{
    return m_class_type;
}

unsigned LcOaExTransRot::InternalSizeOf() const
{
    return sizeof(LcOaExTransRot);
}

void *LcOaExTransRot::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaExTransRot);
}

LcOaSceneBase *LcOaExTransRot::MakeExplicit(LcOaExplicitDict *dict)
{
    return MakeExplicitIfExactly(m_class_type, dict);
}

void LcOaExTransRot::SetTranslation(const LcLVec3f &translation)
{
    m_translation = translation;
    SetModified();
}

void LcOaExTransRot::SetRotation(const LcLRotation3f &rotation)
{
    m_rotation = rotation;
    SetModified();
}

void LcOaExTransRot::Execute() const
{
    // The rotation goes first: with a quarter turn taking (1, 0, 0) to (0, 1, 0) and a translation
    // of (10, 0, 0), the point (1, 0, 0) ends at (10, 1, 0). Swapping the calls would give (0, 11,
    // 0).
    Rotate(m_rotation);
    Translate(m_translation);
}

void LcOaExTransRot::WriteContents(LcUWriteStream *stream) const
{
    LcOaExBaseTransform::WriteContents(stream);
    stream->WriteFloatArray(m_translation.GetValue(), 3);
    stream->WriteFloatArray(m_rotation.GetValue(), 4);
}

void LcOaExTransRot::ReadContents(LcUReadStream *stream)
{
    LcOaExBaseTransform::ReadContents(stream);
    if (stream->IsError())
        return;
    stream->ReadFloatArray(m_translation.GetValue(), 3);
    stream->ReadFloatArray(m_rotation.EditValue(), 4);
}
