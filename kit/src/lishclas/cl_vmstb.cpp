// The classic library's interpreter stubs, in the kit's stub convention
// (ss_vmstb.h). Sky types and time-dates cross as handle keys of the
// running program, never as host addresses; the module entry's answer
// reaches the program with a host pointer's value cleared.
#include "lishclas.h"
#include "ss_vmstb.h"

namespace
{

using namespace rlvm;

// A kit object by handle key, or none for the word 0: the sun functions
// take a missing time-date or sky type as the defaults.
template <typename T>
struct KOrNone
{
    using type = T *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        if (a[i].value.n32 == 0) {
            out = nullptr;
            return true;
        }
        return K<T>::Get(call, a, i, out);
    }
};


LtStatus StubInitialise(LtData *, void *, LtData *result)
{
    if (!result)
        return kRlVmRefused;
    result->type = 0;
    result->value.n32 = LiInitialiseClassicShaders();
    return result->value.n32;
}

LtStatus SkyDestroy(LtSkyType sky)
{
    return LiSkyTypeDestroy(sky);
}

LtStatus SkyGet(LtSkyType sky, LtNat32 code, LtData *value)
{
    return LiSkyTypeGetArg(sky, code, value);
}

LtStatus SkySet(LtSkyType sky, LtNat32 code, LtData *value)
{
    return LiSkyTypeSetArg(sky, code, value);
}

LtStatus Intensity(double altitude, LtTimeDate *time, _LtSkyType *sky, LtNat32 units, double *illuminance,
                   double *colour)
{
    return LiSunIntensity(altitude, time, sky, units, illuminance, colour);
}

LtStatus Position(double latitude, double longitude, LtTimeDate *time, double *altitude, double *azimuth)
{
    return LiSunPosition(latitude, longitude, time, altitude, azimuth);
}

} // namespace

LtStatus RlClassicShadersRegisterStubs(void)
{
    static const RlVmTableRow kRows[] = {
        {"LiEntryClassicShaders", rlvm::EntryStub<LiEntryClassicShaders>},
        {"LiInitialiseClassicShaders", StubInitialise},
        {"LiSkyTypeCreate", RL_VM_STUB(LiSkyTypeCreate, RKey<_LtSkyType, SkyDestroy>)},
        {"LiSkyTypeDestroy", RL_VM_STUB(SkyDestroy, RNone, KDrop<_LtSkyType>)},
        {"LiSkyTypeGetArg", RL_VM_STUB(SkyGet, RWord, K<_LtSkyType>, W<LtNat32>, P<LtData>)},
        {"LiSkyTypeSetArg", RL_VM_STUB(SkySet, RWord, K<_LtSkyType>, W<LtNat32>, P<LtData>)},
        {"LiSkyTypeSetDefault", RL_VM_STUB(LiSkyTypeSetDefault, RWord, K<_LtSkyType>)},
        {"LiSunIntensity", RL_VM_STUB(Intensity, RWord, R, KOrNone<LtTimeDate>, KOrNone<_LtSkyType>,
                                      W<LtNat32>, P<double>, P<double, 3>)},
        {"LiSunPosition", RL_VM_STUB(Position, RWord, R, R, KOrNone<LtTimeDate>, P<double>, P<double>)},
    };
    return RlVmRegisterTable(kRows);
}
