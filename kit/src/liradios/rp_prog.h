// The progress plan of a radiosity execute: the stages it will run with
// their weights (meshing, one solution step per light and shooter,
// converging), normalised to a sum of one and scaled down by what an
// interrupted run of the same execute already reported, and the progress
// reports of the stages through the kit's progress call.
#pragma once

#include "lisystem.h"

// Stages, numbered as the module's process names.
enum : LtNat32
{
    kRlProgressMeshing = 1,
    kRlProgressRemoveDirect = 2,
    kRlProgressReplaceDirect = 3,
    kRlProgressStep = 4,
    kRlProgressConverging = 5,
    kRlProgressParent = 6,
};

// One planned stage, in a ring by next.
struct RlRadiosityPlanEntry
{
    LtNat32 kind;
    double weight;
    RlRadiosityPlanEntry *next;
};

LtStatus RlRadiosityProgressInitialise();
LtStatus RlRadiosityProgressTerminate();
// Forgets the interrupted run; a full reset (0x60003) also forgets the
// average reflectance's luminance ratio.
LtStatus RlRadiosityProgressReset(LtNat32 execute);

// Reports of stage 1 to 6 (0x40000120 outside): begin, end, a percentage
// and the stage's share of its parent; top marks a report that is not part
// of a parent process.
LtStatus RlRadiosityProgressBegin(LtNat32 stage, bool top);
LtStatus RlRadiosityProgressEnd(LtNat32 stage, bool top);
LtStatus RlRadiosityProgressValue(LtNat32 stage, double percentage, bool top);
LtStatus RlRadiosityProgressShare(LtNat32 stage, double weight);

// Plans the stages of execute code into *plan (null when it plans none);
// 0x40000022 for an execute that takes no plan or weights that sum to
// almost nothing, 0x40000006 joined for an entry that could not be made.
LtStatus RlRadiosityProgressPlan(LtNat32 execute, RlRadiosityPlanEntry **plan);
// Ends the parent process when one is reported and frees the plan.
LtStatus RlRadiosityProgressPlanEnd(LtNat32 execute, RlRadiosityPlanEntry *plan);
