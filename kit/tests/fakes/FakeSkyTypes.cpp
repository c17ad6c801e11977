#include "FakeSkyTypes.h"

#include "limemman.h"
#include "ss_entry.h"

LtSkyType LiSkyTypeCreate()
{
    return new _LtSkyType;
}

LtStatus LiSkyTypeDestroy(LtSkyType sky)
{
    delete sky;
    return 0;
}

LtSkyType RlSkyTypeCopy(LtSkyType sky)
{
    return sky ? new _LtSkyType(*sky) : nullptr;
}

LtStatus LiSkyTypeGetArg(LtSkyType sky, LtNat32 argument, LtData *value)
{
    if (!sky || !value || argument < 1 || argument > 4)
        return 0x20000012;
    *value = {};
    value->type = 3;
    value->value.d = sky->arguments[argument];
    return 0;
}

LtStatus LiSkyTypeSetArg(LtSkyType sky, LtNat32 argument, const LtData *value)
{
    if (!sky || !value || argument < 1 || argument > 4)
        return 0x20000012;
    sky->arguments[argument] = value->value.d;
    sky->setOrder.push_back(argument);
    return 0;
}

int &FakeEmissionSetsLive()
{
    static int live = 0;
    return live;
}

namespace
{

void *CreateSet(LtNat32 thetaCount, double *thetas, LtNat32 phiCount, double *phis, double *values,
                LtNat32 extras)
{
    auto *set = new FakeEmissionSet;
    set->thetas.assign(thetas, thetas + (thetas ? thetaCount : 0));
    set->phis.assign(phis, phis + (phis ? phiCount : 0));
    const size_t n = size_t(thetaCount) * phiCount;
    set->values.assign(values, values + (values ? n : 0));
    set->extras = extras;
    // The hook copies the arrays; the caller keeps and frees its own.
    ++FakeEmissionSetsLive();
    return set;
}

LtStatus GetSet(void *handle, LtNat32 *thetaCount, const double **thetas, LtNat32 *phiCount,
                const double **phis, const double **values, LtNat32 *extras)
{
    auto *set = static_cast<FakeEmissionSet *>(handle);
    if (!set)
        return 2;
    *thetaCount = static_cast<LtNat32>(set->thetas.size());
    *thetas = set->thetas.data();
    *phiCount = static_cast<LtNat32>(set->phis.size());
    *phis = set->phis.data();
    *values = set->values.data();
    *extras = set->extras;
    return 0;
}

void *CopySet(void *handle)
{
    if (!handle)
        return nullptr;
    ++FakeEmissionSetsLive();
    return new FakeEmissionSet(*static_cast<FakeEmissionSet *>(handle));
}

void DestroySet(void *handle)
{
    if (handle) {
        delete static_cast<FakeEmissionSet *>(handle);
        --FakeEmissionSetsLive();
    }
}

LtStatus ProShaderCallBacks(int set, LtNat32 slot, LtFunc *value)
{
    if (!value || set)
        return 2;
    switch (slot) {
    case 0x4C000B:
        *value = reinterpret_cast<LtFunc>(CreateSet);
        return 0;
    case 0x4C0012:
        *value = reinterpret_cast<LtFunc>(GetSet);
        return 0;
    case 0x4C0011:
        *value = reinterpret_cast<LtFunc>(CopySet);
        return 0;
    case 0x4C000C:
        *value = reinterpret_cast<LtFunc>(DestroySet);
        return 0;
    default:
        return 2;
    }
}

LtStatus Ready()
{
    return 0;
}

} // namespace

LtStatus FakeProShaderEntry(LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, 76};
    entry.initialise = Ready;
    entry.name = "liprosh";
    entry.callBacks = ProShaderCallBacks;
    return RlModuleEntryAnswer(entry, query, answer);
}
