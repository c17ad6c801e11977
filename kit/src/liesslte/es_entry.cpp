// The acceleration switch's entry: its answers, the switch control, the
// actions that run the initialise and terminate sequences again, and the
// empty platform hooks (detection finds nothing, enabling and disabling
// do nothing).
#include "liesslte.h"

#include "ss_entry.h"

#include <new>

namespace
{

constexpr const char kBuildText[] = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60";
constexpr LtStatus kRefused = 0x20000012;
constexpr LtStatus kNotSupported = 0x20000102;
constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtStatus kNoAction = 0x100;

// The process-wide state; the module is driven from the thread that
// installs the kit.
RlEsSlteState *g_state = nullptr;

// The platform hooks: this platform offers no acceleration.
LtStatus Detect()
{
    return 0;
}

LtStatus Enable()
{
    return 0;
}

LtStatus Disable()
{
    return 0;
}

// The module's variables step: nothing to set up.
LtStatus Variables()
{
    return 0;
}

LtStatus Terminate()
{
    Variables();
    delete g_state;
    g_state = nullptr;
    return 0;
}

LtStatus Initialise()
{
    auto *s = new (std::nothrow) RlEsSlteState;
    if (!s)
        return kNoMemory;
    // A state made again replaces the one before.
    delete g_state;
    g_state = s;
    s->available = 0;
    s->enabled = 0;
    for (double &value : s->table)
        value = LiSimpleRandomFloat();
    LtStatus status = Variables();
    const LtStatus detected = Detect();
    s->available |= static_cast<LtInt32>(detected);
    status |= detected;
    if (s->available)
        status |= Enable();
    s->enabled = status == 0 && s->available ? 1 : 0;
    return status;
}

LtStatus Start()
{
    return 0;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (code != LI_CONTROL_ES_SLTE_ENABLED || !value || !g_state)
        return kRefused;
    if (!g_state->available)
        return kNotSupported;
    const LtInt32 on = value->value.n32 != 0;
    LtStatus status = 0;
    if (on && !g_state->enabled)
        status = Enable();
    else if (!on && g_state->enabled)
        status = Disable();
    g_state->enabled = on;
    return status;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (!value)
        return kRefused;
    switch (code) {
    case LI_CONTROL_ES_SLTE_ENABLED:
        *value = RlDataNat32(g_state && g_state->enabled, LtTypeBoolean);
        return 0;
    case LI_CONTROL_ES_SLTE_READ_ONLY:
        *value = RlDataNat32(0, LtTypeBoolean);
        return 0;
    default:
        return kRefused;
    }
}

LtStatus Execute(LtNat32 code)
{
    switch (code) {
    case LI_ACTION_ES_SLTE_INITIALISE:
        return Initialise();
    case LI_ACTION_ES_SLTE_TERMINATE:
        return Terminate();
    default:
        return kNoAction;
    }
}

} // namespace

const RlEsSlteState *RlEsSlteStateGet()
{
    return g_state;
}

LtStatus LiEntryEsSlte(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlEsSlteModule},
        .initialise = Initialise,
        .name = "liesslte",
        .execute = Execute,
        .terminate = Terminate,
        .start = Start,
        .text = kBuildText,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x41669AE8},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
