// The shadowed patch-to-point transfer as the scene grows: a ceiling patch
// shoots to 1,024 floor points through a layer of occluding triangles that
// the ray tracer holds, at three doubling sizes (8,192, 16,200 and 32,768
// triangles). The layer faces the floor, so the shadow segments cross it
// from its front: the ray tracer meets and refuses every triangle on their
// way and no segment stops early, its worst case. Beside
// it, in the same run, the same transfers without shadows; the ratio is
// what the shadow segments cost, and its growth what the ray tracer's
// search adds as the occluders double.
#include "BenchRatio.h"
#include "RadiosityGrid.h"
#include "ge_model.h"
#include "lishaddb.h"
#include "lishader.h"
#include "limultit.h"
#include "liradios.h"
#include "lishslte.h"
#include "liview.h"
#include "rc_api.h"
#include "rp_shadow.h"
#include "rp_state.h"
#include "si_light.h"

#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : {64, 90, 128})
        pairs.push_back({"BM_ShadowedTransfer/" + std::to_string(n) + "/real_time",
                         "BM_UnshadowedTransfer/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

bool StartKit()
{
    static bool started = [] {
        LiSystemInitialise();
        for (LtEntryFunc e : {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine, LiEntryGeometry,
                              LiEntryView, LiEntryShader, LiEntrySuperLiteShaders, LiEntryMultiThread,
                              LiEntryRayTraceCore, LiEntryRayTraceShadows, LiEntryRadiosity})
            LiInstallModule(e);
        if (LiSystemStart() != 0)
            return false;
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        return LiControlSet(0x880004, &on) == 0;
    }();
    return started;
}

// The occluders: k x k squares at z = 0.5, two triangles each, facing
// down; made the ray tracer's scene.
struct Occluders
{
    int k = 0;
    LtReference *list = nullptr;
};

Occluders &OccludersOf(int k)
{
    static Occluders o;
    if (o.k == k)
        return o;
    LiRayTraceTerminate();
    LiLightShadingTerminate();
    LiPrimitiveListSet(nullptr);
    LiExecute(0x60006);
    RlRadiosityEntity *grid = Grid(k, 0.5, false);
    o.list = LiPrimitiveReferenceAppend(nullptr, LiPrimitiveReferenceCreate(grid->mesh));
    LiPrimitiveListSet(o.list);
    LtNat32 flags = 0;
    LiLightShadingInitialise(7, &flags);
    o.k = k;
    return o;
}

const RlRadiosityPatchSource &Ceiling()
{
    static RlRadiosityPatchSource source = [] {
        RlRadiosityPatchSource s{};
        const double v[3][3] = {{0, 0, 1}, {1, 1, 1}, {1, 0, 1}};
        std::memcpy(s.shape.v, v, sizeof v);
        s.shape.plane = {{0, 0, -1}, 1};
        s.shape.area = 0.5;
        s.colour[0] = s.colour[1] = s.colour[2] = 1;
        return s;
    }();
    return source;
}

std::vector<std::array<double, 3>> Points()
{
    std::vector<std::array<double, 3>> points;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            points.push_back({(x + 0.37) / 32, (y + 0.61) / 32, 0});
    return points;
}

void Transfer(benchmark::State &state, bool shadows)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    OccludersOf(static_cast<int>(state.range(0)));
    const std::vector<std::array<double, 3>> points = Points();
    const RlRadiosityTransferCriteria simple{0, 7, 1, 1};
    const RlRadiosityShadowing opaque{false, 0};
    const RlRadiosityPlane floor{{0, 0, 1}, 0};
    double lit = 0;
    for (auto _ : state) {
        double sum = 0;
        for (const auto &p : points) {
            double colour[3] = {0, 0, 0};
            int one = 0;
            if (shadows)
                RlRadiosityPatchTransferShadowed(Ceiling(), simple, p.data(), floor, opaque, colour, &one);
            else
                RlRadiosityPatchTransfer(Ceiling(), simple, p.data(), floor, colour, &one);
            sum += colour[0];
        }
        lit = sum;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["receivers/s"] =
        benchmark::Counter(double(points.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles"] = double(2 * state.range(0) * state.range(0));
    state.counters["received"] = lit;
}

void BM_ShadowedTransfer(benchmark::State &state)
{
    Transfer(state, true);
}

void BM_UnshadowedTransfer(benchmark::State &state)
{
    Transfer(state, false);
}

} // namespace

BENCHMARK(BM_ShadowedTransfer)->Arg(64)->Arg(90)->Arg(128)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnshadowedTransfer)->Arg(64)->Arg(90)->Arg(128)->UseRealTime()->Unit(benchmark::kMillisecond);
