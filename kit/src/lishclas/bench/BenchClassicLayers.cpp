// Per-sample costs of the fog light with 1, 8 and 64 scattering point
// lights beside a plain loop of the same closed-form integral over the
// same lights, and of decals nested 1, 2 and 3 deep beside the "matte"
// reflectance they end in; the ratios are printed. Light terms and traced
// rays are answered at once, so the shaders' own work is what is timed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../../lishslte/bench/BenchConstructorsEntry.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "cl_decal.h"
#include "cl_fglit.h"
#include "limemman.h"
#include "lishader.h"
#include "lishslte.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "st_cnstr.h"
#include "st_light.h"

#include <array>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// Builds three fog scenes and three decal chains once, then times the shaders against cheaper
// baselines on identical samples. SetUp fills the file-wide scenes and shader handles, which the
// benchmark bodies read and do not change. Both fog paths take their rays from Ray, and the decals
// and the matte share Shade, so sample generation costs the same on both sides of a ratio. main
// starts the modules, runs SetUp, checks that the two fog results agree and then hands over to the
// benchmark library.
constexpr int kSamples = 100000;
constexpr double kDensity = 0.05;

// SetUp puts this in the context's reflectanceTerm. It gives 0.25 in three channels whatever the
// arguments, so no light is summed.
LtStatus Term(RlShadingContext *, RlReflectanceClass *, double *out)
{
    out[0] = out[1] = out[2] = 0.25;
    return 0;
}

// The statuses are joined with OR: a constructor that fails leaves the result non-zero while the
// later ones still run.
LtStatus Construct()
{
    LtStatus status = rls_shader_arguments_dictionary();
    for (auto c : {rls_plain_colour, rls_matte_reflectance, rls_plain_coverage_transparency, rls_point_light,
                   rls_decal_reflectance, rls_fog_light_foreground})
        status |= c();
    return status;
}

// lights and places run in step: entry k of both belongs to the same light. One colour serves the
// whole scene, as the lights are given different locations and otherwise the same arguments.
struct FogScene
{
    LtShader fog = nullptr;
    std::vector<LtShader> lights;
    std::vector<std::array<double, 3>> places;
    double colour = 0;
};
FogScene g_fog[3];
const int kLightCounts[3] = {1, 8, 64};
LtShader g_matte = nullptr, g_decals[3] = {};

// Sample p moves the origin along x and turns the direction in the xy plane. Over 100000 samples x
// goes from -10 to nearly -9 and the angle from 0 to nearly 10 radians. The direction keeps unit
// length, being a cosine and a sine of one angle.
void Ray(int p, RlShaderGlobals *g)
{
    g->E[0] = -10 + 1e-5 * p, g->E[1] = 0.5, g->E[2] = 1;
    const double a = 1e-4 * p;
    g->unitI[0] = std::cos(a), g->unitI[1] = std::sin(a), g->unitI[2] = 0;
    g->modI = 30;
}

// The evaluate entry, prototype and data are fetched once, before the loop, so that the loop times
// the call itself. Co is cleared per sample so that nothing carries over from the previous ray.
double FogThroughTheShader(const FogScene &scene, int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(scene.fog)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(scene.fog);
    void *data = RlShaderGetDataFast(scene.fog);
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        Ray(p, g);
        g->Co[0] = g->Co[1] = g->Co[2] = 0;
        evaluate(prototype, g, data);
        sum += g->Co[0];
    }
    return sum;
}

// Sums the integral from 0 to modI over the scene's lights. The test k-- > 0 compares before it
// decrements, which lets an unsigned index walk down to 0: three lights give 2, 1, 0, and an empty
// scene adds nothing.
double FogByHand(const FogScene &scene, int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        Ray(p, g);
        double co = 0;
        for (size_t k = scene.places.size(); k-- > 0;)
            co += RlClFogLightIntegral(g->E, g->unitI, scene.places[k].data(), 0, g->modI, kDensity) *
                  scene.colour;
        sum += co;
    }
    return sum;
}

// Co goes back to 0.5 before each execution because the result is left in the same field; without
// that, one sample's output would be the next one's input.
double Shade(LtShader s, int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        g->s = 1e-5 * p, g->t = 0.5;
        g->P[0] = 1e-5 * p;
        g->Co[0] = g->Co[1] = g->Co[2] = 0.5;
        LiShaderExecute(s);
        sum += g->Co[0];
    }
    return sum;
}

// range(0) is an index into g_fog, not a light count: 2 selects the scene with 64 lights.
void BM_FogLight(benchmark::State &state)
{
    const FogScene &scene = g_fog[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(FogThroughTheShader(scene, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_FogIntegralLoop(benchmark::State &state)
{
    const FogScene &scene = g_fog[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(FogByHand(scene, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// Index n selects the chain with n + 1 decals above the matte.
void BM_Decals(benchmark::State &state)
{
    LtShader s = g_decals[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(Shade(s, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_Matte(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Shade(g_matte, kSamples));
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// Gives null when the instance cannot be created. The reset follows creation at once, so a shader
// that gets arguments afterwards, as the fog light does, has to be reset again.
LtShader Make(LtNat32 shaderClass, const char *name)
{
    LtShader s = LiShaderCreate(shaderClass, name);
    if (s)
        LiShaderReset(s);
    return s;
}

void SetShader(LtShader s, const char *name, LtShader value)
{
    LtData d{};
    d.type = LtTypeShader;
    d.value.ptr = value;
    LiShaderSetArg(s, name, &d);
}

bool SetUp()
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return false;
    c->reflectanceTerm = reinterpret_cast<void *>(Term);
    RlShaderGlobals *g = LiShaderGetGlobals();
    // These globals are pointers, so they are aimed at the block's own storage before N is set
    // here and before Shade writes P.
    g->N = g->storageN, g->P = g->storageP, g->Pw = g->storagePw;
    g->dPds = g->storageDPds, g->dPdt = g->storageDPdt;
    g->N[2] = 1;
    for (int n = 0; n < 3; ++n) {
        FogScene &scene = g_fog[n];
        RlGenericReference *list = nullptr;
        for (int k = 0; k < kLightCounts[n]; ++k) {
            LtShader l = LiShaderCreate(0x50008, "point");
            if (!l || !RlStLightAttach(l))
                return false;
            // Light 0 stands at (-5, 2, 1.5) and light 63 at (13.9, 2.63, 1.5), so no two lights
            // share a place.
            const std::array<double, 3> at{0.3 * k - 5, 2 + 0.01 * k, 1.5};
            LtData place{};
            place.type = LtTypePoint;
            for (int i = 0; i < 3; ++i)
                place.value.v[i] = at[i];
            const LtData on = RlDataNat32(1, LtTypeBoolean);
            LiShaderSetArg(l, "location", &place);
            LiShaderSetArg(l, "scattering", &on);
            LiShaderReset(l);
            LtData colour{};
            // Read from the light after its reset, so that FogByHand multiplies by the light's own
            // value and not by a constant that could drift from it.
            RlShaderUniformGetValue(l, 1, &colour);
            scene.colour = colour.value.v[0];
            scene.lights.push_back(l);
            scene.places.push_back(at);
            RlGenericReference *node = LiGenericReferenceCreate(l);
            list = list ? LiGenericReferenceAppend(list, node) : node;
        }
        // The list is current while the fog light is created, reset and prerendered; no argument
        // of the fog light names its lights. It is cleared again before the next scene.
        LiLightListSet(reinterpret_cast<LtShaderReference *>(list));
        scene.fog = Make(0x50006, "fog light");
        const LtData density = RlDataReal(kDensity, LtTypeFloat);
        if (!scene.fog || LiShaderSetArg(scene.fog, "fog density", &density) != 0 ||
            LiShaderReset(scene.fog) != 0 || LiShaderPrerender(scene.fog) != 0)
            return false;
        LiLightListSet(nullptr);
    }
    g_matte = Make(0x50002, "matte");
    LtShader inner = g_matte;
    // Each round wraps the previous result: decal 0 holds the matte as its decal reflectance,
    // decal 1 holds decal 0, and decal 2 holds decal 1. The base stays the matte throughout, so
    // the depth grows on one side.
    for (int n = 0; n < 3; ++n) {
        LtShader d = LiShaderCreate(0x50002, "decal");
        if (!d)
            return false;
        SetShader(d, "base colour", Make(0x50001, "plain"));
        SetShader(d, "decal colour", Make(0x50001, "plain"));
        SetShader(d, "base reflectance", g_matte);
        SetShader(d, "decal reflectance", inner);
        LtShader selector = LiShaderCreate(0x50003, "plain coverage");
        const LtData half = RlDataReal(0.5, LtTypeFloat);
        LiShaderSetArg(selector, "coverage", &half);
        SetShader(d, "selector", selector);
        LiShaderReset(d);
        g_decals[n] = inner = d;
    }
    return g_matte != nullptr;
}

} // namespace

// The fixed iteration count and the real-time clock become part of a run's name, as in
// BM_FogLight/0/iterations:5/real_time. A change here must be repeated in the names given to
// PrintRatios.
BENCHMARK(BM_FogLight)->DenseRange(0, 2)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FogIntegralLoop)->DenseRange(0, 2)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decals)->DenseRange(0, 2)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matte)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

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
    // The shader and the plain loop must agree before they are timed.
    for (const FogScene &scene : g_fog) {
        // The tolerance is relative because the two paths may round differently: for a sum of 200,
        // a gap of up to 2e-7 passes.
        const double ours = FogThroughTheShader(scene, 1000), peer = FogByHand(scene, 1000);
        if (std::fabs(ours - peer) > 1e-9 * std::fabs(peer)) {
            std::fprintf(stderr, "the fog light gives %.17g, the loop %.17g\n", ours, peer);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each pair names the shader's run first and its baseline second. The three decal depths share
    // the one matte run.
    reporter.PrintRatios(
        {{"BM_FogLight/0/iterations:5/real_time", "BM_FogIntegralLoop/0/iterations:5/real_time"},
         {"BM_FogLight/1/iterations:5/real_time", "BM_FogIntegralLoop/1/iterations:5/real_time"},
         {"BM_FogLight/2/iterations:5/real_time", "BM_FogIntegralLoop/2/iterations:5/real_time"},
         {"BM_Decals/0/iterations:5/real_time", "BM_Matte/iterations:5/real_time"},
         {"BM_Decals/1/iterations:5/real_time", "BM_Matte/iterations:5/real_time"},
         {"BM_Decals/2/iterations:5/real_time", "BM_Matte/iterations:5/real_time"}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
