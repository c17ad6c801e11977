// The light scattering foreground over a real spot's beam: a picture of
// 160 x 120 eye rays through the beam of a spot aimed down (cone 40, hard
// edge), as the pictures' test sees it, for 10, 100 and 1000 coarse samples
// at AA levels 0, 2 and 4, in rays per second (items) with the peak RSS; beside
// POV-Ray 3.7 rendering the same spot in isotropic scattering media at the
// same size on one thread, in the same run (its time includes starting it,
// parsing the scene and writing its picture; the scene at 4 x 3 pixels
// shows all but the rendering). Without povray the peer reports an error
// and no ratio.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../../lishslte/bench/BenchConstructorsEntry.h"
#include "limemman.h"
#include "lishader.h"
#include "lishpro.h"
#include "lishslte.h"
#include "liview.h"
#include "pr_lsfg.h"
#include "sh_light.h"
#include "si_entry.h"
#include "si_light.h"
#include "st_cnstr.h"
#include "st_light.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

// Renders a small picture of a spot's beam through the foreground shader, and times the povray
// program on a matching scene. main readies the spot and installs it as the light list, which must
// be in place before a foreground is evaluated. Each BM_SpotBeam case creates its own foreground,
// evaluates it for all pixels through the shared globals and destroys it. The povray side works in
// a temporary folder through a shell command, so its time covers a whole process.
constexpr int kWidth = 160, kHeight = 120;
// The povray scene repeats the eye as literal numbers, so a change to kEye must be made there as
// well; the angle is shared by both.
constexpr double kEye[3] = {0, 3, 12}, kAngle = 50, kWallDistance = 42;
LtShader g_spot = nullptr;
RlGenericReference *g_list = nullptr;

LtStatus Construct()
{
    return rls_shader_arguments_dictionary() | rls_spot_light() | rls_light_scattering_foreground();
}

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this figure in kilobytes. It is the peak of the whole process and does not fall,
    // so a later case also carries the peaks of earlier ones.
    return double(usage.ru_maxrss) / 1024.0;
}

LtStatus Entry(LtShader s, LtNat32 code)
{
    LtData e{};
    // A failed look-up and a null function both yield a nonzero status, so callers need only
    // compare with 0.
    if (LiShaderGetEntry(s, code, &e) != 0 || !e.value.func)
        return 0x40000002;
    return reinterpret_cast<RlStDataFunc>(e.value.func)(RlShaderGetDataFast(s));
}

// The unit direction through the centre of pixel (x, y), the camera looking
// along -z from the eye with y up, kAngle degrees across the width.
void Ray(int x, int y, double *d)
{
    // kAngle * pi / 360 is half the angle in radians: 2 * tan(25 degrees) is about 0.933 across,
    // and 120 / 160 of that, about 0.699, is the height.
    const double width = 2 * std::tan(kAngle * M_PI / 360), height = width * kHeight / kWidth;
    // Adding 0.5 aims at the pixel's centre. The vertical term is turned round so that row 0 is at
    // the top: it starts at 0.5 - 0.5 / 120, about 0.496 of the height.
    const double sx = ((x + 0.5) / kWidth - 0.5) * width, sy = (0.5 - (y + 0.5) / kHeight) * height;
    const double l = std::sqrt(sx * sx + sy * sy + 1);
    d[0] = sx / l, d[1] = sy / l, d[2] = -1 / l;
}

void BM_SpotBeam(benchmark::State &state)
{
    LtShader s = LiShaderCreate(0x50006, "light scattering");
    if (!s) {
        state.SkipWithError("no foreground");
        return;
    }
    const LtData density = RlDataReal(0.05, LtTypeFloat);
    const LtData samples{.type = LtTypeInt32, .value = {.i32 = LtInt32(state.range(0))}};
    const LtData aa{.type = LtTypeInt32, .value = {.i32 = LtInt32(state.range(1))}};
    // The arguments go in before the reset, and entry 11 runs after it. The chain stops at the
    // first failure, and the shader is then destroyed before returning.
    if (LiShaderSetArg(s, "fog density", &density) != 0 || LiShaderSetArg(s, "samples", &samples) != 0 ||
        LiShaderSetArg(s, "AA level", &aa) != 0 || LiShaderReset(s) != 0 || Entry(s, 11) != 0) {
        state.SkipWithError("the foreground could not be readied");
        LiShaderDestroy(s);
        return;
    }
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    RlShaderGlobals *g = LiShaderGetGlobals();
    double lit = 0;
    for (auto _ : state) {
        // Cleared for each picture, so after the loop it holds the sum of the last one alone.
        lit = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The colour is zeroed for each pixel so that nothing from the previous ray is
                // carried into the sum below.
                for (int i = 0; i < 3; ++i)
                    g->Co[i] = 0, g->E[i] = kEye[i];
                Ray(x, y, g->unitI);
                // All rays get the same length, whatever their angle, as unitI is already
                // normalised.
                g->modI = kWallDistance;
                entry(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
                lit += g->Co[0];
            }
        benchmark::DoNotOptimize(lit);
    }
    // Called after the last evaluation and before the shader is destroyed.
    Entry(s, 13);
    LiShaderDestroy(s);
    // Written as a negation so that a NaN sum is reported as well as zero: a beam that scatters
    // nothing would make the timing meaningless.
    if (!(lit > 0))
        state.SkipWithError("the beam scattered nothing");
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["peak_rss_mb"] = PeakRssMb();
}

// POV-Ray on the same spot at the given size, one thread.
void PovRay(benchmark::State &state, int width, int height)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/tk-lsbench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string dir = folder;
    {
        // The enclosing block closes the stream, so the scene is fully written before povray opens
        // it.
        std::ofstream pov(dir + "/spot.pov");
        // The same width as in Ray, with the same ratio for the height, so both pictures cover the
        // same view.
        const double w = 2 * std::tan(kAngle * M_PI / 360);
        // POV-Ray measures radius and falloff from the axis, so 20 matches the full cone angle of
        // 40 set in main, and equal values give the hard edge. The scattering of 0.05 matches the
        // fog density above.
        pov << "global_settings { assumed_gamma 1 }\nbackground { rgb 0 }\n"
            << "camera { perspective location <0, 3, 12> direction <0, 0, -1> right <" << w
            << ", 0, 0> up <0, " << w * kHeight / kWidth << ", 0> }\n"
            << "light_source { <0, 6, 0> color rgb 1 spotlight point_at <0, 0, 0> radius 20 falloff 20 "
               "tightness 0 }\n"
            << "box { <-20, -20, -20>, <20, 20, 20> hollow pigment { rgbf 1 } finish { ambient 0 diffuse 0 }"
               " interior { media { method 3 intervals 40 samples 20 scattering { 1, rgb 0.05 extinction 0 } "
               "} "
               "} }\n";
    }
    // HOME is pointed at the temporary folder, so a user's own settings there do not affect the
    // run; +WT1 keeps it to one thread.
    const std::string command = "cd '" + dir + "' && HOME='" + dir +
                                "' povray +Ispot.pov +Ospot.png +FN8 +W" + std::to_string(width) + " +H" +
                                std::to_string(height) + " -A -D -P -V +WT1 File_Gamma=1.0 > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            // A missing program also lands here, since the shell then returns a nonzero status.
            // The folder is still removed after the loop.
            state.SkipWithError("povray did not run");
            break;
        }
    std::system(("rm -rf '" + dir + "'").c_str());
    state.SetItemsProcessed(state.iterations() * width * height);
}

void BM_PovRaySpotMedia(benchmark::State &state)
{
    PovRay(state, kWidth, kHeight);
}

void BM_PovRaySpotMediaStartOnly(benchmark::State &state)
{
    // 4 x 3 keeps the shape of 160 x 120 with 12 pixels instead of 19200, leaving little but the
    // fixed costs.
    PovRay(state, 4, 3);
}

} // namespace

// Nine cases, samples first and AA level second, so 10 samples at level 2 is named
// BM_SpotBeam/10/2.
BENCHMARK(BM_SpotBeam)->ArgsProduct({{10, 100, 1000}, {0, 2, 4}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PovRaySpotMedia)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PovRaySpotMediaStartOnly)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    g_spot = LiShaderCreate(kRlStLightClass, "spot");
    if (!g_spot || !RlStLightAttach(g_spot)) {
        std::fprintf(stderr, "the light could not be set up\n");
        return 1;
    }
    // Both points start at the origin. The target stays there and the spot is raised to (0, 6, 0),
    // so it shines straight down, as in the povray scene.
    LtData at{}, to{};
    at.type = to.type = LtTypePoint;
    at.value.v[1] = 6;
    const LtData cone = RlDataReal(40, LtTypeFloat), zero = RlDataReal(0, LtTypeFloat),
                 none = RlDataNat32(1, LtTypeEnum), on = RlDataNat32(1, LtTypeBoolean);
    LiShaderSetArg(g_spot, "location", &at);
    LiShaderSetArg(g_spot, "to", &to);
    LiShaderSetArg(g_spot, "cone angle", &cone);
    LiShaderSetArg(g_spot, "cone delta angle", &zero);
    LiShaderSetArg(g_spot, "beam distribution", &zero);
    LiShaderSetArg(g_spot, "fall off", &none);
    LiShaderSetArg(g_spot, "scattering", &on);
    // Comes after all the arguments, and before the generic light is initialised.
    LiShaderReset(g_spot);
    LiLightGenericLightInitialise(LiLightAliasGetLight(g_spot));
    g_list = LiGenericReferenceCreate(g_spot);
    LiLightListSet(reinterpret_cast<LtShaderReference *>(g_list));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Only level 2 is set against povray; levels 0 and 2 and 4 all appear in the ordinary report.
    reporter.PrintRatios({{"BM_SpotBeam/10/2", "BM_PovRaySpotMedia/iterations:3/real_time"},
                          {"BM_SpotBeam/100/2", "BM_PovRaySpotMedia/iterations:3/real_time"},
                          {"BM_SpotBeam/1000/2", "BM_PovRaySpotMedia/iterations:3/real_time"}});
    benchmark::Shutdown();
    // The list is cleared before its reference is destroyed, and the reference goes before the
    // spot it was made from, so nothing is left pointing at a destroyed object.
    LiLightListSet(nullptr);
    LiGenericReferenceDestroy(g_list, nullptr);
    RlStLightDetach(g_spot);
    LiShaderDestroy(g_spot);
    LiSystemTerminate();
    return 0;
}
