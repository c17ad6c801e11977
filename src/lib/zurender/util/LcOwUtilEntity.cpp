// Kit entities in the module's records: the kit's entity write version by
// the document's, one entity written or read through the element stream,
// entity names and the kit's shader class names.
#include "util/LcOwUtil.h"

#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"
#include "sn_store.h"

#include "serial/LcOwEntityIO.h"
#include "serial/LcOwSerialize.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The kit IO manager's entity write version.
constexpr LtNat32 kEntityWriteVersionControl = 0x950002;
// Kit entity write versions and the first document version that takes each:
// documents before 38 hold the oldest kit entity form, those from 54 on the
// tagged archive.
constexpr LtNat32 kKitVersionOldest = 0x07000300, kKitVersionMiddle = 0x07020300,
                  kKitVersionCurrent = 0x07040300;
constexpr int kFirstMiddleDocument = 38, kFirstCurrentDocument = 54;
// The kit variable of an entity's name.
constexpr LtNat32 kNameVariable = 0x8001;
// The background shader class.
constexpr unsigned kBackgroundClass = 0x50007;
// The kit's failure test on a status.
constexpr LtStatus kKitFailureBit = 2;

} // namespace

void LcOwUtil::SetEntityWriteVersion(LcUWriteStream *stream)
{
    const int version = stream ? stream->GetFormatVersion() : kFirstCurrentDocument;
    LtNat32 kit = kKitVersionCurrent;
    if (version < kFirstMiddleDocument)
        kit = kKitVersionOldest;
    else if (version < kFirstCurrentDocument)
        kit = kKitVersionMiddle;
    const LtData value = RlDataNat32(kit, LtTypeEnum);
    LiControlSet(kEntityWriteVersionControl, &value);
}

void LcOwUtil::WriteEntity(LcUWriteStream *stream, _LtEntity *entity, unsigned hint)
{
    if (!stream)
        return;
    if (!entity) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    if (!(hint & LcOwSerialize::eHINT_CONTINUATION_BIT))
        SetEntityWriteVersion(stream);
    const LtStatus status = LiEntityWrite(entity, stream, LcOwEntityIO::WriteEntity, hint);
    if (status & kKitFailureBit)
        stream->SetError(LcUStream::ePARSE_ERROR);
}

_LtEntity *LcOwUtil::ReadEntity(LcUReadStream *stream, unsigned hint)
{
    if (!stream || stream->IsError())
        return nullptr;
    return LiEntityRead(stream, LcOwEntityIO::ReadEntity, hint);
}

void LcOwUtil::GetEntityName(_LtEntity *entity, LcUWideStringBuffer *name)
{
    if (!name)
        return;
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, kNameVariable, &value) & kKitFailureBit) ||
        value.type != LtTypeString || !value.value.str) {
        name->SetString(nullptr);
        return;
    }
    // The kit answers the entity's own text, which stays the entity's.
    name->SetFromMultiString(value.value.str);
}

void LcOwUtil::SetEntityName(_LtEntity *entity, const unsigned short *name)
{
    if (!entity)
        return;
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(name, &multi);
    const LtData value = RlDataText(multi.IsNull() ? "" : multi.GetString());
    LiEntitySetVariable(entity, kNameVariable, &value);
}

const char *LcOwUtil::GetShaderClassString(unsigned shaderClass)
{
    switch (shaderClass) {
    case kRlColourClass:
        return "colour";
    case kRlReflectanceClass:
        return "reflectance";
    case kRlTransparencyClass:
        return "transparency";
    case kRlDisplacementClass:
        return "displacement";
    case kRlTextureSpaceClass:
        return "texture space";
    case kBackgroundClass:
        return "background";
    default:
        return nullptr;
    }
}
