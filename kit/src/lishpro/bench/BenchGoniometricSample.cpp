// One light sample of the goniometric light (its distribution read from a
// photometric file of 37 x 73 angles) beside one of the standard "point"
// light, over the real shader database and shading module: the same
// points, the same illumination call. The ratio is the cost of the
// distribution's look-up and orientation on top of a plain point light.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../../lishslte/bench/BenchConstructorsEntry.h"
#include "limemman.h"
#include "lishader.h"
#include "lishpro.h"
#include "lishslte.h"
#include "liview.h"
#include "si_entry.h"
#include "pr_gonlt.h"
#include "sh_light.h"
#include "si_light.h"
#include "st_light.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{

// Runs the same sampling loop over two lights that share a position, so the difference in time
// comes from the kind of light. main writes a photometric file into a fresh temporary folder,
// passes its name to the goniometric light, readies both lights and then fills the shared points.
// The two benchmark bodies merely choose which global light goes to Sample. The file must exist
// before the goniometric light is reset and prerendered, and the folder is removed after the
// lights are gone.
constexpr int kPoints = 4096;
constexpr double kPi = 3.14159265358979323846;
std::vector<double> g_points;
LtShader g_goniometric = nullptr, g_point = nullptr;

LtStatus Construct()
{
    // A bitwise OR of statuses: one nonzero status makes the whole nonzero.
    return rls_shader_arguments_dictionary() | rls_point_light() | rls_goniometric_light();
}

// An LM-63 file of 73 planes by 37 cones of a smooth distribution.
std::string WriteFile(const std::string &folder)
{
    // Returns the full path, or an empty string if the file cannot be opened for writing.
    const std::string name = folder + "/bench.ies";
    FILE *f = std::fopen(name.c_str(), "w");
    if (!f)
        return "";
    // The 37 and 73 in this header are the counts of vertical and horizontal angles, and must
    // agree with the loop bounds below or the numbers that follow would be read out of place.
    std::fprintf(f, "IESNA:LM-63-1995\nTILT=NONE\n1 1000 1 37 73 1 2 0.1 0.1 0.1\n1 1 40\n");
    // Steps of 5 degrees: the last cone is 36 * 5 = 180, and the last plane below is 72 * 5 = 360.
    for (int i = 0; i < 37; ++i)
        std::fprintf(f, "%d ", i * 5);
    std::fprintf(f, "\n");
    for (int j = 0; j < 73; ++j)
        std::fprintf(f, "%d ", j * 5);
    std::fprintf(f, "\n");
    // Values go plane by plane, with all cones of one plane together. The cosine takes half the
    // cone angle, so its term falls from 1000 at cone 0 to 0 at cone 180. The sine term is the
    // same at planes 0 and 360, so the distribution closes without a step; plane 90 (j = 18) at
    // cone 0 gives 1000 + 100 = 1100.
    for (int j = 0; j < 73; ++j) {
        for (int i = 0; i < 37; ++i)
            std::fprintf(f, "%.6f ",
                         1000 * std::cos(i * 2.5 * kPi / 180) + 100 * std::sin(j * 5 * kPi / 180));
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    return name;
}

void Sample(benchmark::State &state, LtShader s)
{
    // The normal points along +z, towards the lights, which stand 5 above the plane of the points.
    const double N[3] = {0, 0, 1};
    for (auto _ : state) {
        int lit = 0;
        for (int k = 0; k < kPoints; ++k) {
            LtLightSample samples = nullptr;
            LiLightIlluminatePoint(s, 0, nullptr, nullptr, &g_points[3 * k], N, 0, 1, 0, &samples);
            lit += samples != nullptr;
        }
        benchmark::DoNotOptimize(lit);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_GoniometricSample(benchmark::State &state)
{
    Sample(state, g_goniometric);
}

void BM_PointSample(benchmark::State &state)
{
    Sample(state, g_point);
}

LtShader Light(const char *name)
{
    LtShader s = LiShaderCreate(kRlStLightClass, name);
    if (!s || !RlStLightAttach(s))
        return nullptr;
    // The value-initialised data leaves x and y at zero, so both lights stand at (0, 0, 5).
    const LtData location = [] {
        LtData d{};
        d.type = LtTypePoint;
        d.value.v[2] = 5;
        return d;
    }();
    LiShaderSetArg(s, "location", &location);
    return s;
}

} // namespace

BENCHMARK(BM_GoniometricSample);
BENCHMARK(BM_PointSample);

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
    // mkdtemp overwrites the trailing X characters in place, so from there on the string holds the
    // real folder name.
    std::string folder = (std::filesystem::temp_directory_path() / "tk-bench-gonio-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    g_goniometric = Light("goniometric");
    g_point = Light("point");
    const std::string file = WriteFile(folder);
    LtData name{};
    name.type = LtTypeString;
    // The argument points into the string file, which stays alive in main until after both lights
    // are destroyed.
    name.value.str = const_cast<char *>(file.c_str());
    // Null lights are tested first, so the later calls never receive one. The file name has to be
    // set before the reset.
    if (!g_goniometric || !g_point || LiShaderSetArg(g_goniometric, "file name", &name) != 0 ||
        LiShaderReset(g_goniometric) != 0 || LiShaderReset(g_point) != 0 ||
        LiShaderPrerender(g_goniometric) != 0) {
        std::fprintf(stderr, "the lights could not be set up\n");
        return 1;
    }
    LiLightGenericLightInitialise(LiLightAliasGetLight(g_goniometric));
    LiLightGenericLightInitialise(LiLightAliasGetLight(g_point));
    std::mt19937_64 random(76);
    std::uniform_real_distribution<double> any(-20, 20);
    // Points fall in a 40 by 40 square on z = 0; one near a corner is about 28.7 from the lights,
    // the square root of 400 + 400 + 25.
    for (int k = 0; k < kPoints; ++k)
        g_points.insert(g_points.end(), {any(random), any(random), 0.0});
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_GoniometricSample", "BM_PointSample"}});
    benchmark::Shutdown();
    // Pairs with the prerender above, which the point light did not have.
    LiShaderPostrender(g_goniometric);
    RlStLightDetach(g_goniometric);
    RlStLightDetach(g_point);
    LiShaderDestroy(g_goniometric);
    LiShaderDestroy(g_point);
    LiSystemTerminate();
    std::filesystem::remove_all(folder);
    return 0;
}
