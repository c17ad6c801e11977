// The transform attribute family: the abstract transform, the explicit base
// and the explicit affine transform, registered by one component.
#include "attribute/LcOaTransform.h"

#include "attribute/LcOaExBaseTransform.h"
#include "attribute/LcOaExTransform.h"
#include "error/LcUComponent.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "transform/LcLTransform3f.h"

int LcOaTransform::m_class_type = 0;
int LcOaExBaseTransform::m_class_type = 0;
int LcOaExTransform::m_class_type = 0;

namespace {

LcUComponent s_component;

// Documents of this version and older have no internal mark on transforms.
constexpr int kVersionNoInternalMark = 3;

} // namespace

LcOaTransform::LcOaTransform() : LcOaRenderAttribute(eMODIFY_TRANSFORM) { SetInternal(1); }

LcOaTransform::~LcOaTransform() = default;

int LcOaTransform::GetType() const { return m_class_type; }

unsigned LcOaTransform::InternalSizeOf() const { return sizeof(LcOaTransform); }

void LcOaTransform::WriteContents(LcUWriteStream *stream) const
{
    if (stream->GetFormatVersion() > kVersionNoInternalMark || !IsInternal()) {
        LcOaRenderAttribute::WriteContents(stream);
        return;
    }
    // The mark is cleared for the write and restored after it.
    LcOaTransform *self = const_cast<LcOaTransform *>(this);
    self->SetInternal(0);
    LcOaRenderAttribute::WriteContents(stream);
    self->SetInternal(1);
}

void LcOaTransform::ReadContents(LcUReadStream *stream)
{
    LcOaRenderAttribute::ReadContents(stream);
    SetInternal(1);
    if (!stream->IsError() && stream->GetCurrentReadVersion() == 0) {
        // The first layout kept a matrix and a translation here; unused.
        double unused[9];
        stream->ReadFloatArray(unused, 9);
        stream->ReadFloatArray(unused, 3);
    }
}

int LcOaTransform::Initialise()
{
    if (s_component.Initialise("LcOaTransform", "LcOaTransform.cpp")) {
        LcOaRenderAttribute::Initialise();
        RegisterSubClass(&m_class_type, "LcOaTransform", LcOaRenderAttribute::GetClassType(), nullptr);
        RegisterSubClass(&LcOaExBaseTransform::m_class_type, "LcOaExBaseTransform", m_class_type, nullptr);
        RegisterSubClass(&LcOaExTransform::m_class_type, "LcOaExTransform", LcOaExBaseTransform::m_class_type,
                         &LcOaExTransform::Create);
    }
    return 1;
}

int LcOaTransform::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&LcOaExTransform::m_class_type);
        UnregisterSubClass(&LcOaExBaseTransform::m_class_type);
        UnregisterSubClass(&m_class_type);
        LcOaExTransform::m_class_type = LcOaExBaseTransform::m_class_type = m_class_type = 0;
        LcOaRenderAttribute::Terminate();
    }
    return 1;
}

int LcOaTransform::IsInitialised() { return s_component.IsInitialised(); }

// ---------------------------------------------------------------------------

LcOaExBaseTransform::~LcOaExBaseTransform() = default;

int LcOaExBaseTransform::GetType() const { return m_class_type; }

void LcOaExBaseTransform::WriteContents(LcUWriteStream *stream) const
{
    LcOaTransform::WriteContents(stream);
    WriteExplicitNamesIfOldVersion(stream);
}

void LcOaExBaseTransform::ReadContents(LcUReadStream *stream)
{
    LcOaTransform::ReadContents(stream);
    if (!stream->IsError())
        ReadExplicitNamesIfOldVersion(stream);
}

// ---------------------------------------------------------------------------

LcOaExTransform::LcOaExTransform() { m_affine.MakeIdentity(); }

LcOaExTransform::LcOaExTransform(const LcLAffine3f &affine, int reverses) : m_affine(affine), m_reverses(reverses)
{
}

LcOaExTransform::~LcOaExTransform() = default;

int LcOaExTransform::GetType() const { return m_class_type; }

unsigned LcOaExTransform::InternalSizeOf() const { return sizeof(LcOaExTransform); }

void *LcOaExTransform::Create(LcUReadStream *, int) { return static_cast<LcOaBase *>(new LcOaExTransform); }

void LcOaExTransform::WriteContents(LcUWriteStream *stream) const
{
    LcOaExBaseTransform::WriteContents(stream);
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
    m_reverses = stream->ReadBoolean() ? 1 : 0;
}

int LcOaExTransform::Execute(LcLTransform3f *out) const
{
    out->MakeAffine(m_affine);
    return m_reverses;
}
