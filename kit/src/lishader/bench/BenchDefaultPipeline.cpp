// Shading through the "default" pipeline: 10^6 points, each coloured by
// its position and lit by a Lambert reflectance over 8 point lights, on one
// thread and spread over 16 render threads (each on its own copy of the
// shading context), beside a plain C++ loop that computes the same colours
// on the same threads; the ratios of the two are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "BenchLightRing.h"
#include "TestLights.h"
#include "limemman.h"
#include "lishader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{

constexpr int kPoints = 1000000;
constexpr int kLights = 8;
constexpr int kManyThreads = 16;

// Filled once by SetUp and only read afterwards, so the plain loop's threads share it without a
// lock. The same lights light the pipeline's points.
TestPointLight g_lights[kLights];
LtMaterial g_material = nullptr;

// Stands in for an entry that has nothing to do; SetUp gives it as entry 4 of the colour shader.
LtStatus Quiet(void *)
{
    return 0;
}

// Used by both sides, so they compute the same formula. The first point is (3, 0, 0): the second
// channel is 0.5 + 0.5 * cos(0) = 1, the first about 0.57.
void PointColourAt(const double *P, double *colour)
{
    colour[0] = 0.5 + 0.5 * std::sin(P[0]);
    colour[1] = 0.5 + 0.5 * std::cos(P[1]);
    colour[2] = 0.75;
}

// The pipeline's way to the same colour: it reads the position from the globals and writes the
// result to Co.
LtStatus PointColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    PointColourAt(g->P, g->Co);
    return 0;
}

// Depends on p alone, so any split of the range among threads gives the same points. The angle
// grows to nearly 10 radians, about 1.6 turns of a circle of radius 3. The normal's length varies
// between 0.8 and 1.
void PointAt(int p, double *P, double *N)
{
    const double a = p * 1e-5;
    P[0] = std::cos(a) * 3;
    P[1] = std::sin(a) * 3;
    P[2] = 0;
    N[0] = std::sin(a) * 0.6;
    N[1] = 0;
    N[2] = 0.8;
}

// The shading kit's points first..last on the calling thread's globals.
double ShadeThroughPipeline(int first, int last)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return 0;
    // The pointers must lead to the globals' own storage before the loop, because PointAt writes
    // through them.
    g->P = g->storageP;
    g->N = g->storageN;
    double sum = 0;
    for (int p = first; p < last; ++p) {
        PointAt(p, g->P, g->N);
        RlShadePoint(g);
        // The sum makes each result count, and lets main compare the two ways by a single number.
        sum += g->Co[0] + g->Co[1] + g->Co[2];
    }
    return sum;
}

// The same colours as plain code.
double ShadePlainly(int first, int last)
{
    double sum = 0;
    for (int p = first; p < last; ++p) {
        double P[3], N[3], colour[3], light[3] = {0, 0, 0};
        PointAt(p, P, N);
        PointColourAt(P, colour);
        for (const TestPointLight &l : g_lights) {
            double d[3], length = 0;
            for (int i = 0; i < 3; ++i) {
                d[i] = l.position[i] - P[i];
                length += d[i] * d[i];
            }
            length = std::sqrt(length);
            // The cosine between the normal and the direction to the light. A point lying on a
            // light has length 0 and takes 0 instead of dividing by it. Lights behind the surface
            // add nothing, and distance does not weaken a light.
            double cosine = 0;
            for (int i = 0; i < 3; ++i)
                cosine += N[i] * (length > 0 ? d[i] / length : 0);
            if (cosine > 0)
                for (int i = 0; i < 3; ++i)
                    light[i] += l.colour[i] * cosine;
        }
        for (int i = 0; i < 3; ++i)
            sum += colour[i] * light[i];
    }
    return sum;
}

void BM_DefaultPipeline(benchmark::State &state)
{
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        if (threads == 1) {
            sum = ShadeThroughPipeline(0, kPoints);
        } else {
            // Opening and closing the threaded stretch, and each thread's context copy, fall
            // within the timed loop, so the many-thread figure includes them.
            LiThreadBegin();
            sum = BenchOnThreads(threads, kPoints, [](int first, int last) {
                double s = 0;
                // A thread whose copy fails adds 0 to the sum.
                if (LiContextCopy() == 0) {
                    LtNat32 flags = 0;
                    LiLightShadingThreadBegin(&flags);
                    s = ShadeThroughPipeline(first, last);
                    LiLightShadingThreadEnd();
                }
                LiContextDestroy();
                return s;
            });
            LiThreadEnd();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_PlainLoop(benchmark::State &state)
{
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // One thread calls the function directly and more go through BenchOnThreads, as in the
        // pipeline's benchmark, so the ratio compares like with like.
        double sum = threads == 1 ? ShadePlainly(0, kPoints) : BenchOnThreads(threads, kPoints, ShadePlainly);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The steps build on each other: the colour shader must exist before the material names it, and
// the material before its stages are loaded. The first failure ends the set-up with false.
bool SetUp()
{
    if (TestLightsConstruct() != 0)
        return false;
    const LtFunc quiet = reinterpret_cast<LtFunc>(Quiet);
    if (FakeShaderConstruct({.shaderClass = kRlColourClass,
                             .name = "point colour",
                             .entries = {{2, reinterpret_cast<LtFunc>(PointColour)}, {4, quiet}}}) != 0)
        return false;
    if (!BenchLightRingAndMaterial(g_lights, kLights, "point colour", "lambert", &g_material))
        return false;
    return RlMaterialStagesLoad(g_material, nullptr) == 0;
}

} // namespace

// The argument, the three iterations and the real time all become part of the benchmark's name,
// which main spells out for the ratios; a change here has to be made there too. Real time is used
// because the main thread's processor time would leave out work done on the other threads.
BENCHMARK(BM_DefaultPipeline)
    ->Arg(1)
    ->Arg(kManyThreads)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)
    ->Arg(1)
    ->Arg(kManyThreads)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    if (!SetUp()) {
        std::fprintf(stderr, "the shading kit could not be set up\n");
        return 1;
    }
    // Both ways must agree before they are timed.
    const double pipeline = ShadeThroughPipeline(0, 1000), plain = ShadePlainly(0, 1000);
    // The allowed difference is relative, one part in 10^9 of the plain sum, which leaves room for
    // rounding but not for a different formula.
    if (std::fabs(pipeline - plain) > 1e-9 * std::fabs(plain)) {
        std::fprintf(stderr, "the pipeline gives %.17g, the plain loop %.17g\n", pipeline, plain);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each pair names the pipeline first and the plain loop second. The 16 is written out here, so
    // it must follow kManyThreads.
    reporter.PrintRatios(
        {{"BM_DefaultPipeline/1/iterations:3/real_time", "BM_PlainLoop/1/iterations:3/real_time"},
         {"BM_DefaultPipeline/16/iterations:3/real_time", "BM_PlainLoop/16/iterations:3/real_time"}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
