// The photometry module's table for the kit's interpreter, in the kit's
// stub convention (ss_vmstb.h). Colours are three reals in the program's
// arena; colour handles and tone maps are handle keys of the program's
// table, freed when the program leaves them behind. The tone map's
// argument calls exchange typed values that may hold host pointers, and
// its initialise renders with the kit's state or reads a host buffer, so
// those names, like the module entry, answer 0x20000012 and call nothing.
#include "liphoto.h"
#include "ss_vmstb.h"

namespace
{

using namespace rlvm;
using Rgb = P<double, 3>;
using ConstRgb = P<const double, 3>;
using OptionalRgb = P<const double, 3, true>;
using OptionalOut = P<double, 3, true>;
using Handle = RKey<double, LiPhotoFreeColourHandle>;
using ToneKey = RKey<RlToneMap, LiToneMapDestroy>;

// The withdrawn goniometric calls read none of their arguments: a program
// passes words, and only the outputs they clear come from its arena.
double GonioIntensity(LtNat32, LtNat32)
{
    return LiPhotoGetGonioIntensity(nullptr, nullptr);
}
LtStatus GonioRadIntensity(LtNat32, LtNat32, double *colour)
{
    return LiPhotoGetGonioRadIntensity(nullptr, nullptr, colour);
}
double GonioTemperature(LtNat32)
{
    return LiPhotoGetGonioTemperature(nullptr);
}
LtStatus GonioDirection(LtNat32, double *direction)
{
    return LiPhotoGetGonioDirection(nullptr, direction);
}
LtStatus GonioEquator(LtNat32, double *equator)
{
    return LiPhotoGetGonioEquator(nullptr, equator);
}
LtStatus SetGonioTemperature(LtNat32, double temperature)
{
    return LiPhotoSetGonioTemperature(nullptr, temperature);
}
LtStatus SetGonioDirection(LtNat32, LtNat32)
{
    return LiPhotoSetGonioDirection(nullptr, nullptr);
}
LtStatus SetGonioEquator(LtNat32, LtNat32)
{
    return LiPhotoSetGonioEquator(nullptr, nullptr);
}

// The first name is the table's probe.
constexpr RlVmTableRow kStubs[] = {
    {"LiEntryPhotometry", nullptr},
    {"LiPhotoColourHandle", RL_VM_STUB(LiPhotoColourHandle, Handle, R, OptionalRgb)},
    {"LiPhotoConvertToPhoto", RL_VM_STUB(LiPhotoConvertToPhoto, RReal, ConstRgb)},
    {"LiPhotoConvertToRadio", RL_VM_STUB(LiPhotoConvertToRadio, RWord, R, OptionalRgb, Rgb)},
    {"LiPhotoFreeColourHandle", RL_VM_STUB(LiPhotoFreeColourHandle, RWord, KDrop<double>)},
    {"LiPhotoGetGonioDirection", RL_VM_STUB(GonioDirection, RWord, W<LtNat32>, OptionalOut)},
    {"LiPhotoGetGonioEquator", RL_VM_STUB(GonioEquator, RWord, W<LtNat32>, OptionalOut)},
    {"LiPhotoGetGonioIntensity", RL_VM_STUB(GonioIntensity, RReal, W<LtNat32>, W<LtNat32>)},
    {"LiPhotoGetGonioRadIntensity",
     RL_VM_STUB(GonioRadIntensity, RWord, W<LtNat32>, W<LtNat32>, OptionalOut)},
    {"LiPhotoGetGonioTemperature", RL_VM_STUB(GonioTemperature, RReal, W<LtNat32>)},
    {"LiPhotoSetGonioDirection", RL_VM_STUB(SetGonioDirection, RWord, W<LtNat32>, W<LtNat32>)},
    {"LiPhotoSetGonioEquator", RL_VM_STUB(SetGonioEquator, RWord, W<LtNat32>, W<LtNat32>)},
    {"LiPhotoSetGonioTemperature", RL_VM_STUB(SetGonioTemperature, RWord, W<LtNat32>, R)},
    {"LiToneMapApply", RL_VM_STUB(LiToneMapApply, RWord, K<RlToneMap>, ConstRgb, Rgb)},
    {"LiToneMapCopy", RL_VM_STUB(LiToneMapCopy, ToneKey, K<RlToneMap>)},
    {"LiToneMapCreate", RL_VM_STUB(LiToneMapCreate, ToneKey, S)},
    {"LiToneMapDestroy", RL_VM_STUB(LiToneMapDestroy, RWord, KDrop<RlToneMap>)},
    {"LiToneMapGetArg", nullptr},
    {"LiToneMapInitialise", nullptr},
    {"LiToneMapSetArg", nullptr},
};

} // namespace

// Registers the table unless there is no interpreter or it already knows
// "LiEntryPhotometry"; the statuses of the registrations are ORed.
LtStatus RlPhotoRegisterInterpreter()
{
    return RlVmRegisterTable(kStubs);
}
