// Clocks and named clock sets that time kit actions and threads.
#include "limemman.h"
#include "ss_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace
{

// Counts processor time used by all threads of the process, so it stands still while they sleep. A
// failed read gives 0, which looks the same as no time used.
double ProcessorSeconds()
{
    struct timespec ts
    {};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0)
        return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Times from getrusage at millisecond resolution.
double Millis(const struct timeval &tv)
{
    // The integer division drops the part below a millisecond: 1 s and 234900 us become 1.234, not
    // 1.2349.
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec / 1000) * 1e-3;
}

double Usage(int who, bool user)
{
    struct rusage u
    {};
    if (getrusage(who, &u) != 0)
        return 0;
    return Millis(user ? u.ru_utime : u.ru_stime);
}

double ReadProcessor(void *)
{
    return ProcessorSeconds();
}
double ReadThreadUser(void *argument)
{
    // The argument is the one last given to RlClockSetFind for the set. Null turns the thread
    // clocks off, and the reading covers only the thread that makes this call.
    return argument ? Usage(RUSAGE_THREAD, true) : 0;
}
double ReadThreadKernel(void *argument)
{
    return argument ? Usage(RUSAGE_THREAD, false) : 0;
}
double ReadProcessUser(void *)
{
    return Usage(RUSAGE_SELF, true);
}
double ReadProcessKernel(void *)
{
    return Usage(RUSAGE_SELF, false);
}
const char *Secs()
{
    return "secs";
}
const char *NameCpu()
{
    return "cpu";
}
const char *NameWall()
{
    return "wall";
}
const char *NameUser()
{
    return "user";
}
const char *NameKernel()
{
    return "kernel";
}

const RlClock kClocks[6] = {
    {ReadProcessor, Secs, NameCpu},    {ReadProcessor, Secs, NameWall},
    {ReadThreadUser, Secs, NameUser},  {ReadThreadKernel, Secs, NameKernel},
    {ReadProcessUser, Secs, NameUser}, {ReadProcessKernel, Secs, NameKernel},
};

} // namespace

double LiClock(void)
{
    return ProcessorSeconds();
}

LtStatus RlClocksInitialise()
{
    for (int i = 0; i < 6; ++i) {
        auto *c = static_cast<RlClock *>(LiAllocate(sizeof(RlClock)));
        if (c)
            *c = kClocks[i];
        // A failed allocation leaves a null entry and the function still returns 0; RlClockSetAdd
        // ignores a null clock.
        g_rlState->clocks[i] = c;
    }
    return 0;
}

LtStatus RlClocksTerminate()
{
    RlSystemState *st = g_rlState;
    while (RlClockSet *set = st->clockSets) {
        st->clockSets = set->next;
        // Goes through the whole sampler array and not just samplerCount entries, since
        // RlClockSetReset lowers the count but leaves the samplers allocated.
        for (RlClockSampler *s : set->samplers)
            LiDeallocate(s);
        LiDeallocate(set->name);
        LiDeallocate(set);
    }
    for (RlClock *&c : st->clocks) {
        LiDeallocate(c);
        c = nullptr;
    }
    return 0;
}

// Finds or creates a set; a null name matches the one nameless set. An existing set also gets the
// new argument and becomes active again.
RlClockSet *RlClockSetFind(const char *name, void *argument)
{
    RlSystemState *st = g_rlState;
    if (!st)
        return nullptr;
    RlClockSet *set = st->clockSets;
    while (set && !((set->name && name && std::strcmp(set->name, name) == 0) || (!set->name && !name)))
        set = set->next;
    if (!set) {
        set = static_cast<RlClockSet *>(LiAllocate(sizeof(RlClockSet)));
        if (!set)
            return nullptr;
        // Zeroing matters: RlClockSetAdd allocates a sampler only where the pointer is null.
        std::memset(set, 0, sizeof *set);
        if (name) {
            size_t n = std::strlen(name) + 1;
            set->name = static_cast<char *>(LiAllocate(n));
            if (!set->name) {
                LiDeallocate(set);
                return nullptr;
            }
            std::memcpy(set->name, name, n);
        }
        set->next = st->clockSets;
        st->clockSets = set;
    }
    set->argument = argument;
    set->active = true;
    return set;
}

void RlClockSetAdd(RlClockSet *set, const RlClock *clock)
{
    if (!set || !clock || set->samplerCount >= 5)
        return;
    RlClockSampler *&s = set->samplers[set->samplerCount];
    if (!s) {
        s = static_cast<RlClockSampler *>(LiAllocate(sizeof(RlClockSampler)));
        if (!s)
            return;
        std::memset(s, 0, sizeof *s);
        s->clock = clock;
    }
    ++set->samplerCount;
}

void RlClockSetStart(RlClockSet *set)
{
    for (int i = 0; set && i < set->samplerCount; ++i) {
        RlClockSampler *s = set->samplers[i];
        ++s->count;
        s->start = s->clock->read(set->argument);
    }
}

// Must follow RlClockSetStart, since the interval is measured from the stored start value. Sums
// and squares are accumulated so that no single interval needs keeping.
void RlClockSetStop(RlClockSet *set)
{
    for (int i = 0; set && i < set->samplerCount; ++i) {
        RlClockSampler *s = set->samplers[i];
        s->last = s->clock->read(set->argument);
        s->interval = s->last - s->start;
        s->sum += s->interval;
        s->sumSquares += s->interval * s->interval;
    }
}

void RlClockSetReport(RlClockSet *set)
{
    for (int i = 0; set && i < set->samplerCount; ++i) {
        const RlClockSampler *s = set->samplers[i];
        double mean = s->count ? s->sum / s->count : 0;
        double deviation = 0;
        if (s->count >= 2) {
            // Sample variance from running totals: intervals 1, 2, 3 give sum 6 and squares 14, so
            // (14 - 36 / 3) / 2 = 1. Two samples are needed to avoid dividing by zero, and
            // rounding can push the result just below zero, hence the test before the square root.
            double v = (s->sumSquares - s->sum * s->sum / s->count) / (s->count - 1);
            deviation = v > 0 ? std::sqrt(v) : 0;
        }
        LiDiagnosticBegin(kStDebug, 852, 1);
        LiDiagnosticString(set->name ? set->name : "<no name>");
        LiDiagnosticString(s->clock->name());
        LiDiagnosticDouble(s->interval);
        LiDiagnosticString(s->clock->units());
        LiDiagnosticDouble(mean);
        LiDiagnosticDouble(deviation);
        LiDiagnosticEnd();
    }
}

void RlClockSetReset(RlClockSet *set)
{
    if (set) {
        set->active = false;
        set->samplerCount = 0;
    }
}
