// Direct illumination in a finished solution: what the lights delivered
// taken out of the mesh copies' vertex colours, leaving the indirect part,
// or put back. The point lights and the area lights are kept apart, so
// that the area lights' share goes only when a record asks for it.
#pragma once

#include "rp_entity.h"

// Primitive flags of a mesh copy: the point lights' and the area lights'
// direct illumination removed.
enum : LtNat32
{
    kRlDirectRemoved = 0x100000,
    kRlAreaDirectRemoved = 0x200000,
};

// The colour arithmetic on one entity's vertices: mode 4 removes the point
// lights, 2 the area lights, 6 both, 1 puts back what was removed. Removed
// light never leaves a colour below zero.
LtStatus RlRadiosityDirectApply(RlRadiosityEntity *entity, LtNat32 mode, bool elementMode);
// Makes the point-light and area-light lists from the source list once.
LtStatus RlRadiosityDirectListsMake();
// Executes 0x6000A and 0x6000B: every mesh copy of the current primitive
// list.
LtStatus RlRadiosityDirectRemoveAll();
LtStatus RlRadiosityDirectReplaceAll();
// Every reset forgets the two lists and clears the removed marks of the
// entities' mesh copies.
void RlRadiosityDirectReset();
