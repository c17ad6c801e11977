// Interpreter stubs of the colour utilities, in the kit's stub convention
// (ss_vmstb.h): colours are three reals or three bytes in the program's
// arena, packed colours 32-bit words, the temperature a 64-bit real. The
// clips and the colour temperature count as functions without result.
// The module's entry function installs modules, so its stub refuses.
#include "licolour.h"
#include "ss_vmstb.h"

LtStatus RlColourRegisterInterpreter();

namespace
{

using namespace rlvm;
using Rgb = P<double, 3>;
using ConstRgb = P<const double, 3>;

constexpr RlVmTableRow kStubs[] = {
    {"LiColourClip", RL_VM_STUB(LiColourClip, RNone, Rgb)},
    {"LiColourClipNonNegative", RL_VM_STUB(LiColourClipNonNegative, RNone, Rgb)},
    {"LiColourHLSToRGBFloat", RL_VM_STUB(LiColourHLSToRGBFloat, RWord, ConstRgb, Rgb)},
    {"LiColourHSVToRGBFloat", RL_VM_STUB(LiColourHSVToRGBFloat, RWord, ConstRgb, Rgb)},
    {"LiColourRGBEInt32ToRGBFloat", RL_VM_STUB(LiColourRGBEInt32ToRGBFloat, RWord, W<LtNat32>, Rgb)},
    {"LiColourRGBEInt32ToRGBNat8", RL_VM_STUB(LiColourRGBEInt32ToRGBNat8, RWord, W<LtNat32>, P<uint8_t, 3>)},
    {"LiColourRGBFloatToHLS", RL_VM_STUB(LiColourRGBFloatToHLS, RWord, ConstRgb, Rgb)},
    {"LiColourRGBFloatToHSV", RL_VM_STUB(LiColourRGBFloatToHSV, RWord, ConstRgb, Rgb)},
    {"LiColourRGBFloatToRGBEInt32", RL_VM_STUB(LiColourRGBFloatToRGBEInt32, RWord, ConstRgb, P<LtNat32>)},
    {"LiColourRGBNat8ToRGBEInt32",
     RL_VM_STUB(LiColourRGBNat8ToRGBEInt32, RWord, P<const uint8_t, 3>, P<LtNat32>)},
    {"LiColourTemperatureToXYZ", RL_VM_STUB(LiColourTemperatureToXYZ, RNone, R, Rgb)},
    {"LiEntryColourUtilities", nullptr},
};

} // namespace

// Registers the table unless there is no interpreter or it already knows
// "LiColourClip"; the statuses of the registrations are ORed together.
LtStatus RlColourRegisterInterpreter()
{
    return RlVmRegisterTable(kStubs);
}
