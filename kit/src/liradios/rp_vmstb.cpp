// The radiosity module's table for the kit's interpreter, in the kit's
// stub convention (ss_vmstb.h). Refinement records are keys of the
// program's handle table, destroyed when the program leaves them behind;
// criterion values are typed-data records in the program's arena. The
// calls that take primitives, shaders or the solution, and the module
// entry, answer 0x20000012 and call nothing.
#include "rp_state.h"
#include "ss_vmstb.h"

namespace
{

using namespace rlvm;

void DestroyRecord(RlRadiosityRefinement *record)
{
    LiRadiosityRefinementDestroy(record);
}

using RecordKey = RKey<RlRadiosityRefinement, DestroyRecord>;
using Record = K<RlRadiosityRefinement>;

// The first name is the table's probe.
constexpr RlVmTableRow kStubs[] = {
    {"LiEntryRadiosity", nullptr},
    {"LiPrimitiveGetRadiosityRefinement", nullptr},
    {"LiPrimitiveImproveRadiosityMesh", nullptr},
    {"LiPrimitiveRemoveDirect", nullptr},
    {"LiPrimitiveReplaceDirect", nullptr},
    {"LiPrimitiveSetRadiosityRefinement", nullptr},
    {"LiRadiosityChangeLight", nullptr},
    {"LiRadiosityGetSolution", nullptr},
    {"LiRadiosityRefinementCopy", RL_VM_STUB(LiRadiosityRefinementCopy, RecordKey, Record)},
    {"LiRadiosityRefinementCreate", RL_VM_STUB(LiRadiosityRefinementCreate, RecordKey)},
    {"LiRadiosityRefinementCriterionState",
     RL_VM_STUB(LiRadiosityRefinementCriterionState, RWord, Record, W<LtNat32>)},
    {"LiRadiosityRefinementDebug", RL_VM_STUB(LiRadiosityRefinementDebug, RWord, Record)},
    {"LiRadiosityRefinementDestroy",
     RL_VM_STUB(LiRadiosityRefinementDestroy, RWord, KDrop<RlRadiosityRefinement>)},
    {"LiRadiosityRefinementGetCriterion",
     RL_VM_STUB(LiRadiosityRefinementGetCriterion, RWord, Record, W<LtNat32>, P<LtData>)},
    {"LiRadiosityRefinementSetCriterion",
     RL_VM_STUB(LiRadiosityRefinementSetCriterion, RWord, Record, W<LtNat32>, P<const LtData, 1, true>)},
    {"LiRadiosityRefinementUnSetCriterion",
     RL_VM_STUB(LiRadiosityRefinementUnSetCriterion, RWord, Record, W<LtNat32>)},
    {"LiRadiosityRestore", nullptr},
    {"LiRadiositySave", nullptr},
};

} // namespace

// Registers the table unless there is no interpreter or it already knows
// "LiEntryRadiosity"; the statuses of the registrations are ORed.
LtStatus RlRadiosityStubsRegister()
{
    return RlVmRegisterTable(kStubs);
}
