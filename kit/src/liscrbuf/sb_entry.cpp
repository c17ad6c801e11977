// The screen-buffer module's entry (module 69, "liscrbuf"): its answers to
// the module queries, its one control (capture only) and one action
// (render depth), the call table through which other modules reach the
// screen-buffer functions, and its initialise, start and terminate
// sequences. The module state is context slot 69.
#include "sb_vars.h"

#include "ss_entry.h"

#include <new>

namespace
{

constexpr const char kBuildText[] = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60";
constexpr LtNat32 kRenderView = 0x450001;

LtStatus StateCopy(void *record, void **copy)
{
    auto *from = static_cast<RlScreenBufferState *>(record);
    auto *s = new (std::nothrow) RlScreenBufferState;
    if (!s)
        return kRlSbNoMemory;
    // A worker's copy shares the current buffer (whose lock serialises the
    // lines written into it) and starts with scratch lines of its own.
    s->hookedDriver = from->hookedDriver;
    for (int i = 0; i < 5; ++i)
        s->saved[i] = from->saved[i];
    s->scanOutput = from->scanOutput;
    s->multiThreading = from->multiThreading;
    s->current = from->current;
    s->captureOnly = from->captureOnly;
    s->mainContext = false;
    *copy = s;
    return 0;
}

LtStatus StateFree(void *record)
{
    auto *s = static_cast<RlScreenBufferState *>(record);
    if (s && !s->mainContext)
        delete s;
    return 0;
}

bool Initialised()
{
    if (RlScreenBufferStateGet())
        return true;
    RlSbPost(kRlSbRefused, 854);
    return false;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (!Initialised())
        return kRlSbRefused;
    if (code != LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY || !value)
        return kRlSbRefused;
    RlScreenBufferStateGet()->captureOnly = value->value.n32 != 0;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (!Initialised())
        return kRlSbRefused;
    if (code != LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY || !value)
        return kRlSbRefused;
    *value = RlDataNat32(RlScreenBufferStateGet()->captureOnly, LtTypeBoolean);
    return 0;
}

LtStatus Execute(LtNat32 code)
{
    if (code != kRenderView)
        return kRlSbRefused;
    return RlScreenBufferRenderView();
}

template <auto F>
constexpr LtFunc Fn()
{
    return reinterpret_cast<LtFunc>(F);
}

struct Row
{
    LtNat32 code;
    LtFunc function;
};

const Row kCalls[] = {
    {0x450001, Fn<LiScreenBufferGet>()},
    {0x450002, Fn<LiScreenBufferSetControl>()},
    {0x450003, Fn<LiScreenBufferGetControl>()},
    {0x450004, Fn<LiScreenBufferSetPixel>()},
    {0x450005, Fn<LiScreenBufferGetPixel>()},
    {0x450006, Fn<LiScreenBufferCheckContents>()},
    {0x450400, Fn<LiScreenBufferDataDescEnquire>()},
    {0x450401, Fn<LiScreenBufferDataDescIsSubSet>()},
    {0x450402, Fn<LiScreenBufferDataDescUnion>()},
    {0x450403, Fn<LiScreenBufferDataDescDestroy>()},
    {0x450404, Fn<LiScreenBufferDataDescCreateFromName>()},
    {0x450405, Fn<LiScreenBufferDataDescCreate>()},
    {0x450406, Fn<LiScreenBufferGetNextDataName>()},
    {0x450407, Fn<LiScreenBufferRegionEnquire>()},
    {0x450408, Fn<LiScreenBufferRegionContainsSpan>()},
    {0x450409, Fn<LiScreenBufferRegionIntersection>()},
    {0x45040A, Fn<LiScreenBufferRegionDifference>()},
    {0x45040B, Fn<LiScreenBufferRegionUnion>()},
    {0x45040C, Fn<LiScreenBufferRegionCopy>()},
    {0x45040D, Fn<LiScreenBufferRegionSpanAccessNext>()},
    {0x45040E, Fn<LiScreenBufferRegionAccessEnd>()},
    {0x45040F, Fn<LiScreenBufferRegionAccessBegin>()},
    {0x450410, Fn<LiScreenBufferRegionAddSpan>()},
    {0x450411, Fn<LiScreenBufferRegionGetSpanData>()},
    {0x450412, Fn<LiScreenBufferRegionContainsPixel>()},
    {0x450413, Fn<LiScreenBufferRegionGetSpanByPixel>()},
    {0x450414, Fn<LiScreenBufferRegionDestroy>()},
    {0x450415, Fn<LiScreenBufferRegionCreate>()},
    {0x450416, Fn<LiScreenBufferPlaneGetSpan>()},
    {0x450417, Fn<LiScreenBufferPlaneSetSpan>()},
    {0x450418, Fn<LiScreenBufferPlaneDeallocateData>()},
    {0x450419, Fn<LiScreenBufferPlaneAllocateData>()},
    {0x45041A, Fn<LiScreenBufferPlaneDestroy>()},
    {0x45041B, Fn<LiScreenBufferPlaneCreate>()},
    {0x45041C, Fn<LiScreenBufferPlaneGetNextId>()},
    {0x45041D, Fn<LiScreenBufferGetPrecision>()},
    {0x45041E, Fn<LiScreenBufferSetPrecision>()},
    {0x45041F, Fn<LiScreenBufferDisplay>()},
    {0x450421, Fn<LiScreenBufferSet>()},
    {0x450424, Fn<LiScreenBufferClear>()},
    {0x450425, Fn<LiScreenBufferGetScanRGBNat8>()},
    {0x450426, Fn<LiScreenBufferSetScanRGBNat8>()},
    {0x450427, Fn<LiScreenBufferGetScanRGBAZFloat>()},
    {0x450428, Fn<LiScreenBufferSetScanRGBAZFloat>()},
    {0x450429, Fn<LiScreenBufferGetScanRGBAFloat>()},
    {0x45042A, Fn<LiScreenBufferSetScanRGBAFloat>()},
    {0x45042B, Fn<LiScreenBufferGetScanRGBFloat>()},
    {0x45042C, Fn<LiScreenBufferSetScanRGBFloat>()},
    {0x45042D, Fn<LiScreenBufferGetScanRGBZFloat>()},
    {0x45042E, Fn<LiScreenBufferSetScanRGBZFloat>()},
    {0x45042F, Fn<LiScreenBufferGetSubImage>()},
    {0x450430, Fn<LiScreenBufferSetSubImage>()},
    {0x450434, Fn<LiScreenBufferDeallocateData>()},
    {0x450435, Fn<LiScreenBufferAllocateData>()},
    {0x450436, Fn<LiScreenBufferCreateImage>()},
    {0x450437, Fn<LiScreenBufferReadImage>()},
    {0x450438, Fn<LiScreenBufferCopyImage>()},
    {0x450439, Fn<LiScreenBufferCopyContents>()},
    {0x45043A, Fn<LiScreenBufferCopy>()},
    {0x45043B, Fn<LiScreenBufferDestroy>()},
    {0x45043C, Fn<LiScreenBufferCreate>()},
};

LtStatus CallBacks(int flags, LtNat32 code, LtFunc *value)
{
    if (!value)
        return kRlSbRefused;
    *value = nullptr;
    if (flags)
        return kRlSbRefused;
    for (const Row &row : kCalls) {
        if (row.code == code) {
            *value = row.function;
            return 0;
        }
    }
    return kRlSbRefused;
}

LtStatus Initialise()
{
    if (RlScreenBufferStateGet())
        return 0;
    auto *s = new (std::nothrow) RlScreenBufferState;
    if (!s)
        return kRlSbNoMemory;
    LtStatus status = LiContextRegister(kRlSbSlot, s, StateCopy, StateFree, nullptr);
    if (status & 2) {
        delete s;
        return status;
    }
    s->scanOutput = LiCallBackGet(0x52000C);
    s->multiThreading = LiCallBackGet(0x52000D);
    return 0;
}

LtStatus Start()
{
    LtStatus status = RlScreenBufferRestart();
    status |= RlScreenBufferInterpreterRegister();
    return status;
}

LtStatus Terminate()
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s)
        return 0;
    RlScreenBufferReleaseAll();
    s->descriptions.clear();
    LtStatus status = LiContextUnregister(kRlSbSlot);
    delete s;
    return status;
}

} // namespace

RlScreenBufferState *RlScreenBufferStateGet()
{
    return static_cast<RlScreenBufferState *>(LiContext(kRlSbSlot));
}

LtStatus LiEntryScreenBuffer(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlScreenBufferModule},
        .initialise = Initialise,
        .name = "liscrbuf",
        .execute = Execute,
        .terminate = Terminate,
        .start = Start,
        .text = kBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4164DEBD},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
