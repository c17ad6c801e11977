// 10^5 rays through an absorbing medium lit by an omni light, integrated
// adaptively, beside composite Simpson integration of the same integrand
// with as many samples per ray as the adaptive integration took; rays per
// second, samples per ray and the ratio are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "FakeShaderConstructors.h"
#include "liview.h"
#include "si_entry.h"
#include "limemman.h"
#include "si_rint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{

// Runs rays through the kit's adaptive light-medium integration, with Illuminate as the light's
// callback, and then through a fixed-step Simpson loop. Illuminate counts its calls, and
// BM_MediumRays turns the count into g_samplesPerRay, which sets the step count of BM_SimpsonRays;
// the adaptive benchmark must therefore run first. Both regenerate the same rays from a fixed
// seed. The callback works through globals and one reused sample record, so this holds for a
// single thread only.
constexpr int kRays = 100000;
constexpr double kExtinction = 0.1, kLength = 10;
const double kLight[3] = {0, 2, 5}, kColour[3] = {1, 0.8, 0.6};

long long g_evaluations = 0;
LtLightSample g_sample = nullptr;

LtStatus Illuminate(LtGenericLight, LtNat32, double, double, const double *point, const double *,
                    LtLightSample *ring)
{
    // One call stands for one sample of the integrand, which is what the samples per ray are
    // counted from.
    ++g_evaluations;
    double d[3], length = 0;
    for (int i = 0; i < 3; ++i) {
        d[i] = kLight[i] - point[i];
        length += d[i] * d[i];
    }
    length = std::sqrt(length);
    for (int i = 0; i < 3; ++i) {
        // The colour is given without falloff or absorption. Integrand likewise applies no
        // distance falloff, only the exponential.
        g_sample->colour[i] = kColour[i];
        g_sample->direction[i] = d[i] / length;
    }
    g_sample->distance[0] = length;
    // The single sample is its own visible entry and the whole answer; the next call overwrites
    // it.
    g_sample->visible = g_sample;
    *ring = g_sample;
    return 0;
}

struct Ray
{
    double origin[3], direction[3];
};

std::vector<Ray> Rays()
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Ray> rays(kRays);
    for (Ray &r : rays) {
        double l = 0;
        for (int i = 0; i < 3; ++i) {
            r.origin[i] = u(random);
            // The shift by 2 keeps the third component between 1 and 3, so rays head towards
            // positive z and the length is never zero.
            r.direction[i] = u(random) + (i == 2 ? 2 : 0);
            l += r.direction[i] * r.direction[i];
        }
        // l was summed before any component changes, so dividing in place uses the same length for
        // all three.
        for (double &v : r.direction)
            v /= std::sqrt(l);
    }
    return rays;
}

LtGenericLight g_record = nullptr;
LtLightMedium g_medium = nullptr;
// Stays 0 until BM_MediumRays has finished; BM_SimpsonRays then falls back to 3 samples.
double g_samplesPerRay = 0;

void BM_MediumRays(benchmark::State &state)
{
    const std::vector<Ray> rays = Rays();
    double sum = 0;
    size_t n = 0;
    // Cleared here so that the average covers only this run's rays.
    g_evaluations = 0;
    for (auto _ : state) {
        const Ray &r = rays[n++ % rays.size()];
        double colour[3] = {0, 0, 0};
        LiLightOmniIlluminateRay(g_record, kLight, r.origin, r.direction, 0, kLength, g_medium, 0.5, 1, 1e-3,
                                 colour);
        sum += colour[0];
    }
    benchmark::DoNotOptimize(sum);
    // For example, 1,500,000 calls over 100,000 rays give 15 samples per ray.
    g_samplesPerRay = static_cast<double>(g_evaluations) / static_cast<double>(n);
    state.counters["samples/ray"] = g_samplesPerRay;
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

// The integrand's light and attenuation at one point, as the light gives it.
double Integrand(const Ray &r, double t, double *colour)
{
    double p[3], length = 0;
    for (int i = 0; i < 3; ++i) {
        p[i] = r.origin[i] + t * r.direction[i] - kLight[i];
        length += p[i] * p[i];
    }
    // Absorption acts over both legs, from the light to the point and from the point back to the
    // ray's origin. With 5 to the light and t = 4 the factor is exp(-0.9), about 0.41.
    const double a = std::exp(-kExtinction * (std::sqrt(length) + t));
    for (int i = 0; i < 3; ++i)
        colour[i] = kColour[i] * a;
    return a;
}

void BM_SimpsonRays(benchmark::State &state)
{
    const std::vector<Ray> rays = Rays();
    // As many samples as the adaptive run took, made odd for Simpson.
    int samples = static_cast<int>(std::lround(g_samplesPerRay > 3 ? g_samplesPerRay : 3));
    if (samples % 2 == 0)
        ++samples;
    const double h = kLength / (samples - 1);
    double sum = 0;
    size_t n = 0;
    for (auto _ : state) {
        const Ray &r = rays[n++ % rays.size()];
        double total[3] = {0, 0, 0}, c[3];
        for (int k = 0; k < samples; ++k) {
            Integrand(r, k * h, c);
            // For 5 samples the weights run 1, 4, 2, 4, 1.
            const double w = (k == 0 || k == samples - 1) ? 1 : (k % 2 ? 4 : 2);
            for (int i = 0; i < 3; ++i)
                total[i] += w * c[i];
        }
        sum += total[0] * h / 3 * 0.1;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["samples/ray"] = samples;
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

} // namespace

// Benchmarks run in the order they are registered, and the second needs the first one's average.
BENCHMARK(BM_MediumRays)->Iterations(kRays);
BENCHMARK(BM_SimpsonRays)->Iterations(kRays);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    // The shading module's start reads the current view: the view module
    // goes first.
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    if (LiSystemStart() != 0)
        return 1;
    // The unary plus turns the lambda into a plain function pointer, which reinterpret_cast can
    // take.
    const LtFunc reset = reinterpret_cast<LtFunc>(+[](LtShader) -> LtStatus { return 0; });
    FakeShaderConstruct({.shaderClass = 0x50008, .name = "bench light", .entries = {{4, reset}}});
    LtShader shader = LiShaderCreate(0x50008, "bench light");
    g_record = LiLightGenericLightCreate(2, 0);
    g_sample = LiLightSampleCreate();
    g_medium = LiLightMediumCreate();
    if (!shader || !g_record || !g_sample || !g_medium || RlGenericLightBind(shader, g_record) != 0)
        return 1;
    // Set after the bind, so that Illuminate is in the slot whatever the bind put there.
    g_record->methods[19] = reinterpret_cast<LtFunc>(Illuminate);
    // The same constant as in Integrand; if they differed, the two benchmarks would integrate
    // different things.
    g_medium->extinction = kExtinction;
    g_medium->castShadows = 0;
    // The ray data is made from the medium once its fields are set.
    if (LiLightGenericRayDataCreate(g_record, g_medium, 0, 0, 0) != 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string rounds = "/iterations:" + std::to_string(kRays);
    reporter.PrintRatios({{"BM_MediumRays" + rounds, "BM_SimpsonRays" + rounds}});
    std::printf("adaptive samples per ray %.1f\n", g_samplesPerRay);
    benchmark::Shutdown();
    // The ray data goes while the light and medium it was made from still exist, and the light
    // goes before the shader bound to it.
    LiLightGenericRayDataDestroy(g_record);
    LiLightMediumDestroy(g_medium);
    LiLightSampleDestroy(g_sample);
    LiLightGenericLightDestroy(g_record);
    LiShaderDestroy(shader);
    LiSystemTerminate();
    return 0;
}
