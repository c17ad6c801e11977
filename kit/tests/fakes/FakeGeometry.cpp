#include "FakeGeometry.h"
#include "FakePrimitives.h"

#include "ge_vars.h"
#include "sn_lower.h"
#include "ss_entry.h"

#include <map>

namespace
{

struct State
{
    std::map<LtNat32, LtData> controls;
    LtFunc callback = nullptr;
};

State &Geometry()
{
    static State state;
    return state;
}

LtStatus Initialise()
{
    State &s = Geometry();
    s = State{};
    LtData scale{};
    scale.type = LtTypeDouble;
    scale.value.d = 1.0;
    s.controls[0x20004] = scale;
    LtData refresh{};
    refresh.type = LtTypeNat32;
    s.controls[0x20005] = refresh;
    LtData units{};
    units.type = LtTypeEnum;
    units.value.n32 = 1;
    s.controls[0x20040] = units;
    LtData text{};
    text.type = LtTypeString;
    text.value.str = "default";
    s.controls[0x20010] = text;
    // The contents stored primitives are narrowed to (none: all).
    LtData kept{};
    kept.type = LtTypeGenericPtr;
    s.controls[0x2000C] = kept;
    // The geometry module's own state, property tables and contents, in
    // the order its entry makes them; then the properties of the modules
    // the kit does not hold yet.
    LtStatus status = RlGeometryModuleInitialise();
    if (status & 2)
        return status;
    status |= RlPropertyTablesInitialise();
    if (!(status & 2))
        status |= RlContentsInitialise();
    if (!(status & 2))
        status |= FakePrimitivePropertiesDeclare();
    if (status & 2) {
        RlContentsTerminate();
        RlPropertyTablesTerminate();
        RlGeometryModuleTerminate();
    }
    return status;
}

LtStatus Terminate()
{
    return RlContentsTerminate() | RlPropertyTablesTerminate() | RlGeometryModuleTerminate();
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    auto it = Geometry().controls.find(code);
    if (it == Geometry().controls.end() || !value)
        return 0x20000012;
    // A scale of -7 stands for a value the module refuses.
    if (code == 0x20004 && value->type == LtTypeDouble && value->value.d == -7)
        return 0x20000012;
    it->second = *value;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    auto it = Geometry().controls.find(code);
    if (it == Geometry().controls.end() || !value)
        return 0x20000012;
    *value = it->second;
    return 0;
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    if (code != 0x20001 || !value)
        return 0x20000012;
    if (set)
        Geometry().callback = *value;
    else
        *value = Geometry().callback;
    return 0;
}

} // namespace

void FakeGeometryCallback() {}

double &FakeScaledUnitsFactor()
{
    static double factor = 1.0;
    return factor;
}

LI_EXPORT LtStatus LiUnitsGetArg(LtNat32 units, LtNat32 argument, LtNat32, LtData *value)
{
    if (!value || argument != 0)
        return 0x20000012;
    double factor;
    switch (units) {
    case 1:
        factor = 1.0;
        break;
    case 5:
        factor = 0.001;
        break;
    case 9:
        factor = FakeScaledUnitsFactor();
        break;
    default:
        return 0x20000012;
    }
    value->type = LtTypeDouble;
    value->value.d = factor;
    return 0;
}

LtStatus FakeGeometryEntry(LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.controlSet = ControlSet;
    entry.controlGet = ControlGet;
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, 2};
    entry.initialise = Initialise;
    entry.terminate = Terminate;
    entry.name = "ligeom";
    entry.callBacks = CallBacks;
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
