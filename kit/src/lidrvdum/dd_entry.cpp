// The dummy driver's module entry: its answers, the two controls it knows
// (a file it keeps nothing of, and its suffix), and the callbacks it hands
// the driver framework. Initialise makes the one driver "lidrvdum"; the
// driver module destroys it when it shuts down.
#include "lidrvdum.h"

#include "dr_drivr.h"
#include "ss_entry.h"

namespace
{

constexpr LtStatus kUnknownControl = 18;
constexpr LtNat32 kVersion = 0x07041319;
// Seconds since 1970 the entry reports as its build time (query 15).
constexpr LtNat32 kBuildTime = 0x4017D789;

LtStatus ControlSet(LtNat32 code, const LtData *)
{
    return code == RL_DUM_CONTROL_FILE ? 0 : kUnknownControl;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    switch (code) {
    case RL_DUM_CONTROL_FILE_SUFFIX:
        if (value)
            *value = RlDataText("DUM");
        return 0;
    case RL_DUM_CONTROL_FILE:
        return 0;
    default:
        return kUnknownControl;
    }
}

LtStatus Nothing()
{
    return 0;
}

LtStatus NoInput(LtImage)
{
    return RL_DUM_NO_INPUT;
}

LtFunc CallBackOf(LtNat32 code)
{
    switch (code) {
    case kRlDrvDisplayBegin:
    case kRlDrvDisplayEnd:
    case kRlDrvImageBegin:
    case kRlDrvImageEnd:
    case kRlDrvClear:
    case kRlDrvColourRGBNat8:
    case kRlDrvBGColourRGBNat8:
    case kRlDrvScanRGBNat8:
    case kRlDrvLine2:
    case kRlDrvEdgeFlag:
    case kRlDrvImageType:
        // Extra arguments are ignored: the callback does nothing with them.
        return RlDriverFunc(Nothing);
    case kRlDrvInputData:
    case kRlDrvInputTest:
        return RlDriverFunc(NoInput);
    default:
        return nullptr;
    }
}

LtStatus Initialise()
{
    // The driver's creation status is not the module's: a kit without the
    // driver module still initialises this one.
    LiDriverCreate(LiEntryDriverDummy);
    return 0;
}

LtStatus Terminate()
{
    return 0;
}

} // namespace

LtStatus LiEntryDriverDummy(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, RL_DUM_MODULE},
        .initialise = Initialise,
        .name = "lidrvdum",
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
