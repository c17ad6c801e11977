// Material-edit mode of the cache rendering (module control 0x720064 bit
// 2): while the user edits one material, a cache rendering compares only
// the surfaces of that material (control 0x720007) with what the cache
// holds, against the scene it last knew complete, and afterwards stores
// the edited material in that scene, so the next edit is compared with
// this one. The first surface found changed records the edit.
#pragma once

#include "lisystem.h"

struct RlIIRObject;
struct _LtShader;

// The edit a cache rendering found: the material id, the primitive tag of
// the first changed surface and the material under edit.
struct RlIIREdit
{
    bool recorded = false;
    LtNat32 materialId = 0;
    LtNat32 tag = 0;
    void *material = nullptr;
};

// Whether module control 0x720064 asks for material-edit mode.
bool RlIIREditMode();
// The material under edit (control 0x720007), or null.
void *RlIIREditedMaterial();
// The edit recorded in this cache rendering.
const RlIIREdit &RlIIREditRecorded();
void RlIIREditRecord(LtNat32 materialId, LtNat32 tag, void *material);
void RlIIREditClear();
// Compares the material the object's reference state keeps for the tag
// with the material under edit in one of the material comparison's modes.
// With the difference mask (0x50087) the texture space the tag's primitive
// carries now (`space`, null for none) is compared with the stored one
// too, a difference adding bit 0x8. Answers the comparison's status; 18
// without a reference state or a material under edit.
LtStatus RlIIREditCompare(RlIIRObject *object, LtNat32 tag, _LtShader *space, LtNat32 mode, LtData *answer);
// Stores a recorded edit's material in the reference state under its
// primitive tag and clears the record. Nothing to do without a recorded
// edit or a reference state.
LtStatus RlIIREditStore(RlIIRObject *object);
