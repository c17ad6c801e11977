// The simple environment light at one shading point beside the same number
// of "distant" lights lit one by one, over the real shader database and
// shading module, for 16, 32 and 64 sample lights: the ratio is what the
// environment's gathering of its children's samples adds to lighting them
// directly.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../../lishslte/bench/BenchConstructorsEntry.h"
#include "limemman.h"
#include "lishader.h"
#include "lishpro.h"
#include "lishslte.h"
#include "liview.h"
#include "pr_envsh.h"
#include "sh_light.h"
#include "si_entry.h"
#include "si_light.h"
#include "st_light.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace
{

// Times one illumination call on an environment light against n calls on n distant lights, over
// the same shading points. main builds all shaders beforehand and keeps them in two maps keyed by
// n, then fills the normals; the benchmark bodies look their lights up by their size argument.
// That argument must therefore be one of the sizes main builds. Both sides count a shading point
// as one item, so their rates compare the cost of lighting a point, not of a single sample.
constexpr int kPoints = 256;
// Flat triples: normal k occupies elements 3 * k to 3 * k + 2.
std::vector<double> g_normals;
std::map<int, LtShader> g_environments;
std::map<int, std::vector<LtShader>> g_distants;

LtStatus Construct()
{
    // The statuses are joined with bitwise OR, so the result is zero only when each of them is
    // zero.
    return rls_shader_arguments_dictionary() | rls_distant_light() | rls_simple_environment_light();
}

int Lit(LtShader s, const double *N)
{
    // The point lit is always the origin; the normal is what varies between calls. ring starts
    // null, so a light that hands back no sample counts as 0.
    const double P[3] = {0, 0, 0};
    LtLightSample ring = nullptr;
    LiLightIlluminatePoint(s, 0, nullptr, nullptr, P, N, 0, 1, 0, &ring);
    return ring != nullptr;
}

void BM_EnvironmentLight(benchmark::State &state)
{
    // operator[] adds a null shader for an unknown key instead of failing, so a new Arg below
    // needs the same size in main's loop.
    LtShader s = g_environments[static_cast<int>(state.range(0))];
    for (auto _ : state) {
        int lit = 0;
        for (int k = 0; k < kPoints; ++k)
            lit += Lit(s, &g_normals[3 * k]);
        benchmark::DoNotOptimize(lit);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_DistantLights(benchmark::State &state)
{
    const std::vector<LtShader> &lights = g_distants[static_cast<int>(state.range(0))];
    for (auto _ : state) {
        int lit = 0;
        for (int k = 0; k < kPoints; ++k)
            for (LtShader s : lights)
                lit += Lit(s, &g_normals[3 * k]);
        benchmark::DoNotOptimize(lit);
    }
    // With 16 lights one iteration makes 256 * 16 = 4096 calls but counts 256 items, in step with
    // the environment light.
    state.SetItemsProcessed(state.iterations() * kPoints);
}

LtShader Attached(const char *name)
{
    // Null stands for a failure of either step, so callers need a single test.
    LtShader s = LiShaderCreate(kRlStLightClass, name);
    return s && RlStLightAttach(s) ? s : nullptr;
}

} // namespace

BENCHMARK(BM_EnvironmentLight)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_DistantLights)->Arg(16)->Arg(32)->Arg(64);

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
    // The fixed seed repeats the same locations and normals from run to run; the lights draw
    // first, so changing the sizes also changes the normals.
    std::mt19937_64 random(76);
    std::uniform_real_distribution<double> any(-1, 1);
    for (int n : {16, 32, 64}) {
        LtShader s = Attached("simple environment");
        const LtData count = RlDataNat32(static_cast<LtNat32>(n), LtTypeNat32);
        // The order matters: the argument is set before the reset and the prerender comes last.
        // The chain stops at the first failure, so a null shader goes no further.
        if (!s || LiShaderSetArg(s, "number of samples", &count) != 0 || LiShaderReset(s) != 0 ||
            LiShaderPrerender(s) != 0) {
            std::fprintf(stderr, "the environment light could not be set up\n");
            return 1;
        }
        LiLightGenericLightInitialise(LiLightAliasGetLight(s));
        g_environments[n] = s;
        for (int k = 0; k < n; ++k) {
            LtShader d = Attached("distant");
            if (!d)
                return 1;
            LtData location{};
            location.type = LtTypePoint;
            for (double &c : location.value.v)
                c = any(random);
            LiShaderSetArg(d, "location", &location);
            LiShaderReset(d);
            LiLightGenericLightInitialise(LiLightAliasGetLight(d));
            g_distants[n].push_back(d);
        }
    }
    for (int k = 0; k < kPoints; ++k) {
        double v[3] = {any(random), any(random), any(random)};
        // The small term keeps the divisions finite if all three draws are zero.
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + 1e-12;
        g_normals.insert(g_normals.end(), {v[0] / l, v[1] / l, v[2] / l});
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_EnvironmentLight/16", "BM_DistantLights/16"},
                          {"BM_EnvironmentLight/32", "BM_DistantLights/32"},
                          {"BM_EnvironmentLight/64", "BM_DistantLights/64"}});
    benchmark::Shutdown();
    // The environment lights alone were prerendered, so they alone get a postrender. Each light is
    // detached before it is destroyed, and the system ends last.
    for (auto &[n, s] : g_environments) {
        LiShaderPostrender(s);
        RlStLightDetach(s);
        LiShaderDestroy(s);
    }
    for (auto &[n, lights] : g_distants)
        for (LtShader d : lights) {
            RlStLightDetach(d);
            LiShaderDestroy(d);
        }
    LiSystemTerminate();
    return 0;
}
