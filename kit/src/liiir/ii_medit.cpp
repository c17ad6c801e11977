/*
 * Holds the single recorded material edit in one file-wide record and works out its differences
 * against the reference state. A surface found changed goes through RlIIREditRecord.
 * RlIIREditStore later writes that material into the reference state and empties the record, so
 * the next edit starts from it.
 */
#include "ii_medit.h"

#include "RlIIRModuleControls.h"
#include "ii_object.h"
#include "lishaddb.h"
#include "lishader.h"
#include "sh_compr.h"

namespace
{

constexpr LtNat32 kEditModeFlag = 0x2;
constexpr LtNat32 kMaterials = 0x50001, kTextureSpaces = 0x5000A;

RlIIREdit g_edit;

// What the state keeps of the class for the tag, or null.
void *Stored(LtModelState state, LtNat32 classId, LtNat32 tag, LtStatus *status)
{
    // Bit 2 in the status marks a failed enquiry. The pointer is then not used and the caller gets
    // null together with the status.
    LtData kept{};
    *status = LiModelStateEnquire(state, classId, tag, nullptr, &kept);
    return (*status & 2) ? nullptr : kept.value.ptr;
}

} // namespace

bool RlIIREditMode()
{
    return (RlIIRModuleControlsGet()->regenerateFlags & kEditModeFlag) != 0;
}

void *RlIIREditedMaterial()
{
    return RlIIRModuleControlsGet()->editedMaterial;
}

const RlIIREdit &RlIIREditRecorded()
{
    return g_edit;
}

void RlIIREditRecord(LtNat32 materialId, LtNat32 tag, void *material)
{
    // The first record wins: later calls leave the tag and material alone until RlIIREditClear or
    // RlIIREditStore empties it.
    if (g_edit.recorded)
        return;
    g_edit.recorded = true;
    g_edit.materialId = materialId;
    g_edit.tag = tag;
    g_edit.material = material;
}

void RlIIREditClear()
{
    g_edit = RlIIREdit{};
}

LtStatus RlIIREditCompare(RlIIRObject *object, LtNat32 tag, _LtShader *space, LtNat32 mode, LtData *answer)
{
    auto *edited = static_cast<LtMaterial>(RlIIREditedMaterial());
    if (!object || !object->reference || !edited || !answer)
        return kRlIIRBad;
    LtStatus status = 0;
    auto *stored = static_cast<LtMaterial>(Stored(object->reference, kMaterials, tag, &status));
    if (status & 2)
        return status;
    status = LiMaterialCompare(stored, edited, mode, answer);
    if ((status & 2) || mode != kRlCompareDifferenceMask)
        return status;
    // The texture space the primitive has now against the one kept.
    LtStatus spaceStatus = 0;
    auto *keptSpace = static_cast<LtShader>(Stored(object->reference, kTextureSpaces, tag, &spaceStatus));
    LtNat32 differs = 0;
    if (space && keptSpace)
        spaceStatus |= LiShaderCompare(keptSpace, space, &differs, nullptr);
    else
        differs = (space != nullptr) != (keptSpace != nullptr);
    // A failed look-up or comparison of the space counts as a difference instead of failing the
    // call, so the returned status speaks for the material alone.
    if ((spaceStatus & 2) || differs)
        answer->value.n32 |= kRlDiffTextureSpace;
    return status;
}

LtStatus RlIIREditStore(RlIIRObject *object)
{
    // Copied before clearing, so the record is gone even when nothing can be stored or the update
    // fails.
    const RlIIREdit edit = g_edit;
    RlIIREditClear();
    if (!object || !object->reference || !edit.recorded || !edit.material)
        return 0;
    return LiModelStateUpdate(object->reference, kMaterials, edit.tag, edit.material);
}
