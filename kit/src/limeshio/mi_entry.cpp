// Entry of the mesh module (module 70): its state, the file and output
// form controls, and the write, read, load and save callbacks.
#include "ss_vmstb.h"
#include "limemman.h"
#include "mi_vars.h"
#include "ss_entry.h"

#include <new>

namespace meshio
{

namespace
{

State *g_state = nullptr;

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    State *st = Current();
    if (!st || !value)
        return 0x20000012;
    switch (code) {
    case 0x460001:
        st->file = static_cast<FILE *>(value->value.ptr);
        // A new file starts with an empty read buffer.
        st->at = st->held = 0;
        return 0;
    case 0x460002:
        st->outputForm = value->value.n32;
        return 0;
    default:
        return 2;
    }
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    State *st = Current();
    if (!st || !value)
        return 0x20000012;
    switch (code) {
    case 0x460001:
        value->type = LtTypeGenericPtr;
        value->value.ptr = st->file;
        return 0;
    case 0x460002:
        value->type = LtTypeEnum;
        value->value.n32 = st->outputForm;
        return 0;
    default:
        return 2;
    }
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    State *st = Current();
    if (!st || !value)
        return 0x20000012;
    LtFunc *slot = code == 0x460001   ? reinterpret_cast<LtFunc *>(&st->write)
                   : code == 0x460002 ? reinterpret_cast<LtFunc *>(&st->read)
                   : code == 0x460003 ? &st->load
                   : code == 0x460004 ? &st->save
                                      : nullptr;
    if (!slot) {
        if (!set)
            *value = nullptr;
        return 0x20000012;
    }
    if (set) {
        // None puts the module's own function back.
        LtFunc fallback = code == 0x460001   ? reinterpret_cast<LtFunc>(DefaultWrite)
                          : code == 0x460002 ? reinterpret_cast<LtFunc>(DefaultRead)
                          : code == 0x460003 ? reinterpret_cast<LtFunc>(LiMeshLoad)
                                             : reinterpret_cast<LtFunc>(LiMeshSave);
        *slot = *value ? *value : fallback;
        if (code == 0x460002)
            st->at = st->held = 0;
    } else {
        *value = *slot;
    }
    return 0;
}

LtStatus Initialise()
{
    if (g_state)
        return 0x20000012;
    auto *st = new (std::nothrow) State;
    if (!st)
        return 0x20000006;
    st->write = DefaultWrite;
    st->read = DefaultRead;
    st->save = reinterpret_cast<LtFunc>(LiMeshSave);
    st->load = reinterpret_cast<LtFunc>(LiMeshLoad);
    static const LtNat32 defaults[] = {262, 266, 267, 514, 515, 516, 518, 1025, 1026, 1027};
    st->defaults = LiContentsMatch ? LiContentsMatch(std::size(defaults), defaults) : nullptr;
    g_state = st;
    return 0;
}

LtStatus Terminate()
{
    if (!g_state)
        return 0;
    LiDeallocate(g_state->buffer);
    delete g_state;
    g_state = nullptr;
    return 0;
}

LtStatus RegisterInterpreter();

LtStatus Start()
{
    return RegisterInterpreter();
}

// The module's interpreter table, in the kit's stub convention
// (ss_vmstb.h). The names stay known but every stub answers 0x20000012:
// the entry function installs modules, and meshes are host reference
// lists for which the program holds no handle keys.
constexpr RlVmTableRow kStubs[] = {
    {"LiEntryMeshIO", nullptr},
    {"LiMeshLoad", nullptr},
    {"LiMeshSave", nullptr},
};

LtStatus RegisterInterpreter()
{
    return RlVmRegisterTable(kStubs);
}

} // namespace

State *Current()
{
    return g_state;
}

} // namespace meshio

LtStatus LiEntryMeshIO(LtNat32 query, LtData *answer)
{
    using namespace meshio;
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, kModule},
        .initialise = Initialise,
        .name = "limeshio",
        .terminate = Terminate,
        .start = Start,
        .text = kRlKitBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4017D7EB},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
