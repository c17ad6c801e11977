// The full stage run over 10^6 surface samples: a plain colour stage and a
// Blinn-Phong reflectance stage (the kit's diffuse and specular terms over
// 8 point lights), on one thread and spread over 16 render threads (each
// on its own copy of the shading context), beside a plain C++ Blinn-Phong
// loop over the same samples on the same threads; the ratios of the two
// are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "FakeShaderConstructors.h"
#include "liview.h"
#include "si_entry.h"
#include "BenchLightRing.h"
#include "TestLights.h"
#include "limemman.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{

// Shades the same samples through the kit's pipeline and through a hand-written loop, and times
// both only after their colour sums agree. SetUp registers the shaders, builds lights and
// material, fills g_samples and loads the material's stages; from then on the worker threads only
// read these shared globals. ShadeThroughStages feeds samples into one thread's shader globals,
// and ShadeOnRenderThreads wraps it in the context copy each worker needs. ShadePlainly must stay
// the same formula as PlainColour followed by BlinnPhong, or main stops before timing.
constexpr int kPoints = 1000000;
constexpr int kLights = 8;
constexpr int kManyThreads = 16;
constexpr double kSpecular = 0.4, kExponent = 24;
constexpr double kColour[3] = {0.8, 0.6, 0.3};

// One sample: position, unit normal and unit direction of the incoming
// (eye) ray.
struct Sample
{
    double P[3], N[3], I[3];
};

TestPointLight g_lights[kLights];
std::vector<Sample> g_samples;
LtMaterial g_material = nullptr;

LtStatus Quiet(void *)
{
    return 0;
}

// Sets Co outright, and BlinnPhong then multiplies it, so the colour stage has to run first.
LtStatus PlainColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    for (int i = 0; i < 3; ++i)
        g->Co[i] = kColour[i];
    return 0;
}

// Co = Cs (diffuse + ks specular), through the kit's light-loop terms.
LtStatus BlinnPhong(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    double diffuse[3], specular[3];
    // The two statuses are joined with OR, so a nonzero answer from either term reaches the
    // caller.
    LtStatus status = LiDiffuseTerm(diffuse);
    status |= LiSpecularTerm(specular, kExponent);
    for (int i = 0; i < 3; ++i)
        g->Co[i] *= diffuse[i] + kSpecular * specular[i];
    return status;
}

void MakeSamples()
{
    g_samples.resize(kPoints);
    for (int p = 0; p < kPoints; ++p) {
        Sample &s = g_samples[p];
        // Over the million points a runs from 0 to 10 radians, about 1.6 turns of a circle of
        // radius 3, while the height stays within -1 to 1. The lights stand on radius 4 at height
        // 3 or more, so no sample meets a light.
        const double a = p * 1e-5, b = p * 3.7e-6;
        s.P[0] = std::cos(a) * 3;
        s.P[1] = std::sin(a) * 3;
        s.P[2] = std::sin(b);
        const double n[3] = {std::sin(a) * 0.6, std::cos(b) * 0.3, 0.8};
        // Neither length can be zero: the normal's third component is fixed at 0.8, and the eye is
        // at least 9 above each point.
        const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // The eye sits at (0, 0, 10), looking at the point.
        double d[3] = {s.P[0], s.P[1], s.P[2] - 10};
        const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i) {
            s.N[i] = n[i] / nl;
            s.I[i] = d[i] / dl;
        }
    }
}

// The kit's samples first..last on the calling thread's globals.
double ShadeThroughStages(int first, int last)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    // A sum of 0 here cannot pass unnoticed at startup, where main compares it with the plain sum.
    if (!g)
        return 0;
    // P and N are pointers, so they are aimed at the record's own storage before the loop writes
    // through them.
    g->P = g->storageP;
    g->N = g->storageN;
    g->material = g_material;
    double sum = 0;
    for (int p = first; p < last; ++p) {
        const Sample &s = g_samples[p];
        for (int i = 0; i < 3; ++i) {
            g->P[i] = s.P[i];
            g->N[i] = s.N[i];
            g->unitI[i] = s.I[i];
        }
        // Position, normal and ray direction must all be in place before this call; Co is read
        // straight after it, before the next sample overwrites it.
        RlPipelineRunFull(g);
        sum += g->Co[0] + g->Co[1] + g->Co[2];
    }
    return sum;
}

// The same Blinn-Phong colours as plain code.
double ShadePlainly(int first, int last)
{
    double sum = 0;
    for (int p = first; p < last; ++p) {
        const Sample &s = g_samples[p];
        double diffuse[3] = {0, 0, 0}, specular[3] = {0, 0, 0};
        for (const TestPointLight &l : g_lights) {
            double L[3], length = 0;
            for (int i = 0; i < 3; ++i) {
                L[i] = l.position[i] - s.P[i];
                length += L[i] * L[i];
            }
            length = std::sqrt(length);
            double cosine = 0, h[3], nh = 0, hl = 0;
            for (int i = 0; i < 3; ++i) {
                // A light exactly at the sample would have length 0; its direction becomes zero
                // instead of a division by zero.
                L[i] = length > 0 ? L[i] / length : 0;
                cosine += s.N[i] * L[i];
                h[i] = L[i] - s.I[i];
                nh += s.N[i] * h[i];
                hl += h[i] * h[i];
            }
            // A positive nh means h is not zero, so the division is defined. The highlight depends
            // on nh alone and not on the sign of cosine.
            const double power = nh > 0 ? std::pow(nh / std::sqrt(hl), kExponent) : 0;
            for (int i = 0; i < 3; ++i) {
                diffuse[i] += (cosine > 0 ? cosine : 0) * l.colour[i];
                specular[i] += power * l.colour[i];
            }
        }
        for (int i = 0; i < 3; ++i)
            sum += kColour[i] * (diffuse[i] + kSpecular * specular[i]);
    }
    return sum;
}

double ShadeOnRenderThreads(int threads)
{
    // LiThreadBegin and LiThreadEnd enclose the whole life of the workers, which BenchOnThreads
    // joins before it returns.
    LiThreadBegin();
    const double sum = BenchOnThreads(threads, kPoints, [](int first, int last) {
        double s = 0;
        // Each worker shades on its own context copy. If the copy fails, its share counts as 0 and
        // the total falls short; the destroy call runs either way. Starting threads and copying
        // contexts are inside the timed region.
        if (LiContextCopy() == 0) {
            LtNat32 flags = 0;
            LiLightShadingThreadBegin(&flags);
            s = ShadeThroughStages(first, last);
            LiLightShadingThreadEnd();
        }
        LiContextDestroy();
        return s;
    });
    LiThreadEnd();
    return sum;
}

void BM_FullStageRun(benchmark::State &state)
{
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // One thread means the calling thread on its existing context, with no copy and no new
        // thread. Sixteen threads take 62,500 points each.
        const double sum = threads == 1 ? ShadeThroughStages(0, kPoints) : ShadeOnRenderThreads(threads);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_PlainBlinnPhong(benchmark::State &state)
{
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double sum =
            threads == 1 ? ShadePlainly(0, kPoints) : BenchOnThreads(threads, kPoints, ShadePlainly);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

bool SetUp()
{
    // The order matters: the light constructors come before the lights are made, and both shader
    // constructors before the material asks for them by name.
    if (TestLightsConstruct() != 0)
        return false;
    const LtFunc quiet = reinterpret_cast<LtFunc>(Quiet);
    if (FakeShaderConstruct({.shaderClass = kRlColourClass,
                             .name = "bench plain",
                             .entries = {{2, reinterpret_cast<LtFunc>(PlainColour)}, {4, quiet}}}) != 0 ||
        FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                             .name = "bench blinn phong",
                             .entries = {{2, reinterpret_cast<LtFunc>(BlinnPhong)},
                                         {3, reinterpret_cast<LtFunc>(BlinnPhong)},
                                         {4, quiet}}}) != 0)
        return false;
    if (!BenchLightRingAndMaterial(g_lights, kLights, "bench plain", "bench blinn phong", &g_material))
        return false;
    MakeSamples();
    // Loaded on the main thread before any worker copies its context.
    return RlMaterialStagesLoad(g_material, nullptr) == 0;
}

} // namespace

// Wall time is used because the workers' effort would not show in the main thread's CPU time. It
// also adds "/real_time" to the benchmark names, which the literal names in main repeat along with
// the thread and iteration counts; change them together.
BENCHMARK(BM_FullStageRun)
    ->Arg(1)
    ->Arg(kManyThreads)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBlinnPhong)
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
    // The shading module's start reads the current view: the view module
    // goes first.
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    if (!SetUp()) {
        std::fprintf(stderr, "the shading kit could not be set up\n");
        return 1;
    }
    // Both ways must agree, on one thread and on many, before they are
    // timed.
    const double plain = ShadePlainly(0, kPoints);
    const double one = ShadeThroughStages(0, kPoints), many = ShadeOnRenderThreads(kManyThreads);
    // The tolerance is relative because splitting the points into shares adds them in another
    // order and rounds differently. The comparison is negated so that a NaN also fails, and a
    // plain sum of 0 is refused since it would prove nothing.
    for (double kit : {one, many})
        if (!(std::fabs(kit - plain) <= 1e-9 * std::fabs(plain)) || plain == 0) {
            std::fprintf(stderr, "the stage run gives %.17g, the plain loop %.17g\n", kit, plain);
            return 1;
        }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_FullStageRun/1/iterations:3/real_time", "BM_PlainBlinnPhong/1/iterations:3/real_time"},
         {"BM_FullStageRun/16/iterations:3/real_time", "BM_PlainBlinnPhong/16/iterations:3/real_time"}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
