// The extended-pixel driver's module entry: its answers, controls and
// callbacks, and the state that lives from initialise to terminate.
#include "ep_state.h"

#include "dr_drivr.h"

#include "lidrvtif.h"
#include "ss_entry.h"

#include <new>

namespace
{

// Made by Initialise and deleted by Terminate, null outside that time. The FILE inside it belongs
// to the caller.
RlEpxState *g_state = nullptr;

constexpr LtStatus kUnknownControl = 18;
constexpr LtNat32 kVersion = 0x07041319;
constexpr LtNat32 kBuildTime = 0x4017D7A3;
constexpr LtNat32 kCapability = 0x310;

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (code != RL_EPX_CONTROL_FILE || !g_state || !value)
        return kUnknownControl;
    // The pointer is only stored. It must stay open while channels write, and it is kept across
    // displays because RlEpxReset does not clear it.
    g_state->file = static_cast<FILE *>(value->value.ptr);
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (!value)
        return kUnknownControl;
    // The shared helper answers the file controls first; the codes it does not take fall through
    // to the switch.
    if (RlDriverFileControlGet(code, value, "lidrvepx", ".epx", g_state ? g_state->file : nullptr,
                               kCapability))
        return 0;
    switch (code) {
    case RL_EPX_CONTROL_COMPRESSION:
        *value = RlDataNat32(0, LtTypeEnum);
        return 0;
    default:
        return kUnknownControl;
    }
}

// Serves both the begin and the end of a display, so that strips and page links of one file cannot
// leak into the next.
LtStatus DisplayStep()
{
    if (g_state)
        RlEpxReset(g_state);
    return 0;
}

LtStatus ChannelSupported(LtNat32 format)
{
    return format <= RL_EPX_MATERIAL ? 1 : 0;
}

// An extended-pixel file is a TIFF file: it is read by the TIFF driver's
// own reading callbacks, asked of that driver's callbacks function.
LtFunc TifReadCallBack(LtNat32 code)
{
    LtData answer{};
    // Query 12 asks for the callbacks function. Any failure on the way gives null, the same answer
    // as for a code this driver does not handle.
    if (LiEntryDriverTif(12, &answer) != 0 || answer.type != LtTypeFunc || !answer.value.func)
        return nullptr;
    LtFunc function = nullptr;
    if (reinterpret_cast<LtCallBackFunc>(answer.value.func)(0, code, &function) != 0)
        return nullptr;
    return function;
}

LtFunc CallBackOf(LtNat32 code)
{
    switch (code) {
    case kRlDrvDisplayBegin:
    case kRlDrvDisplayEnd:
        return RlDriverFunc(DisplayStep);
    case kRlDrvImageBeginExt:
        return RlDriverFunc(RlEpxImageBeginExt);
    case kRlDrvImageExt:
        return RlDriverFunc(RlEpxImageExt);
    case kRlDrvImageEndExt:
        return RlDriverFunc(RlEpxImageEndExt);
    case kRlDrvChannelSupported:
        return RlDriverFunc(ChannelSupported);
    case kRlDrvInputData:
    case kRlDrvInputTest:
    case kRlDrvImageType:
        return TifReadCallBack(code);
    default:
        return nullptr;
    }
}

LtStatus Initialise()
{
    auto *s = new (std::nothrow) RlEpxState;
    if (!s)
        return 2;
    // Set before the driver is created, so the state is already there for callbacks and controls.
    g_state = s;
    LtNat32 count = 0;
    // If the byte order cannot be found, no driver is created, yet the module still initialises
    // and s->driver stays null.
    if (LiByteOrderEnquire(LtTypeDouble, &count, &s->order) == 0)
        s->driver = LiDriverCreate(LiEntryDriverEpx);
    return 0;
}

LtStatus Terminate()
{
    // The driver goes before the state its callbacks use. It is looked up by name, and nothing is
    // destroyed if it is no longer found.
    if (_LtDriver *driver = LiDriverFindFromName("lidrvepx"))
        LiDriverDestroy(driver);
    delete g_state;
    g_state = nullptr;
    return 0;
}

} // namespace

// Null before Initialise and after Terminate, so the channel functions test it.
RlEpxState *RlEpxStateGet()
{
    return g_state;
}

void RlEpxReset(RlEpxState *s)
{
    // An empty record also clears made, so the next page sets up its arrays afresh. The file and
    // the sample width are kept.
    for (RlEpxStrips &strips : s->strips)
        strips = {};
    s->pageFlags = 0;
    // Zero means that there is no earlier page to link from.
    s->nextPageAt = 0;
}

LtStatus LiEntryDriverEpx(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, RL_EPX_MODULE},
        .initialise = Initialise,
        .name = "lidrvepx",
        .terminate = Terminate,
        .text = kRlKitBuildText,
        .callBacks = RlDriverCallBacks<CallBackOf>,
        .version = {LtTypeNat32, kVersion},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, kBuildTime},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
