// The EXR driver's module entry: its answers, the callback table and the
// state that lives from initialise to terminate.
#include "dr_drivr.h"
#include "ex_vars.h"
#include "ss_entry.h"

#include <new>

namespace
{

RlExrState *g_state = nullptr;
_LtDriver *g_driver = nullptr;

constexpr LtNat32 kVersion = 0x07048326;
constexpr LtNat32 kBuildTime = 0x41669AA1;
constexpr LtNat32 kRgbNat8ImageType = 2;
inline constexpr char kBuildText[] = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60";

LtStatus Zero()
{
    return 0;
}

LtStatus NotSupported()
{
    return kRlExrUnsupported;
}

LtStatus ImageType(LtNat32 type)
{
    return type == kRgbNat8ImageType ? 0 : kRlExrOtherType;
}

LtFunc CallBackOf(LtNat32 code)
{
    switch (code) {
    case kRlDrvDisplayBegin:
    case kRlDrvDisplayEnd:
        return RlDriverFunc(Zero);
    case kRlDrvImageBegin:
        return RlDriverFunc(RlExrImageBegin);
    case kRlDrvImageEnd:
        return RlDriverFunc(RlExrImageEnd);
    case kRlDrvClear:
    case kRlDrvColourRGBNat8:
    case kRlDrvBGColourRGBNat8:
    case kRlDrvLine2:
    case kRlDrvEdgeFlag:
        return RlDriverFunc(NotSupported);
    case kRlDrvScanRGBNat8:
        return RlDriverFunc(RlExrScanRGBNat8);
    case kRlDrvScanRGBFloat:
        return RlDriverFunc(RlExrScanRGBFloat);
    case kRlDrvScanRGBAFloat:
        return RlDriverFunc(RlExrScanRGBAFloat);
    case kRlDrvInputData:
        return RlDriverFunc(RlExrRead);
    case kRlDrvInputTest:
        return RlDriverFunc(RlExrProbe);
    case kRlDrvImageType:
        return RlDriverFunc(ImageType);
    default:
        return nullptr;
    }
}

LtStatus Initialise()
{
    g_state = new (std::nothrow) RlExrState;
    if (!g_state)
        return kRlExrBadValue;
    g_driver = LiDriverCreate(LiEntryDriverExr);
    return 0;
}

LtStatus Terminate()
{
    if (g_driver)
        LiDriverDestroy(g_driver);
    g_driver = nullptr;
    delete g_state;
    g_state = nullptr;
    return 0;
}

} // namespace

RlExrState *RlExrStateGet()
{
    return g_state;
}

LtStatus LiEntryDriverExr(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = RlExrControlSet,
        .controlGet = RlExrControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, RL_EXR_MODULE},
        .initialise = Initialise,
        .name = "lidrvexr",
        .terminate = Terminate,
        .text = kBuildText,
        .callBacks = RlDriverCallBacks<CallBackOf>,
        .version = {LtTypeNat32, kVersion},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, kBuildTime},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
