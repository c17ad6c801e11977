#include "FakeGeometry.h"
#include "FakePrimitives.h"

#include "sn_lower.h"
#include "ss_entry.h"
#include "ss_state.h"
#include "xf_vars.h"

namespace
{

// A module number no kit module takes.
constexpr LtNat32 kNeighbourModule = 240;

// Transform records still in use when the stand-in was last terminated:
// the transforms module, terminated right after it, frees them with its
// free lists, so a holder that never let its transform go shows only here.
int &TransformsLeftAtTerminate()
{
    static int left = 0;
    return left;
}

LtStatus Initialise()
{
    TransformsLeftAtTerminate() = 0;
    return FakePrimitivePropertiesDeclare();
}

LtStatus Terminate()
{
    if (g_rlXform)
        TransformsLeftAtTerminate() = static_cast<int>(RlFreeListRecordsInUse(g_rlXform->transforms));
    return 0;
}

} // namespace

LtStatus FakeNeighbourModulesEntry(LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, kNeighbourModule};
    entry.initialise = Initialise;
    entry.terminate = Terminate;
    entry.name = "neighbour modules";
    return RlModuleEntryAnswer(entry, query, answer);
}

int FakeTransformsLive()
{
    return g_rlXform ? static_cast<int>(RlFreeListRecordsInUse(g_rlXform->transforms))
                     : TransformsLeftAtTerminate();
}

struct _LtGeometryState
{
    int unused = 0;
};

int &FakeGeometryStatesLive()
{
    static int live = 0;
    return live;
}

namespace
{

LtGeometryState &CurrentGeometryState()
{
    static LtGeometryState current = nullptr;
    return current;
}

} // namespace

LtGeometryState LiGeometryStateCreate(void)
{
    ++FakeGeometryStatesLive();
    return new _LtGeometryState;
}

LtStatus LiGeometryStateDestroy(LtGeometryState state)
{
    if (!state)
        return 0x20000012;
    if (CurrentGeometryState() == state)
        CurrentGeometryState() = nullptr;
    --FakeGeometryStatesLive();
    delete state;
    return 0;
}

LtGeometryState LiGeometryStateGet(void)
{
    return CurrentGeometryState();
}

LtStatus LiGeometryStateSet(LtGeometryState state)
{
    CurrentGeometryState() = state;
    return 0;
}
