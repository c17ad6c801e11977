// 10^6 evaluations of the "oak" colour through its evaluate entry beside a
// hand-written loop that samples a solid-wood generator set up with oak's
// values directly; both give the same colours, and the ratio of the two
// (the cost the shader adds over the noise itself) is printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../../lishslte/bench/BenchConstructorsEntry.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "cl_wood.h"
#include "limemman.h"
#include "lishader.h"
#include "lishslte.h"
#include "si_pattn.h"
#include "st_cnstr.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace
{

// Times two routes to the same wood colours: the "oak" shader's evaluate entry and a pattern
// generator sampled directly. SetUp creates both and keeps them in file-wide handles. The two
// loops take their points from PointAt and pass them on through the shader globals' P, so they
// differ in the call under test. main compares the sums of a short run before it lets the
// benchmark library time the long ones.
constexpr int kPoints = 1000000;

LtShader g_oak = nullptr;
LiPattern *g_generator = nullptr;

// The points wind round the x axis at radius 0.3. Point 0 is (0.1, 0, 0.3); over a million points
// x climbs to nearly 1.1 while the angle reaches nearly 10 radians, about one and a half turns.
void PointAt(int p, double *P)
{
    P[0] = 0.1 + 1e-6 * p;
    P[1] = 0.3 * std::sin(p * 1e-5);
    P[2] = 0.3 * std::cos(p * 1e-5);
}

// P is aimed at the globals' own storage first, since PointAt writes through it. The sum takes in
// all three channels, so a difference in any of them can show in main's comparison.
double ThroughTheShader(int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->P = g->storageP;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(g_oak)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(g_oak);
    void *data = RlShaderGetDataFast(g_oak);
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        PointAt(p, g->P);
        evaluate(prototype, g, data);
        sum += g->Co[0] + g->Co[1] + g->Co[2];
    }
    return sum;
}

// LiPatternSamplePoint is given no point, so the position has to be in the globals' P before the
// call. The channels are added in the same order as in ThroughTheShader, which keeps the rounding
// of the two sums alike.
double GeneratorByHand(int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->P = g->storageP;
    double sum = 0, colour[3];
    for (int p = 0; p < count; ++p) {
        PointAt(p, g->P);
        LiPatternSamplePoint(g_generator, colour);
        sum += colour[0] + colour[1] + colour[2];
    }
    return sum;
}

void BM_OakThroughItsEvaluate(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheShader(kPoints));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_WoodGeneratorLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GeneratorByHand(kPoints));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

LtStatus Construct()
{
    return rls_shader_arguments_dictionary() | rls_oak_colour();
}

void SetReal(LtNat32 code, double v)
{
    const LtData d = RlDataReal(v, LtTypeFloat);
    LiPatternSetArg(g_generator, code, &d);
}

void SetColour(LtNat32 code, double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r, d.value.v[1] = g, d.value.v[2] = b;
    LiPatternSetArg(g_generator, code, &d);
}

// The oak shader is left at its default arguments, and the generator gets matching values by
// number. If oak's defaults change, these must change with them, or main stops at its comparison.
bool SetUp()
{
    if (!(g_oak = LiShaderCreate(0x50001, "oak")) || LiShaderReset(g_oak) != 0)
        return false;
    if (!(g_generator = LiPatternCreate()))
        return false;
    SetReal(2, 0.03);
    SetColour(5, 0.57, 0.29, 0.12);
    SetColour(6, 0.3, 0.18, 0.06);
    SetReal(8, 0.15);
    SetReal(9, 0.4);
    SetReal(7, 0.4);
    SetReal(10, 0.3);
    SetColour(13, 0, 0, 0);
    SetReal(14, 0.2);
    SetReal(11, 0.3);
    SetReal(12, 0.5);
    // The reset comes after the last argument, so that the generator is made ready with the full
    // set of values.
    return LiPatternReset(g_generator) == 0;
}

} // namespace

// The iteration count ends up in the run's name, so it must match the "iterations:3" passed to
// PrintRatios.
BENCHMARK(BM_OakThroughItsEvaluate)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WoodGeneratorLoop)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(BenchConstructorsEntry<Construct>);
    LiSystemStart();
    if (!SetUp()) {
        std::fprintf(stderr, "the shading kit could not be set up\n");
        return 1;
    }
    // Both ways must agree before they are timed.
    const double ours = ThroughTheShader(1000), peer = GeneratorByHand(1000);
    // The test is for exact equality, with no tolerance: both routes are expected to give the same
    // bits, and a difference in the last digit ends the program with 1.
    if (ours != peer) {
        std::fprintf(stderr, "the shader gives %.17g, the generator %.17g\n", ours, peer);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_OakThroughItsEvaluate/iterations:3/real_time", "BM_WoodGeneratorLoop/iterations:3/real_time"}});
    benchmark::Shutdown();
    // Both handles are released while the system is still running, before LiSystemTerminate.
    LiShaderDestroy(g_oak);
    LiPatternDestroy(g_generator);
    LiSystemTerminate();
    return 0;
}
