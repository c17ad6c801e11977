// The progress plan and the stage reports.
#include "rp_prog.h"

#include "rp_source.h"
#include "rp_state.h"

#include <algorithm>
#include <cmath>

namespace
{

// Statuses are joined with OR, so test them by bit, not by equality: kNotNow and kNoMemory both
// have bit 2 set, kBadStage has not.
constexpr LtStatus kNotNow = 0x40000022, kNoMemory = 0x40000006, kBadStage = 0x40000120;
constexpr LtNat32 kPlanList = 0x60007;
// The weight of a shooter patch beside the lights' kind weights.
constexpr double kPatchWeight = 1.2173;
// The most shots a plan holds an entry for.
constexpr LtNat32 kMostPlannedShots = LtNat32(1) << 16;
// Every plan entry comes from this list and goes back to it. It is null before
// RlRadiosityProgressInitialise and after RlRadiosityProgressTerminate, and Append then answers
// kNoMemory.
RlFreeList *g_plans = nullptr;

LtStatus Report(LtNat32 stage, LtNat32 event, const LtData *value)
{
    // The stage sits above the low byte and the event in it: stage 4 with event 3 is reported as
    // 0x60403.
    return LiProgress(0x60000 | stage << 8 | event, value);
}

bool StageKnown(LtNat32 stage)
{
    return stage >= kRlProgressMeshing && stage <= kRlProgressParent;
}

// Appends an entry after *last (the ring closes at the end).
LtStatus Append(RlRadiosityPlanEntry **first, RlRadiosityPlanEntry **last, LtNat32 kind, double weight)
{
    auto *e = static_cast<RlRadiosityPlanEntry *>(g_plans ? LiFreeListAllocate(g_plans) : nullptr);
    if (!e)
        return kNoMemory;
    *e = {kind, weight, nullptr};
    if (!*first)
        *first = e;
    else
        (*last)->next = e;
    *last = e;
    // Closing the ring at every append, not once at the end, keeps it walkable and freeable when a
    // later entry cannot be made.
    e->next = *first;
    return 0;
}

void FreePlan(RlRadiosityPlanEntry *plan)
{
    if (!plan)
        return;
    RlRadiosityPlanEntry *e = plan;
    do {
        // The link is read before the entry goes back to the list; after that only the address of
        // the first entry is compared, never its contents.
        RlRadiosityPlanEntry *next = e->next;
        LiFreeListDeallocate(g_plans, e);
        e = next;
    } while (e && e != plan);
}

// The converging stage's weight for a remaining difference D > 0.
double ConvergingWeight(const RlRadiosityState *s, double D)
{
    const double rho = s->reflectanceLuminance;
    // Solves rho^n = 1 - D/100 for n and scales it by the patch count: D = 50 with rho = 0.5 gives
    // n = 1, so 1000 patches weigh about 987. The cap at 99.99 keeps the logarithm's argument
    // above zero, and the bounds on rho keep the divisor finite and non-zero.
    if (s->meshingStage >= 6 && rho > 0 && rho < 1)
        return std::log(1 - std::min(D, 99.99) * 0.01) / std::log(rho) * s->patches * 0.987425068;
    // Before the mesh is complete, or without a reflectance to go by.
    return D * 24.346;
}

} // namespace

LtStatus RlRadiosityProgressInitialise()
{
    if (g_plans)
        return 0x40000012;
    g_plans = LiFreeListCreate(kPlanList, sizeof(RlRadiosityPlanEntry));
    return g_plans ? 0 : kNoMemory;
}

LtStatus RlRadiosityProgressTerminate()
{
    if (!g_plans)
        return 0x40000012;
    const LtStatus status = LiFreeListDestroy(g_plans);
    g_plans = nullptr;
    return status;
}

LtStatus RlRadiosityProgressReset(LtNat32 execute)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    const LtStatus status = g_plans ? LiFreeListPurge(g_plans) : 0;
    if (!s)
        return status;
    if (execute == 0x60003)
        s->reflectanceLuminance = 0;
    // With the code at 0 the next plan is not scaled down and its parent process starts at 0
    // percent.
    s->interruptedCode = 0;
    s->interruptedPercentage = 0;
    return status;
}

LtStatus RlRadiosityProgressBegin(LtNat32 stage, bool top)
{
    if (!StageKnown(stage))
        return kBadStage;
    const LtData none{};
    return Report(stage, top ? 3 : 2, &none);
}

LtStatus RlRadiosityProgressEnd(LtNat32 stage, bool top)
{
    if (!StageKnown(stage))
        return kBadStage;
    const LtData none{};
    return Report(stage, top ? 9 : 8, &none);
}

LtStatus RlRadiosityProgressValue(LtNat32 stage, double percentage, bool top)
{
    const LtData value = RlDataReal(percentage, LtTypeDouble);
    return Report(stage, top ? 5 : 4, &value);
}

LtStatus RlRadiosityProgressShare(LtNat32 stage, double weight)
{
    const LtData value = RlDataReal(weight, LtTypeDouble);
    return Report(stage, 0x10, &value);
}

LtStatus RlRadiosityProgressPlan(LtNat32 execute, RlRadiosityPlanEntry **plan)
{
    *plan = nullptr;
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return kNotNow;
    // The stored count is refreshed only while it is non-zero and shooters have been shot; a count
    // of zero stays zero.
    if (s->shootersShot && s->lightsWaiting)
        s->lightsWaiting = RlRadiositySourcesRemaining();
    if (execute < 0x60001 || execute > 0x6000B || execute == 0x60008)
        return kNotNow;
    // These executes are valid but have no stages to plan: success with a null plan. Only 0x60001,
    // 0x60002, 0x60007 and 0x60009 go on, the same four that RlRadiosityProgressPlanEnd acts on.
    if ((execute >= 0x60003 && execute <= 0x60006) || execute == 0x6000A || execute == 0x6000B)
        return 0;
    RlRadiosityPlanEntry *first = nullptr, *last = nullptr;
    LtStatus status = 0;
    const bool meshing = s->meshingStage < 6;
    if (meshing)
        status |= Append(&first, &last, kRlProgressMeshing, 1.0);
    const LtNat32 waiting = s->lightsWaiting;
    switch (execute) {
    case 0x60001: {
        // One entry a shot, up to a bound: the count is a control any
        // caller sets (up to 2^32 - 1), and shots past the plan's end
        // report no share of their own.
        LtNat32 left = s->shootersToShoot;
        // Waiting lights are planned before patches: with 3 lights waiting and 5 shots asked for,
        // this loop adds three entries and the next one two.
        for (LtNat32 n = 0; n < waiting && left; ++n, --left)
            status |= Append(&first, &last, kRlProgressStep, RlRadiosityLightKindWeight(n));
        // A failed entry ends the loop, so that a large shot count does not repeat the failing
        // allocation.
        for (LtNat32 n = 0; left && n < kMostPlannedShots && !(status & 2); ++n, --left)
            status |= Append(&first, &last, kRlProgressStep, kPatchWeight);
        break;
    }
    case 0x60002:
    case 0x60007:
        for (LtNat32 n = 0; n < waiting; ++n)
            status |= Append(&first, &last, kRlProgressStep, RlRadiosityLightKindWeight(n));
        if (execute == 0x60007) {
            // A solution already at or past its target gets no converging stage.
            const double D = s->targetConvergence - s->convergence;
            if (D > 0)
                status |= Append(&first, &last, kRlProgressConverging, ConvergingWeight(s, D));
        }
        break;
    case 0x60009:
        if (waiting)
            status |= Append(&first, &last, kRlProgressStep, RlRadiosityLightKindWeight(0));
        break;
    default:
        break;
    }
    if (!first)
        return status;
    *plan = first;
    // Normalising: a remembered run of another execute, or one already
    // complete, is forgotten.
    if (execute != s->interruptedCode || s->interruptedPercentage > 99.999) {
        s->interruptedCode = 0;
        s->interruptedPercentage = 0;
    }
    const bool single = first->next == first;
    // A lone entry of weight 1.0 is already normalised and is left as it is.
    if (!(single && first->weight == 1.0)) {
        double sum = 0;
        RlRadiosityPlanEntry *e = first;
        do {
            sum += e->weight;
            e = e->next;
        } while (e != first);
        // Written as a negation so that a NaN sum is refused too. The plan has already been handed
        // out here, so the caller still has to free it.
        if (!(sum >= 1e-9))
            return status | kNotNow;
        // A run interrupted at 40 percent leaves 0.6 to share out: weights 1 and 3 become 0.15 and
        // 0.45.
        const double resumed = s->interruptedCode ? 1 - s->interruptedPercentage * 0.01 : 1.0;
        e = first;
        do {
            e->weight = e->weight / sum * resumed;
            e = e->next;
        } while (e != first);
    }
    // A single stage reports for itself, without a parent process around it.
    if (single) {
        s->parentProgress = 0;
        return status;
    }
    status |= RlRadiosityProgressBegin(kRlProgressParent, true);
    s->parentProgress = 1;
    // The parent opens at the percentage already reached, which together with the scaled weights
    // adds up to 100.
    status |=
        RlRadiosityProgressValue(kRlProgressParent, s->interruptedCode ? s->interruptedPercentage : 0, true);
    return status;
}

LtStatus RlRadiosityProgressPlanEnd(LtNat32 execute, RlRadiosityPlanEntry *plan)
{
    if (execute < 0x60001 || execute > 0x6000B || execute == 0x60008)
        return kNotNow;
    if (execute != 0x60001 && execute != 0x60002 && execute != 0x60007 && execute != 0x60009)
        return 0;
    // No plan means that planning began no parent process, so there is none to end.
    if (!plan)
        return 0;
    LtStatus status = 0;
    RlRadiosityState *s = RlRadiosityStateGet();
    // The flag set by RlRadiosityProgressPlan decides whether an end report is due; clearing it
    // keeps a second call from reporting the end again.
    if (s && s->parentProgress) {
        status |= RlRadiosityProgressEnd(kRlProgressParent, true);
        s->parentProgress = 0;
    }
    FreePlan(plan);
    return status;
}
