// 10^6 samples of "wrapped brick" at random (s, t) through its point entry
// and its filtered entry (footprints across many bricks), beside a
// hand-written loop of the point formula; the point entry and the loop
// agree before they are timed, and the ratios are printed. Then a plane
// seen from straight above, 1000 x 1000 pixels of brick and of checker:
// our scan line through the point entries into an 8-bit picture, beside
// POV-Ray rendering the same plane with its own brick and checker, one
// sample a pixel (POV-Ray's figure holds its start and parse, a few
// hundredths of a second).
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../../lishslte/bench/BenchConstructorsEntry.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "lishlite.h"
#include "lishslte.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_utils.h"
#include "st_cnstr.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Main brings up the kit, makes the two shaders, routes the texture range callbacks to Footprint
// and fills the sample vectors before a benchmark may run. The benchmarks take no arguments of
// their own, so they read the shaders, samples, footprint width and scene folder from the file's
// globals. Inputs and results of a shader call travel through the shared shader globals: s and t
// are written, the entry is called, and Co is read back. The loops return a value so that the
// timed work has a visible result.
constexpr int kSamples = 1000000;

LtShader g_brick = nullptr, g_checker = nullptr;
std::string g_folder;
// The plane's picture: its side in pixels and in texture units.
constexpr int kSide = 1000;
constexpr double kExtent = 20;
std::vector<double> g_s, g_t;
// Half the side of the square footprint. It is still zero when main compares the point entry with
// the formula, and the filtered benchmark raises it.
double g_width = 0;

// Builds the range around whatever s and t the sampling loop last stored in the globals, so those
// must be set before the entry is called.
LtStatus Footprint(RlShadingContext *, double *range)
{
    const RlShaderGlobals *g = LiShaderGetGlobals();
    range[0] = g->s - g_width, range[1] = g->s + g_width;
    range[2] = g->t - g_width, range[3] = g->t + g_width;
    return 0;
}

// The entry number is 2 for point and 3 for filtered, mapped to slots 0 and 1 of the evaluation
// pair. The lookups stay outside the loop so that it times the calls alone. The count may not
// exceed the filled length of the sample vectors.
double ThroughTheEntry(int entry, int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(g_brick)[entry - 2]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(g_brick);
    void *data = RlShaderGetDataFast(g_brick);
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        g->s = g_s[i], g->t = g_t[i];
        evaluate(prototype, g, data);
        sum += g->Co[0] + g->Co[1] + g->Co[2];
    }
    return sum;
}

// The point formula with the defaults' values, written out.
double ByHand(int count)
{
    const double Ps = 1.1, Pt = 0.6, lo = 0.025, hi = 0.075, W = 1.0, H = 0.5;
    const double brick[3] = {1.0, 0.58, 0.19}, mortar[3] = {0.58, 0.58, 0.58};
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        double u = std::fmod(g_s[i], Ps);
        // fmod keeps the sign of its dividend, so a negative coordinate needs one period added to
        // land in the repeat.
        if (u < 0)
            u += Ps;
        u *= 1 / Ps;
        // The vertical repeat is two courses, since alternate courses are shifted. For t = 0.9, v
        // becomes 0.9 / 1.2 = 0.75, which is the upper course at height 0.5; there u = 0.3 moves
        // half a brick to 0.8. t = -0.3 wraps to the same 0.9.
        double v = std::fmod(g_t[i], 2 * Pt);
        if (v < 0)
            v += 2 * Pt;
        v *= 0.5 * (1 / Pt);
        if (v < 0.5) {
            v *= 2;
        } else {
            v = (v - 0.5) * 2;
            u = u > 0.5 ? u - 0.5 : u + 0.5;
        }
        // The product is the brick's coverage: a rising and a falling edge in each direction.
        // Along u the edges are 0.025 / 1.1 to 0.075 / 1.1 and 1.025 / 1.1 to 1.075 / 1.1. Zero
        // leaves the mortar colour and one gives the full brick colour.
        const double m =
            LiSmoothStep(lo / Ps, hi / Ps, u) * (1 - LiSmoothStep((lo + W) / Ps, (hi + W) / Ps, u)) *
            LiSmoothStep(lo / Pt, hi / Pt, v) * (1 - LiSmoothStep((lo + H) / Pt, (hi + H) / Pt, v));
        for (int c = 0; c < 3; ++c)
            sum += mortar[c] + m * (brick[c] - mortar[c]);
    }
    return sum;
}

void BM_BrickPointEntry(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheEntry(2, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_BrickFilteredEntry(benchmark::State &state)
{
    // The footprint is then 1.6 by 1.6, wider than one 1.1 spacing and more than two 0.6 courses,
    // so each sample has to average over several bricks.
    g_width = 0.8;
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheEntry(3, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_BrickFormulaLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ByHand(kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// Our scan line of the plane: each pixel centre's (s, t) through the
// shader's point entry, rounded into an 8-bit picture.
double ScanLine(LtShader shader)
{
    // Static, so the three million bytes are allocated on the first call only and later passes
    // overwrite them.
    static std::vector<unsigned char> picture(size_t(kSide) * kSide * 3);
    RlShaderGlobals *g = LiShaderGetGlobals();
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(shader)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(shader);
    void *data = RlShaderGetDataFast(shader);
    const double step = kExtent / kSide;
    for (int y = 0; y < kSide; ++y) {
        // Rows run from the top down. With a step of 0.02 the first centre is t = 9.99 and the
        // last -9.99, while s runs the other way.
        g->t = kExtent / 2 - (y + 0.5) * step;
        for (int x = 0; x < kSide; ++x) {
            g->s = (x + 0.5) * step - kExtent / 2;
            evaluate(prototype, g, data);
            unsigned char *p = &picture[(size_t(y) * kSide + size_t(x)) * 3];
            // The clamp comes before the conversion because a value outside 0 to 255 would not fit
            // the byte; 0.58 is stored as 148.
            for (int c = 0; c < 3; ++c)
                p[c] =
                    static_cast<unsigned char>(std::lround(std::fmin(1.0, std::fmax(0.0, g->Co[c])) * 255));
        }
    }
    return picture[picture.size() / 2];
}

// POV-Ray's render of the plane y = 0 under an orthographic camera from
// above, ambient light only, with the given pigment; false when povray
// failed.
bool PovRayPlane(const char *pigment)
{
    const std::string scene = g_folder + "/plane.pov";
    {
        std::ofstream out(scene);
        out << "global_settings { assumed_gamma 1 ambient_light rgb 1 }\n"
            << "camera { orthographic location <0, 10, 0> look_at <0, 0, 0> right <" << kExtent
            << ", 0, 0> up <0, 0, " << kExtent << "> }\n"
            << "plane { y, 0 pigment { " << pigment << " } finish { ambient 1 diffuse 0 } }\n";
    }
    // Antialiasing, display and pausing are switched off, which leaves one sample a pixel and
    // nothing waiting for a user. A failed cd also makes the command's status nonzero.
    const std::string command = "cd '" + g_folder + "' && HOME='" + g_folder +
                                "' povray +Iplane.pov +Oplane.png +FN8 +W" + std::to_string(kSide) + " +H" +
                                std::to_string(kSide) + " -A -D -P -V +Q9 File_Gamma=1.0 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void BM_BrickPlaneScanLine(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanLine(g_brick));
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_CheckerPlaneScanLine(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanLine(g_checker));
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_PovRayBrickPlane(benchmark::State &state)
{
    // The mortar of 0.1 is the spacing less the brick, 1.1 - 1.0 and 0.6 - 0.5. The pattern's
    // courses stand in the xy plane, so the rotation lays them onto y = 0, and the 0.5 shift in
    // depth keeps the plane out of the mortar between layers.
    for (auto _ : state)
        if (!PovRayPlane("brick rgb 0.58, rgb <1, 0.58, 0.19> brick_size <1.1, 0.6, 100> mortar 0.1 "
                         "translate <0.05, 0.05, 0.5> rotate x * 90")) {
            state.SkipWithError("povray failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_PovRayCheckerPlane(benchmark::State &state)
{
    for (auto _ : state)
        if (!PovRayPlane("checker rgb 1, rgb 0 scale 0.5")) {
            state.SkipWithError("povray failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

LtStatus Construct()
{
    // The bitwise or makes all three calls and is zero only if each returned zero.
    return rls_shader_arguments_dictionary() | rls_wrapped_brick_colour() | rls_wrapped_checker_colour();
}

} // namespace

// Real time is needed for the POV-Ray runs, whose work happens in a child process. The iteration
// count and the real-time setting become part of each benchmark's reported name, so changing them
// here means changing the names given to PrintRatios.
BENCHMARK(BM_BrickPointEntry)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrickFilteredEntry)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrickFormulaLoop)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrickPlaneScanLine)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PovRayBrickPlane)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckerPlaneScanLine)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PovRayCheckerPlane)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(BenchConstructorsEntry<Construct>);
    LiSystemStart();
    RlShadingContext *c = RlShadingContextGet();
    auto *aa = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
    if (!(g_brick = LiShaderCreate(0x50001, "wrapped brick")) || LiShaderReset(g_brick) != 0 || !aa ||
        !(g_checker = LiShaderCreate(0x50001, "wrapped checker")) || LiShaderReset(g_checker) != 0) {
        std::fprintf(stderr, "the shading kit could not be set up\n");
        return 1;
    }
    // All four range slots get the same callback, so the footprint does not depend on which one is
    // asked.
    for (int i = 0; i < 4; ++i)
        aa->stRange[i] = Footprint;
    // The fixed seed gives the same samples on each run, and the range includes negative
    // coordinates to exercise the wrapping.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-50, 50);
    for (int i = 0; i < kSamples; ++i)
        g_s.push_back(any(random)), g_t.push_back(any(random));
    // Both ways must agree before they are timed.
    const double ours = ThroughTheEntry(2, 1000), peer = ByHand(1000);
    if (std::fabs(ours - peer) > 1e-9 * std::fabs(peer)) {
        std::fprintf(stderr, "the entry gives %.17g, the formula %.17g\n", ours, peer);
        return 1;
    }
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // string literal.
    char folder[] = "/tmp/brickbenchXXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "no folder for POV-Ray's scene\n");
        return 1;
    }
    g_folder = folder;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_BrickPointEntry/iterations:3/real_time", "BM_BrickFormulaLoop/iterations:3/real_time"},
         {"BM_BrickFilteredEntry/iterations:3/real_time", "BM_BrickFormulaLoop/iterations:3/real_time"},
         {"BM_BrickPlaneScanLine/iterations:3/real_time", "BM_PovRayBrickPlane/iterations:3/real_time"},
         {"BM_CheckerPlaneScanLine/iterations:3/real_time", "BM_PovRayCheckerPlane/iterations:3/real_time"}});
    benchmark::Shutdown();
    std::system(("rm -rf '" + g_folder + "'").c_str());
    LiShaderDestroy(g_checker);
    LiShaderDestroy(g_brick);
    LiSystemTerminate();
    return 0;
}
