// Entry of the colour utilities module (module 81): its answers to the
// system's queries and its functions handed out by code.
#include "licolour.h"
#include "ss_entry.h"

#include <iterator>

// Registers the module's interpreter stubs (cl_vmstb).
LtStatus RlColourRegisterInterpreter();

namespace
{

// The colour module has no state: its initialise and terminate steps for
// the packing and hue parts do nothing.
LtStatus Initialise()
{
    return 0;
}

LtStatus Terminate()
{
    return 0;
}

LtStatus Start()
{
    return RlColourRegisterInterpreter();
}

// The module's functions by code; flag must be 0.
LtStatus FunctionByCode(int flag, LtNat32 code, LtFunc *value)
{
    if (!value)
        return 0x20000012;
    static const LtFunc kFunctions[] = {
        reinterpret_cast<LtFunc>(LiColourRGBNat8ToRGBEInt32),
        reinterpret_cast<LtFunc>(LiColourRGBEInt32ToRGBNat8),
        reinterpret_cast<LtFunc>(LiColourRGBEInt32ToRGBFloat),
        reinterpret_cast<LtFunc>(LiColourRGBFloatToRGBEInt32),
        reinterpret_cast<LtFunc>(LiColourHSVToRGBFloat),
        reinterpret_cast<LtFunc>(LiColourRGBFloatToHSV),
        reinterpret_cast<LtFunc>(LiColourHLSToRGBFloat),
        reinterpret_cast<LtFunc>(LiColourRGBFloatToHLS),
        reinterpret_cast<LtFunc>(LiColourTemperatureToXYZ),
        reinterpret_cast<LtFunc>(LiColourClipNonNegative),
        reinterpret_cast<LtFunc>(LiColourClip),
    };
    if (flag != 0 || code < 0x510400 || code >= 0x510400 + std::size(kFunctions)) {
        *value = nullptr;
        return 0x20000012;
    }
    *value = kFunctions[code - 0x510400];
    return 0;
}

} // namespace

LtStatus LiEntryColourUtilities(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, 81},
        .initialise = Initialise,
        .name = "licolour",
        .terminate = Terminate,
        .start = Start,
        .text = "KIVO 7.48.39 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = FunctionByCode,
        .version = {LtTypeNat32, 0x07048327},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x41751D03},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
