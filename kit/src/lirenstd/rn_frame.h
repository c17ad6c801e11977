// What every renderer module of the kit has in common: the answers of its
// entry to the core's numbered queries, the code scheme of passes,
// controls, callbacks and progress, the progress reports, the interrupt
// test and the memory policy that the scan-line and ray-trace renderers
// share. A module describes itself once in an RlRenderModuleEntry and its
// entry function hands every query to RlRenderEntryAnswer; its update
// function refreshes an RlRenderFrame, which then serves the interrupt
// test and the memory-exhausted decision of its passes. The frame keeps no
// state of its own and takes no lock.
#pragma once

#include "lisystem.h"

// Statuses every renderer uses.
constexpr LtStatus kRlRenderNoMemory = 0x20000006;
constexpr LtStatus kRlRenderRefused = 0x20000012;
constexpr LtStatus kRlRenderInterrupted = 0x40;
// The bit a renderer sets in the render status word when it is interrupted.
constexpr LtNat32 kRlRenderInterruptBit = 0x40;

// The interface version every renderer entry answers to query 3.
constexpr LtInt32 kRlRenderInterfaceVersion = 8;
// The build tag every renderer entry answers to query 14.
constexpr const char kRlRenderBuildTag[] = "release";
// The module banner of query 11 for a version text such as "7.48.38": both
// backslashes of the platform part are single backslash characters.
#define RL_RENDER_BANNER(version) "KIVO " version " (release)   Built for intel\\nt4\\msoft60"

// A pass, control, callback or progress item: module << 16 | item.
constexpr LtNat32 RlRenderCode(LtNat32 module, LtNat32 item)
{
    return module << 16 | (item & 0xFFFF);
}

// Progress events: bit 0 marks a major event, bits 1 to 7 its kind.
enum : LtNat32
{
    kRlRenderProgressBegin = 0x03,
    kRlRenderProgressFraction = 0x05,
    kRlRenderProgressEnd = 0x09
};
constexpr LtNat32 RlRenderProgressCode(LtNat32 module, LtNat32 process, LtNat32 event)
{
    return module << 16 | (process & 0xFF) << 8 | (event & 0xFF);
}

// The version code of query 13: the major number in the top byte, the
// minor number written in hexadecimal digits in bits 12 to 23, 3 in bits 8
// to 11 and the build number in binary in the low byte (7.48.38 is
// 0x07048326).
constexpr LtNat32 RlRenderVersionCode(LtNat32 major, LtNat32 minor, LtNat32 build)
{
    LtNat32 digits = (minor / 100 % 10) << 8 | (minor / 10 % 10) << 4 | (minor % 10);
    return (major & 0xFF) << 24 | digits << 12 | 3u << 8 | (build & 0xFF);
}

// The set of queries an entry answers: bit q for query q.
constexpr LtNat32 RlRenderQueries(LtNat32 first, LtNat32 last)
{
    LtNat32 bits = 0;
    for (LtNat32 q = first; q <= last && q < 32; ++q)
        bits |= 1u << q;
    return bits;
}
// Queries 1 to 6, 8 to 16 and 20: what most renderer entries answer.
constexpr LtNat32 kRlRenderQueriesAll = RlRenderQueries(1, 6) | RlRenderQueries(8, 16) | 1u << 20;

// The process-name function of query 20 is handed the process number as
// its pointer argument and answers null for a number it does not know.
typedef const char *(*LtRenderProcessNameFunc)(void *process);

// What a renderer module tells the core about itself. Functions left null
// and queries whose bit is clear in `queries` go unanswered (tag 0).
struct RlRenderModuleEntry
{
    LtNat32 module;
    const char *name;
    LtNat32 version;
    const char *banner;
    LtNat32 buildTime;
    LtNat32 queries;
    LtControlSetFunc controlSet;
    LtControlGetFunc controlGet;
    LtStepFunc initialise;
    LtExecuteFunc execute;
    LtStepFunc terminate;
    LtStepFunc update;
    LtCallBackFunc callBack;
    LtRenderProcessNameFunc processName;
};

// Fills `answer` for query `query` of the module `entry` describes: the
// query's tag and value, or tag 0 for a query the module does not answer.
// Always returns 0, as an entry does.
LI_EXPORT LtStatus RlRenderEntryAnswer(const RlRenderModuleEntry *entry, LtNat32 query, LtData *answer);

// The memory-pressure test of callback slot 0xC0012 and the
// memory-exhausted decision of slot 0xC0013 (module 12).
typedef int (*LtRenderMemoryPressureFunc)(void);
typedef int (*LtRenderMemoryDecisionFunc)(void);
constexpr LtNat32 kRlRenderMemoryPressureSlot = 0xC0012;
constexpr LtNat32 kRlRenderMemoryDecisionSlot = 0xC0013;
// The memory-exhausted flags word: bit 0 the renderer stopped, bit 1
// continue without asking again for the rest of the render.
enum : LtNat32
{
    kRlRenderMemoryStopped = 0x1,
    kRlRenderMemoryContinueAlways = 0x2
};
// The decisions: 0 stop, 1 continue, 2 release and continue.
enum : int
{
    kRlRenderMemoryStop = 0,
    kRlRenderMemoryContinue = 1,
    kRlRenderMemoryReleaseAndContinue = 2
};

// Ready-made decisions an application may set into slot 0xC0013.
LI_EXPORT int LiRenderMemoryExhaustedStop(void);
LI_EXPORT int LiRenderMemoryExhaustedContinue(void);
LI_EXPORT int LiRenderMemoryExhaustedReleaseAndContinue(void);

// The driver's interrupt check (driver slot 0x1A001A): non-zero to stop.
typedef LtStatus (*LtRenderInterruptFunc)(void);

// What a renderer fetches in its update function and uses while a pass
// runs: the render status word of the core (control 0x10007), the current
// driver's interrupt check and the two memory-policy slots. Nothing of it
// is fetched anywhere else, so a callback change reaches the renderer with
// the core's next update.
struct RlRenderFrame
{
    LtNat32 module;
    LtNat32 *statusWord;
    LtRenderInterruptFunc interruptCheck;
    LtRenderMemoryPressureFunc memoryPressure;
    LtRenderMemoryDecisionFunc memoryDecision;
};

// Fetches the frame's status word address, interrupt check and memory
// slots for module `module`. Returns 0; a part the kit lacks is left null.
LI_EXPORT LtStatus RlRenderFrameUpdate(RlRenderFrame *frame, LtNat32 module);

// The interrupt test at a point where a renderer may stop: 64 when bit
// 0x40 is already set in the render status word or the driver's interrupt
// check answers non-zero (the bit is then set), else 0.
LI_EXPORT LtStatus RlRenderInterruptTest(const RlRenderFrame *frame);

// Reports progress of process `process` of the frame's module: begin
// (event 0x03, no value), fraction (0x05, `percent` as a double) or end
// (0x09, no value). Returns the core's status.
LI_EXPORT LtStatus RlRenderProgress(const RlRenderFrame *frame, LtNat32 process, LtNat32 event,
                                    double percent);

// The memory-exhausted decision after preparing something for rendering
// failed for lack of memory. `flags` is the memory-exhausted flags word;
// `endOfPrimitive` non-zero when asked at the end of a primitive. Answers
// kRlRenderMemoryStop, kRlRenderMemoryContinue or
// kRlRenderMemoryReleaseAndContinue and keeps the flags and warnings:
// stop sets bit 0 (and posts 1416 at the end of a primitive); continue
// posts 1415 and sets bit 1, after which the decision is no longer asked;
// release and continue posts 1415 and is asked again next time. An unset
// decision or any other answer stops without setting bit 0.
LI_EXPORT int RlRenderMemoryExhaustedDecide(const RlRenderFrame *frame, LtNat32 *flags, int endOfPrimitive);
