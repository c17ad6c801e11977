// The radiosity module's state record and its quality presets.
#include "rp_state.h"

#include <new>

namespace
{

// The module's single state record, null until creation succeeds and again after destruction, so
// callers of the getter must test for null.
RlRadiosityState *g_state = nullptr;

} // namespace

RlRadiosityState *RlRadiosityStateGet()
{
    return g_state;
}

LtStatus RlRadiosityStateCreate()
{
    g_state = nullptr;
    auto *state = new (std::nothrow) RlRadiosityState;
    if (!state)
        return 0x40000006;
    // The record is published before the fetch, which writes through g_state and returns at once
    // while it is null.
    g_state = state;
    RlRadiosityStateFetchCallbacks();
    return 0;
}

LtStatus RlRadiosityStateDestroy()
{
    delete g_state;
    g_state = nullptr;
    return 0;
}

void RlRadiosityStateFetchCallbacks()
{
    if (!g_state)
        return;
    g_state->interrupt = LiCallBackGet(0x1A001A);
    LtData word{};
    // When the control can't be read, the status word pointer keeps its earlier value.
    if (LiControlGet(0x10007, &word) == 0)
        g_state->statusWord = static_cast<LtStatus *>(word.value.ptr);
}

// Levels run from 0 to 9. Level 0 turns shadows off and sets a target convergence of 0; level 7
// turns them on and sets 70.
LtStatus RlRadiosityQualityPreset(LtNat32 level)
{
    if (level > 9) {
        LiDiagnosticBegin(0x40000000, 511, kRlRadiosityModule);
        LiDiagnosticNat32(level);
        LiDiagnosticNat32(0);
        LiDiagnosticNat32(9);
        LiDiagnosticEnd();
        return 18;
    }
    if (!g_state)
        return 0x40000022;
    g_state->shadows = level > 0;
    g_state->powerShareFactor = 0.0;
    g_state->targetConvergence = 10.0 * level;
    LtData value = RlDataNat32(level);
    return LiRadiosityRefinementSetCriterion(g_state->global, LI_RP_CRIT_QUALITY, &value);
}

LtNat32 RlRadiosityPropertyKind(LtNat32 handle, bool *fixed)
{
    // Slots below these lie in each kind's fixed range: primitive,
    // polygon, edge and vertex properties.
    static const LtNat32 kFixed[] = {100, 30, 20, 30};
    const LtNat32 kind = (handle >> 8) & 0xFF, slot = handle & 0xFF;
    // The kind is tested first because it indexes the table less one. Handle 0x0114 is kind 1,
    // slot 20, below 100 and so fixed; 0x031E is kind 3, slot 30, not below 20 and so not fixed.
    if (fixed)
        *fixed = kind >= 1 && kind <= 4 && slot < kFixed[kind - 1];
    return kind;
}

void RlRadiosityStateResetControls()
{
    if (!g_state)
        return;
    g_state->shootersToShoot = 10;
    g_state->shootersPerStep = 1;
    g_state->minShapeQuality = 0.2;
    g_state->improveSinglePass = 0;
    g_state->improveWithinPatch = 0;
    g_state->meshImproved = 0;
    g_state->elementSampling = 0;
    g_state->ambientTerm = 0;
    g_state->maxIncludesEmitters = 0;
    // Adaptive subdivision asks for an interrupt within a pass once its splits exceed this count.
    g_state->updateBudget = 1000;
    g_state->solutionState = 1;
}

LtStatus RlRadiosityCheckInterrupt()
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s || !s->interrupt)
        return 0;
    // Any nonzero answer from the callback counts as a request to stop and becomes 64.
    if (reinterpret_cast<LtStatus (*)(void)>(s->interrupt)() == 0)
        return 0;
    if (s->statusWord)
        *s->statusWord |= 0x40;
    return 64;
}

// Stands in for the application's callback while latched: a 64 is recorded in the status word but
// answered as 0, so the work goes on. Other answers pass through unchanged.
LtStatus RlRadiosityLatchInterrupt()
{
    RlRadiosityState *s = RlRadiosityStateGet();
    LtFunc inner = s ? s->latchSaved : nullptr;
    if (!inner)
        return 0;
    const LtStatus answer = reinterpret_cast<LtStatus (*)(void)>(inner)();
    if (answer != 64)
        return answer;
    if (s->statusWord)
        *s->statusWord |= 0x40;
    return 0;
}

// True only for the call that installed the latch. A nested call gets false, and handing that to
// RlRadiosityLatchEnd leaves the outer latch in place.
bool RlRadiosityLatchBegin()
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s || s->latchSwapped)
        return false;
    LtFunc current = LiCallBackGet(0x1A001A);
    // Setting the slot starts the modules again, which read it anew; the
    // saved callback is in place before anything calls the latch.
    s->latchSaved = current;
    s->latchSwapped = 1;
    if (LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(RlRadiosityLatchInterrupt)) != 0) {
        s->latchSwapped = 0;
        s->latchSaved = nullptr;
        return false;
    }
    return true;
}

LtStatus RlRadiosityLatchEnd(bool installed)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!installed || !s || !s->latchSwapped)
        return 0;
    LtFunc saved = s->latchSaved;
    const LtStatus status = saved ? LiCallBackSet(0x1A001A, saved) : 0;
    // The latch fields are cleared even when restoring the callback fails; the caller learns of
    // that from the status.
    s->latchSwapped = 0;
    s->latchSaved = nullptr;
    return status;
}
