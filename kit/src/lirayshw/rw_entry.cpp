// The ray-traced shadows module (module 138, "lirayshw"): its entry, its
// one control (the shadow bias, a real in a block of its own) and the two
// shadow queries it offers as callbacks. The query bodies belong to the
// ray-trace core, whose octree and state they use.
#include "rc_api.h"
#include "rn_frame.h"
#include "ss_vmstb.h"

#include <iterator>
#include <new>
#include <vector>

LI_EXPORT LtStatus RlRenderEntryAnswer(const RlRenderModuleEntry *entry, LtNat32 query, LtData *answer);

namespace
{

constexpr LtNat32 kModule = 138;
constexpr LtNat32 kBiasControl = 0x8A0001;
constexpr double kDefaultBias = 1e-4;
constexpr LtNat32 kBuildTime = 0x4017D82A;

double *g_bias = nullptr;

template <typename T>
LtFunc Fn(T f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtStatus Initialise()
{
    if (g_bias)
        return 0;
    g_bias = new (std::nothrow) double(kDefaultBias);
    return g_bias ? 0 : kRlRayNoMemory;
}

LtStatus Terminate()
{
    delete g_bias;
    g_bias = nullptr;
    return 0;
}

// The shadow queries hand out and take host records, which interpreted
// code must never hold: their names resolve and answer 0x20000012.
const RlVmTableRow kRows[] = {
    {"LiEntryRayTraceShadows", nullptr},
    {"LiRayTraceShadow", nullptr},
    {"LiRayTraceShadowNext", nullptr},
};

LtStatus Update()
{
    static const std::vector<RlVmTableRow> rows = RlVmAllowedTable(kRows, std::size(kRows));
    return RlVmRegisterTable(rows.data(), rows.size());
}

LtStatus Execute(LtNat32)
{
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *out)
{
    if (code != kBiasControl || !out || !g_bias)
        return kRlRayUnknownControl;
    *out = RlDataReal(*g_bias, LtTypeFloat);
    return 0;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (code != kBiasControl || !value || !g_bias)
        return kRlRayUnknownControl;
    *g_bias = value->value.d;
    return 0;
}

LtStatus CallBack(int set, LtNat32 code, LtFunc *value)
{
    if (!value)
        return kRlRayRefused;
    LtFunc f = code == 0x8A0001   ? Fn(LiRayTraceShadow)
               : code == 0x8A0002 ? Fn(LiRayTraceShadowNext)
                                  : nullptr;
    if (set || !f) {
        if (!set)
            *value = nullptr;
        return kRlRayRefused;
    }
    *value = f;
    return 0;
}

const RlRenderModuleEntry kEntry = {kModule,
                                    "lirayshw",
                                    RlRenderVersionCode(7, 41, 25),
                                    RL_RENDER_BANNER("7.41.25"),
                                    kBuildTime,
                                    kRlRenderQueriesAll & ~(1u << 20),
                                    ControlSet,
                                    ControlGet,
                                    Initialise,
                                    Execute,
                                    Terminate,
                                    Update,
                                    CallBack,
                                    nullptr};

} // namespace

double RlRayTraceShadowBias()
{
    return g_bias ? *g_bias : kDefaultBias;
}

LtStatus LiEntryRayTraceShadows(LtNat32 query, LtData *answer)
{
    if (!answer)
        return 0;
    return RlRenderEntryAnswer(&kEntry, query, answer);
    answer->type = 0;
    return 0;
}
