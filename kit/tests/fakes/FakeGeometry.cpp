#include "FakeGeometry.h"
#include "FakePrimitives.h"

#include "sn_lower.h"
#include "ss_entry.h"

namespace
{

// A module number no kit module takes.
constexpr LtNat32 kNeighbourModule = 240;

LtStatus Initialise()
{
    return FakePrimitivePropertiesDeclare();
}

} // namespace

LtStatus FakeNeighbourPropertiesEntry(LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, kNeighbourModule};
    entry.initialise = Initialise;
    entry.name = "neighbour properties";
    return RlModuleEntryAnswer(entry, query, answer);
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
