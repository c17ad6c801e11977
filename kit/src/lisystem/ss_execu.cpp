// Actions: LiExecute runs a module's action as often as control 0x1000B
// says, with the optional timing and the pre- and post-action hooks.
#include "ss_state.h"

namespace
{

// The action this thread is running; each thread has its own, so an action
// on the render thread never shows in another thread's LiExecuteGet.
thread_local bool t_executing = false;
thread_local LtNat32 t_executingCode = 0;

} // namespace

LtStatus LiExecute(LtNat32 code)
{
    RlModuleRegistry *reg = g_rlRegistry;
    if (!reg || !reg->initialised)
        return kStFailed;
    RlSystemState *st = g_rlState;
    LtStatus result = 0;
    for (LtNat32 run = 0; run < st->executeRepeat; ++run) {
        RlClockSet *set = nullptr;
        if (st->timing) {
            set = RlClockSetFind("LiExecute", nullptr);
            RlClockSetAdd(set, st->clocks[RlClockWall]);
            RlClockSetAdd(set, st->clocks[RlClockProcessUser]);
            RlClockSetAdd(set, st->clocks[RlClockProcessKernel]);
            RlClockSetStart(set);
        }
        uint32_t cookie = 0;
        if (auto pre = reinterpret_cast<LtHookFunc>(RlSlot(0xD)))
            result |= pre(&cookie);
        bool wasExecuting = t_executing;
        LtNat32 previousCode = t_executingCode;
        t_executing = true;
        t_executingCode = code;
        auto execute = reinterpret_cast<LtExecuteFunc>(reg->executeCache.Lookup(code));
        if (!execute) {
            RlModuleRecord *m = RlModuleFindActive(code >> 16);
            if (m && m->execute) {
                execute = m->execute;
                reg->executeCache.Store(code, reinterpret_cast<LtFunc>(execute));
            }
        }
        result |= execute ? execute(code) : kStFailed;
        t_executing = wasExecuting;
        t_executingCode = previousCode;
        if (auto post = reinterpret_cast<LtHookFunc>(RlSlot(0xE)))
            result |= post(&cookie);
        if (set) {
            RlClockSetStop(set);
            RlClockSetReport(set);
            RlClockSetReset(set);
        }
    }
    // Failures that modules posted outside a direct call are handed out once
    // and cleared, so one old failure does not fail every later action.
    result |= st->pendingStatus.exchange(0);
    if (result & 0x10) {
        LiDiagnosticBegin(result, 205, 1);
        LiDiagnosticInt32(static_cast<int32_t>(code));
        LiDiagnosticInt32(static_cast<int32_t>(code >> 16));
        LiDiagnosticInt32(static_cast<int32_t>(code & 0xFFFF));
        LiDiagnosticEnd();
    }
    return result;
}

LtStatus LiExecuteGet(LtNat32 *code)
{
    if (!t_executing || !code)
        return kStFailed;
    *code = t_executingCode;
    return 0;
}

LtStatus RlExecuteSetCurrent(LtNat32 code)
{
    t_executingCode = code;
    return 0;
}
