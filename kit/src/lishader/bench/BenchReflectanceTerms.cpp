// 10^7 reflectance terms: 5 x 10^6 points each asking for the diffuse and
// the specular term over the samples of 8 point lights, beside a plain C++
// Blinn-Phong loop over the same points and lights; terms per second and
// the ratio are printed. Both ways must agree before they are timed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "BenchLightRing.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "TestLights.h"
#include "limemman.h"
#include "lishader.h"
#include "sh_rayrq.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace
{

constexpr int kPoints = 5000000;
constexpr int kTermsPerPoint = 2;
constexpr int kLights = 8;
constexpr double kExponent = 12;
// How closely the two ways must agree (they sum the same values in the
// same order, through different code).
constexpr double kAgreement = 1e-9;

TestPointLight g_lights[kLights];
LtMaterial g_material = nullptr;

LtStatus Quiet(void *)
{
    return 0;
}

// A point on a wavy patch under the ring of lights, its normal, and the
// direction the eye looks along.
void PointAt(int p, double *P, double *N, double *I)
{
    const double a = p * 1e-6;
    P[0] = 2 * std::cos(7 * a);
    P[1] = 2 * std::sin(5 * a);
    P[2] = 0;
    const double nx = 0.3 * std::sin(11 * a), ny = 0.3 * std::cos(13 * a),
                 l = std::sqrt(nx * nx + ny * ny + 1);
    N[0] = nx / l;
    N[1] = ny / l;
    N[2] = 1 / l;
    const double ix = P[0] - 0.5, iy = P[1] + 0.25, iz = P[2] - 6;
    const double li = std::sqrt(ix * ix + iy * iy + iz * iz);
    I[0] = ix / li;
    I[1] = iy / li;
    I[2] = iz / li;
}

// The kit's terms at points first..last, summed.
double TermsThroughKit(int first, int last)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!c || !g)
        return 0;
    g->P = g->storageP;
    g->N = g->storageN;
    double sum = 0;
    for (int p = first; p < last; ++p) {
        PointAt(p, g->P, g->N, g->unitI);
        RlLightGroupsClearEvaluated(c);
        double diffuse[3] = {0, 0, 0}, specular[3] = {0, 0, 0};
        LiDiffuseTerm(diffuse);
        LiSpecularTerm(specular, kExponent);
        for (int i = 0; i < 3; ++i)
            sum += diffuse[i] + specular[i];
    }
    return sum;
}

// The same diffuse and Blinn-Phong sums as plain code.
double TermsPlainly(int first, int last)
{
    double sum = 0;
    for (int p = first; p < last; ++p) {
        double P[3], N[3], I[3], diffuse[3] = {0, 0, 0}, specular[3] = {0, 0, 0};
        PointAt(p, P, N, I);
        for (const TestPointLight &l : g_lights) {
            double L[3], length = 0;
            for (int i = 0; i < 3; ++i) {
                L[i] = l.position[i] - P[i];
                length += L[i] * L[i];
            }
            length = std::sqrt(length);
            double nl = 0, h[3], nh = 0, lh = 0;
            for (int i = 0; i < 3; ++i) {
                L[i] /= length;
                nl += N[i] * L[i];
                h[i] = L[i] - I[i];
                nh += N[i] * h[i];
                lh += h[i] * h[i];
            }
            const double shade = nl > 0 ? nl : 0;
            const double lobe = nh > 0 ? std::pow(nh / std::sqrt(lh), kExponent) : 0;
            for (int i = 0; i < 3; ++i) {
                diffuse[i] += shade * l.colour[i];
                specular[i] += lobe * l.colour[i];
            }
        }
        for (int i = 0; i < 3; ++i)
            sum += diffuse[i] + specular[i];
    }
    return sum;
}

void BM_KitTerms(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TermsThroughKit(0, kPoints));
    state.SetItemsProcessed(state.iterations() * kPoints * kTermsPerPoint);
}

void BM_PlainBlinnPhong(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TermsPlainly(0, kPoints));
    state.SetItemsProcessed(state.iterations() * kPoints * kTermsPerPoint);
}

bool SetUp()
{
    if (TestLightsConstruct() != 0)
        return false;
    const LtFunc quiet = reinterpret_cast<LtFunc>(Quiet);
    if (FakeShaderConstruct(
            {.shaderClass = kRlColourClass, .name = "terms colour", .entries = {{4, quiet}}}) != 0)
        return false;
    if (!BenchLightRingAndMaterial(g_lights, kLights, "terms colour", "lambert", &g_material))
        return false;
    return LiShadingInitialiseLights() == 0 && RlReflectanceTermCallbackChoose(RlShadingContextGet()) == 0;
}

} // namespace

BENCHMARK(BM_KitTerms)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBlinnPhong)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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
    const double kit = TermsThroughKit(0, 1000), plain = TermsPlainly(0, 1000);
    if (!(std::fabs(kit - plain) <= kAgreement * std::fabs(plain)) || plain == 0) {
        std::fprintf(stderr, "the kit's terms give %.17g, the plain loop %.17g\n", kit, plain);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_KitTerms/iterations:1/real_time", "BM_PlainBlinnPhong/iterations:1/real_time"}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
