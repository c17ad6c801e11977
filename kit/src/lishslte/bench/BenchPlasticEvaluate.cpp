// 10^6 evaluations of the "plastic" reflectance through the shading
// state's light terms (ambient, diffuse, specular) under two point lights,
// beside a hand-written Blinn-Phong loop that computes the same colours;
// the ratio of the two is printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "BenchConstructorsEntry.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "TestLights.h"
#include "limemman.h"
#include "lishader.h"
#include "lishslte.h"
#include "si_light.h"
#include "st_cnstr.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace
{

constexpr int kPoints = 1000000;
// Used only by the hand-written loop. SetUp sets no arguments on the shader, so these must equal
// the defaults of "plastic", or the check in main fails.
constexpr double kAmbient = 0.1, kDiffuse = 0.75, kSpecular = 0.5, kExponent = 10;

const TestPointLight g_lights[2] = {{{3, 1, 4}, {0.9, 0.8, 0.7}}, {{-2, 2, 3}, {0.3, 0.4, 0.5}}};
LtShader g_plastic = nullptr;

// Moves P round the unit circle in the plane z = 0, with a running from 0 to almost 10 radians
// over 10^6 points. N is not of unit length: it varies between 0.8 and 1, and BlinnPhong uses it
// as it stands.
void PointAt(int p, double *P, double *N, double *colour)
{
    const double a = p * 1e-5;
    P[0] = std::cos(a);
    P[1] = std::sin(a);
    P[2] = 0;
    N[0] = std::sin(a) * 0.6;
    N[1] = 0;
    N[2] = 0.8;
    colour[0] = 0.5 + 0.5 * std::sin(a);
    colour[1] = 0.5;
    colour[2] = 0.25;
}

double ThroughTheShadingState(int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    RlShadingContext *c = RlShadingContextGet();
    // P and N are pointers in the state; they must point to storage before PointAt writes through
    // them.
    g->P = g->storageP;
    g->N = g->storageN;
    for (int i = 0; i < 3; ++i) {
        // The viewing ray runs along -z, and the ambient light is 0.2 in each component;
        // BlinnPhong has the same two values written into its formula.
        g->unitI[i] = i == 2 ? -1 : 0;
        g->ambient[i] = 0.2;
    }
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(g_plastic)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(g_plastic);
    void *data = RlShaderGetDataFast(g_plastic);
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        // Co is both input and output: PointAt stores the surface colour there and evaluate
        // replaces it with the shaded one, so it has to be refilled for each point.
        PointAt(p, g->P, g->N, g->Co);
        // The point and normal have just changed, so the lights' evaluated marks are cleared to
        // keep results of the previous point from being used again.
        RlLightGroupsClearEvaluated(c);
        evaluate(prototype, g, data);
        sum += g->Co[0] + g->Co[1] + g->Co[2];
    }
    return sum;
}

double BlinnPhong(int count)
{
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        double P[3], N[3], colour[3], d[3] = {}, s[3] = {};
        PointAt(p, P, N, colour);
        for (const TestPointLight &l : g_lights) {
            double L[3], length = 0;
            for (int i = 0; i < 3; ++i) {
                L[i] = l.position[i] - P[i];
                length += L[i] * L[i];
            }
            // The distance serves only to normalise L; the lights have no falloff. Both lie at
            // least 3 above the plane of the points, so it cannot be zero.
            length = std::sqrt(length);
            double nl = 0, H[3] = {}, hl = 0, nh = 0;
            for (int i = 0; i < 3; ++i) {
                L[i] /= length;
                nl += N[i] * L[i];
                // H is L plus the direction to the viewer, (0, 0, 1), the reverse of the ray set
                // in ThroughTheShadingState.
                H[i] = L[i] + (i == 2 ? 1 : 0);
                hl += H[i] * H[i];
            }
            hl = std::sqrt(hl);
            for (int i = 0; i < 3; ++i)
                nh += N[i] * H[i] / hl;
            // Depends on nh alone: a surface turned away from the light still gets a highlight
            // while nh is positive, although its diffuse part is clamped to zero.
            const double lit = nh > 0 ? std::pow(nh, kExponent) : 0;
            for (int i = 0; i < 3; ++i) {
                d[i] += l.colour[i] * (nl > 0 ? nl : 0);
                s[i] += l.colour[i] * lit;
            }
        }
        // The surface colour tints the ambient and diffuse parts but not the highlight. At point 0
        // the first component's ambient part is 0.1 * 0.2 * 0.5 = 0.01.
        for (int i = 0; i < 3; ++i)
            sum += (kAmbient * 0.2 + kDiffuse * d[i]) * colour[i] + s[i] * kSpecular;
    }
    return sum;
}

void BM_PlasticThroughTheShadingState(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheShadingState(kPoints));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_BlinnPhongLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BlinnPhong(kPoints));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

LtStatus Construct()
{
    return rls_shader_arguments_dictionary() | rls_plastic_reflectance();
}

bool SetUp()
{
    if (TestLightsConstruct() != 0 || !(g_plastic = LiShaderCreate(kRlReflectanceClass, "plastic")) ||
        LiShaderReset(g_plastic) != 0)
        return false;
    RlGenericReference *list = nullptr;
    for (const TestPointLight &l : g_lights) {
        LtGenericLight record = nullptr;
        LtShader light = TestPointLightMake(&l, &record);
        if (!light)
            return false;
        // The list starts out null, so the returned head has to be kept each time.
        list = LiGenericReferenceAppend(list, LiGenericReferenceCreate(light));
    }
    // The term callback is chosen only once the light list has been accepted; either failure makes
    // SetUp fail.
    return LiLightListSet(reinterpret_cast<LtShaderReference *>(list)) == 0 &&
           RlReflectanceTermCallbackChoose(RlShadingContextGet()) == 0;
}

} // namespace

// The names with "/iterations:3/real_time" in main follow from these options.
BENCHMARK(BM_PlasticThroughTheShadingState)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlinnPhongLoop)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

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
    const double ours = ThroughTheShadingState(1000), peer = BlinnPhong(1000);
    // Compares the sums over the first 1000 points with a relative bound, since the two ways round
    // differently.
    if (std::fabs(ours - peer) > 1e-9 * std::fabs(peer)) {
        std::fprintf(stderr, "the shading state gives %.17g, the plain loop %.17g\n", ours, peer);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_PlasticThroughTheShadingState/iterations:3/real_time",
                           "BM_BlinnPhongLoop/iterations:3/real_time"}});
    benchmark::Shutdown();
    LiShaderDestroy(g_plastic);
    LiSystemTerminate();
    return 0;
}
