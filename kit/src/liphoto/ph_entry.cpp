// Entry of the photometry module (module 66): its answers to the system's
// queries, its functions handed out by code, and its initialise,
// terminate and start steps. The module has no controls and no executes.
#include "liphoto.h"
#include "ss_entry.h"

#include <iterator>

namespace
{

// Puts the photometry module behind one entry point: LiEntryPhotometry passes each query, with a
// constant record of values and function pointers, to RlModuleEntryAnswer, which works out the
// answer. The record points at the local functions, so control comes back here when the system
// runs a step or asks for a function by code. The control and execute functions refuse with fixed
// statuses, 258 and 256. The steps pass on to the tone map, colour and interpreter parts and join
// their statuses.
LtStatus ControlSet(LtNat32, const LtData *)
{
    return 258;
}

LtStatus ControlGet(LtNat32, LtData *)
{
    return 258;
}

LtStatus Execute(LtNat32)
{
    return 256;
}

LtStatus Initialise()
{
    // The bitwise or runs both steps even if one fails, and C++ does not fix which runs first, so
    // neither may depend on the other.
    LtStatus status = RlToneMapInitialiseModule() | RlPhotoColourInitialise();
    return status ? 0x40000006 : 0;
}

LtStatus Terminate()
{
    return RlPhotoColourTerminate() | RlToneMapTerminateModule();
}

LtStatus Start()
{
    return RlPhotoRegisterInterpreter();
}

// The module's functions by code, from 0x420400; flag must be 0.
LtStatus FunctionByCode(int flag, LtNat32 code, LtFunc *value)
{
    if (!value)
        return 0x20000012;
    // Position is the code: entry 13, LiPhotoConvertToPhoto, answers 0x42040D. Inserting or moving
    // a row renumbers those after it, so new functions belong at the end.
    static const LtFunc kFunctions[] = {
        reinterpret_cast<LtFunc>(LiToneMapApply),
        reinterpret_cast<LtFunc>(LiToneMapInitialise),
        reinterpret_cast<LtFunc>(LiToneMapSetArg),
        reinterpret_cast<LtFunc>(LiToneMapGetArg),
        reinterpret_cast<LtFunc>(LiToneMapCopy),
        reinterpret_cast<LtFunc>(LiToneMapDestroy),
        reinterpret_cast<LtFunc>(LiToneMapCreate),
        reinterpret_cast<LtFunc>(LiPhotoSetGonioDirection),
        reinterpret_cast<LtFunc>(LiPhotoSetGonioEquator),
        reinterpret_cast<LtFunc>(LiPhotoSetGonioTemperature),
        reinterpret_cast<LtFunc>(LiPhotoGetGonioEquator),
        reinterpret_cast<LtFunc>(LiPhotoGetGonioDirection),
        reinterpret_cast<LtFunc>(LiPhotoGetGonioTemperature),
        reinterpret_cast<LtFunc>(LiPhotoConvertToPhoto),
        reinterpret_cast<LtFunc>(LiPhotoConvertToRadio),
        reinterpret_cast<LtFunc>(LiPhotoFreeColourHandle),
        reinterpret_cast<LtFunc>(LiPhotoColourHandle),
        reinterpret_cast<LtFunc>(LiPhotoGetGonioRadIntensity),
        reinterpret_cast<LtFunc>(LiPhotoGetGonioIntensity),
    };
    if (flag != 0) {
        *value = nullptr;
        return 0x20000012;
    }
    // With 19 entries the last code is 0x420412. The lower bound matters too, as the unsigned
    // subtraction below would wrap.
    if (code < 0x420400 || code >= 0x420400 + std::size(kFunctions)) {
        *value = nullptr;
        return 0x20000012;
    }
    *value = kFunctions[code - 0x420400];
    return 0;
}

} // namespace

LtStatus LiEntryPhotometry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlPhotometryModule},
        .initialise = Initialise,
        .name = "liphoto",
        .execute = Execute,
        .terminate = Terminate,
        .start = Start,
        .text = kRlKitBuildText,
        .callBacks = FunctionByCode,
        .version = {LtTypeNat32, 0x07041319},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4017D7AA},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
