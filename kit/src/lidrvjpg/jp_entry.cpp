// The JPEG driver's module entry: its answers, the driver controls and the
// module's own (quality, smoothing, rewind), the callbacks that hand out
// the writer, the reader and the in-memory codec, and the state that
// lives from initialise to terminate.
#include "jp_state.h"

#include "dr_drivr.h"
#include "limemman.h"
#include "ss_entry.h"

#include <cstring>

namespace
{

// Null before Initialise and after Terminate. The writer, the reader and the in-memory codec all
// reach it through RlJpgStateGet and refuse or fail when it is null, so a call outside the
// module's lifetime does nothing.
RlJpgState *g_state = nullptr;

constexpr LtNat32 kVersion = 0x07041319;
// Seconds since 1970 the entry reports as its build time (query 15).
constexpr LtNat32 kBuildTime = 0x4017D789;
// Answers an unknown control code, and also a missing state or a null value.
constexpr LtStatus kBadCode = 18;
constexpr LtStatus kOtherImageType = 0x102;
// The capability bits the driver reports.
constexpr LtNat32 kCapability = 0x310;
// The image type the writer takes: 8-bit RGB.
constexpr LtNat32 kRgbNat8ImageType = 2;
constexpr LtNat32 kMaxPercent = 100;

// The cast drops the signature, so whoever calls the function must cast it back to its exact type
// first.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Compared unsigned, so that a negative value also becomes the maximum.
LtNat32 Percent(const LtData *value)
{
    // For example 85 stays 85, 250 becomes 100, and -1 reads as 4294967295 and so becomes 100 too.
    return value->value.n32 > kMaxPercent ? kMaxPercent : value->value.n32;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlJpgState *s = g_state;
    if (!s || !value)
        return kBadCode;
    switch (code) {
    case RL_JPG_CONTROL_FILE:
        // Only the pointer is kept, and Terminate does not close it: the caller must keep the file
        // open for as long as images go to it.
        s->file = value->value.ptr ? static_cast<FILE *>(value->value.ptr) : stdout;
        return 0;
    case RL_JPG_CONTROL_QUALITY:
        // Read when a compression starts, so a change in the middle of an image counts from the
        // next one. LiDriverJPGCompress uses the same value.
        s->quality = Percent(value);
        return 0;
    case RL_JPG_CONTROL_SMOOTHING:
        s->smoothing = Percent(value);
        return 0;
    case RL_JPG_CONTROL_REWIND:
        // With 1, each image begins at the start of the file and overwrites the one before; with
        // 0, the streams follow one another.
        s->rewind = value->value.n32 != 0;
        return 0;
    default:
        return kBadCode;
    }
}

// The name, the suffix and the capability bits can only be read: ControlSet answers kBadCode for
// them.
LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlJpgState *s = g_state;
    if (!s || !value)
        return kBadCode;
    switch (code) {
    case kLiControlDriverName:
        *value = RlDataText("lidrvjpg");
        return 0;
    case RL_JPG_CONTROL_FILE_SUFFIX:
        *value = RlDataText(".jpg");
        return 0;
    case RL_JPG_CONTROL_FILE:
        *value = RlDataPointer(s->file ? s->file : stdout);
        return 0;
    case kLiControlDriverCapability:
        *value = RlDataNat32(kCapability, LtTypeBitfield);
        return 0;
    case RL_JPG_CONTROL_QUALITY:
        *value = RlDataNat32(s->quality);
        return 0;
    case RL_JPG_CONTROL_SMOOTHING:
        *value = RlDataNat32(s->smoothing);
        return 0;
    case RL_JPG_CONTROL_REWIND:
        *value = RlDataNat32(s->rewind, LtTypeBoolean);
        return 0;
    default:
        return kBadCode;
    }
}

// A display needs no set-up here, since the compression object is made and destroyed with each
// image.
LtStatus DisplayBegin()
{
    return 0;
}

LtStatus DisplayEnd()
{
    return 0;
}

LtStatus ImageType(LtNat32 type)
{
    return type == kRgbNat8ImageType ? 0 : kOtherImageType;
}

LtFunc CallBackOf(LtNat32 code)
{
    switch (code) {
    case kRlDrvDisplayBegin:
        return Fn(DisplayBegin);
    case kRlDrvDisplayEnd:
        return Fn(DisplayEnd);
    case kRlDrvImageBegin:
        return Fn(RlJpgImageBegin);
    case kRlDrvImageEnd:
        return Fn(RlJpgImageEnd);
    case kRlDrvScanRGBNat8:
        return Fn(RlJpgScanRGBNat8);
    case kRlDrvInputData:
        return Fn(RlJpgInputData);
    case kRlDrvInputTest:
        return Fn(RlJpgInputTest);
    case kRlDrvImageType:
        return Fn(ImageType);
    // These two work on memory instead of the output file, but share the state's error jump with
    // the writer and the reader.
    case RL_JPG_CB_DECOMPRESS:
        return Fn(LiDriverJPGDecompress);
    case RL_JPG_CB_COMPRESS:
        return Fn(LiDriverJPGCompress);
    default:
        return nullptr;
    }
}

// Codes without a function answer none, so the framework keeps its
// defaults for them.
LtStatus CallBacks(int set, LtNat32 code, LtFunc *function)
{
    return RlDriverAnswerCallBack(set, code, function, CallBackOf);
}

LtStatus Initialise()
{
    auto *s = static_cast<RlJpgState *>(LiAllocate(sizeof(RlJpgState)));
    if (!s)
        return kRlJpgFailed;
    std::memset(static_cast<void *>(s), 0, sizeof(RlJpgState));
    s->file = stdout;
    s->quality = kRlJpgDefaultQuality;
    s->smoothing = kRlJpgDefaultSmoothing;
    s->rewind = 1;
    // Set before the driver is made, because LiDriverCreate is given this module's entry, and a
    // control asked through it would be answered kBadCode without a state.
    g_state = s;
    s->driver = LiDriverCreate(LiEntryDriverJPG);
    return 0;
}

LtStatus Terminate()
{
    // The driver goes first, while the state its callbacks use is still there.
    if (_LtDriver *driver = LiDriverFindFromName("lidrvjpg"))
        LiDriverDestroy(driver);
    RlJpgState *s = g_state;
    g_state = nullptr;
    if (s) {
        // An image that was begun but never ended still holds the library's memory. Destroying the
        // object frees that without completing the stream.
        if (s->writing)
            jpeg_destroy_compress(&s->compress);
        LiDeallocate(s);
    }
    return 0;
}

} // namespace

RlJpgState *RlJpgStateGet()
{
    return g_state;
}

LtStatus LiEntryDriverJPG(LtNat32 query, LtData *answer)
{
    // Static, so the table outlives the call. It reports the module as not multithreaded, in
    // keeping with the single state that all calls share.
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, RL_JPG_MODULE},
        .initialise = Initialise,
        .name = "lidrvjpg",
        .terminate = Terminate,
        .text = kRlKitBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, kVersion},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, kBuildTime},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
