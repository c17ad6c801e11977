// One eye ray's march through a point light's beam, over the real shading
// module's point illumination, for 250, 500 and 1000 coarse samples: the
// refined march (AA level 2, threshold 1 %) beside the coarse pass alone,
// whose ratio is what the refinement costs.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../../lishslte/bench/BenchConstructorsEntry.h"
#include "limemman.h"
#include "lishader.h"
#include "lishpro.h"
#include "lishslte.h"
#include "liview.h"
#include "pr_lsmarch.h"
#include "sh_light.h"
#include "si_entry.h"
#include "si_light.h"
#include "st_light.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

// Marches one fixed ray past one point light, with refinement on or off, and reports time and
// evaluations per march. main creates the light and sets its place before the benchmarks run;
// March then describes a ray whose numbers are worked out for that place, so the two must change
// together. The light is a shared global that the benchmarks read and main destroys.
LtShader g_light = nullptr;

LtStatus Construct()
{
    return rls_shader_arguments_dictionary() | rls_point_light();
}

double Depth(const double point[3], void *)
{
    // A tilted plane through the light at (5, 2, 0), where it gives 0. Along y = 0 it grows with
    // x: 2 - 1.2 = 0.8 at x = 1, and 3.2 at x = 9.
    return 2 - point[1] + 0.3 * (point[0] - 5);
}

void March(benchmark::State &state, LtInt32 aa)
{
    RlScatteringMedium m;
    m.samples = static_cast<LtInt32>(state.range(0));
    m.aaLevel = aa;
    m.aaFraction = 0.01;
    m.fogDensity = 0.05;
    // Built once outside the timed loop, so its construction is not counted and one object serves
    // all the marches.
    RlScatteringSegment segment(m);
    // Members not set below stay zero.
    RlScatteringRay ray{};
    ray.D[0] = 1;
    ray.modI = 100;
    ray.tNear = 1;
    ray.tFar = 9;
    // The ray runs along x, and the light is at (5, 2, 0): the nearest approach is at t = 5, at a
    // squared distance of 2 * 2 = 4. These two values must follow the light if main moves it.
    ray.t0 = 5;
    ray.p2 = 4;
    size_t evaluations = 0;
    for (auto _ : state) {
        double out[3];
        segment.March(ray, g_light, Depth, nullptr, out);
        benchmark::DoNotOptimize(out[0]);
        evaluations += segment.Evaluations();
    }
    state.SetItemsProcessed(state.iterations());
    // The count is read after each march and summed, so this is the mean per march, which shows
    // how much of the extra time is extra evaluations.
    state.counters["evaluations"] =
        static_cast<double>(evaluations) / static_cast<double>(state.iterations());
}

void BM_MarchRefined(benchmark::State &state)
{
    March(state, 2);
}

void BM_MarchCoarse(benchmark::State &state)
{
    March(state, 0);
}

} // namespace

BENCHMARK(BM_MarchRefined)->Arg(250)->Arg(500)->Arg(1000);
BENCHMARK(BM_MarchCoarse)->Arg(250)->Arg(500)->Arg(1000);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntryProShaders);
    LiInstallModule(BenchConstructorsEntry<Construct>);
    if (LiSystemStart() != 0)
        return 1;
    g_light = LiShaderCreate(kRlStLightClass, "point");
    if (!g_light || !RlStLightAttach(g_light)) {
        std::fprintf(stderr, "the light could not be set up\n");
        return 1;
    }
    LtData location{};
    location.type = LtTypePoint;
    location.value.v[0] = 5;
    location.value.v[1] = 2;
    const LtData fallOff = RlDataNat32(5, LtTypeEnum);
    LiShaderSetArg(g_light, "location", &location);
    LiShaderSetArg(g_light, "fall off", &fallOff);
    // The reset follows the arguments, and the generic light is initialised after that; the
    // marches rely on all of it being done.
    LiShaderReset(g_light);
    LiLightGenericLightInitialise(LiLightAliasGetLight(g_light));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_MarchRefined/250", "BM_MarchCoarse/250"},
                          {"BM_MarchRefined/500", "BM_MarchCoarse/500"},
                          {"BM_MarchRefined/1000", "BM_MarchCoarse/1000"}});
    benchmark::Shutdown();
    // The light is detached before it is destroyed, and both come before the system ends.
    RlStLightDetach(g_light);
    LiShaderDestroy(g_light);
    LiSystemTerminate();
    return 0;
}
