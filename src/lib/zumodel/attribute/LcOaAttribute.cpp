// The attribute base: its flags word and the stream form of that word.
#include "attribute/LcOaAttribute.h"

#include "error/LcUComponent.h"
#include "instance/LcOaGraphAttribData.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"

// Keeps an attribute's flags in one word and converts between its layout in memory and the one in
// the stream. Writing gathers the local modified flags, the child flags and two marks into a bit
// field; reading spreads them back and leaves the render bit alone. The version decides whether
// the dynamic mark means anything.
int LcOaAttribute::m_class_type = 0;

namespace
{

LcUComponent s_component;

// From this version on, bit 16 of the stored flags marks a dynamic render
// attribute; older documents set it on every attribute.
constexpr int kVersionDynamicBit = 41;
// These are positions in the stream only. In memory bits 16 to 23 hold the child flags and the
// internal mark is bit 25.
constexpr unsigned kStoredDynamic = 1u << 16;
constexpr unsigned kStoredInternal = 1u << 17;

} // namespace

LcOaAttribute::~LcOaAttribute() = default;

int LcOaAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaAttribute::InternalSizeOf() const
{
    return sizeof(LcOaAttribute);
}

void LcOaAttribute::ProcessUpdate(LcOaGraphBaseData *)
{
    m_flags &= ~unsigned(eLOCAL_MODIFIED_MASK);
}

LcOaSceneBase *LcOaAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    MakeContentsExplicit(dict, this);
    return this;
}

void LcOaAttribute::MakeContentsExplicit(LcOaExplicitDict *dict, LcOaAttribute *target) const
{
    // MakeExplicit passes the attribute itself as target, so for the base this is where the work
    // ends.
    if (target == this)
        return;
    LcOaSceneBase::MakeContentsExplicit(dict, target);
    target->m_flags = m_flags;
}

void LcOaAttribute::GetProperties(LcOaPropertyVector *, LcOaNameDict *, WhichProps) const {}

LcOaName *LcOaAttribute::PropertyName(LcOaNameDict *names, const char *key)
{
    if (names)
        return names->Find(nullptr, key);
    return new LcOaName(key, (const unsigned short *)nullptr);
}

LcOaGraphAttribData *LcOaAttribute::MakeInstanceData() const
{
    return new LcOaGraphAttribData(const_cast<LcOaAttribute *>(this));
}

void LcOaAttribute::ApplyInstanceData(const LcOaGraphAttribData *, LcOaGraphAccumAttribData *) const {}

void LcOaAttribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaSceneBase::WriteContents(stream);
    unsigned bits = m_flags & eLOCAL_MODIFIED_MASK;
    if (stream->GetFormatVersion() < kVersionDynamicBit || IsDynamicRenderAttribute())
        bits |= kStoredDynamic;
    if (IsInternal())
        bits |= kStoredInternal;
    // The child flags move up to bits 24 to 31 to make room for the marks. At version 41, a
    // non-dynamic internal attribute with child flags 5 holds 0x02050000 in memory and stores
    // 0x05020000. The render bit is not stored.
    bits |= unsigned(GetChildFlags()) << 24;
    stream->WriteBitfield(bits);
}

void LcOaAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaSceneBase::ReadContents(stream);
    if (stream->IsError())
        return;
    unsigned bits = stream->ReadBitfield();
    if (stream->IsError())
        return;
    // Bit 24 and bits 26 to 31 are kept, the low 16 bits come from the stream, and the two calls
    // below fill in the rest. Nothing changes before the bit field was read without error.
    m_flags = (m_flags & (eRENDER | 0xFC000000u)) | (bits & eLOCAL_MODIFIED_MASK);
    SetChildFlags((unsigned char)(bits >> 24));
    SetInternal((bits & kStoredInternal) ? 1 : 0);
    // In documents before version 41 the mark is ignored. From then on a class that cannot become
    // dynamic makes the read fail.
    if (stream->GetCurrentReadVersion() >= kVersionDynamicBit && (bits & kStoredDynamic)) {
        if (!MakeDynamicOnRead())
            stream->SetError(LcUStream::ePARSE_ERROR);
    }
}

int LcOaAttribute::Initialise()
{
    if (s_component.Initialise("LcOaAttribute", "LcOaAttribute.cpp")) {
        // The parent class starts first because its type number is needed for the registration.
        LcOaSceneBase::Initialise();
        RegisterSubClass(&m_class_type, "LcOaAttribute", LcOaSceneBase::GetClassType(), nullptr);
    }
    return 1;
}

int LcOaAttribute::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&m_class_type);
        m_class_type = 0;
        LcOaSceneBase::Terminate();
    }
    return 1;
}

int LcOaAttribute::IsInitialised()
{
    return s_component.IsInitialised();
}
