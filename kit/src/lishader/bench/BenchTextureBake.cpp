// Baking a 1024 x 1024 colour map from a texture-lookup shader over a
// 4096 x 4096 image, beside a plain resize loop (a 4 x 4 box average per
// output pixel) of the same image; Mpixels/s and the ratio are printed.
// (A resize by a general image library is not the peer here: none is
// installed on the build machine.)
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "lidriver.h"
#include "liview.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "limemman.h"
#include "si_texbd.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

// The source edge must be a whole multiple of the baked edge, because the resize loop takes its
// box size from their integer quotient, here 4.
constexpr LtNat32 kSource = 4096, kBaked = 1024;
// Global because Lookup reads the image from here, not from its arguments. It is filled before any
// benchmark runs and destroyed after the last.
LtImage g_source = nullptr;

// The nearest texel of the source at (s, t).
LtStatus Lookup(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    // Maps a coordinate to a texel index and clamps it at both ends: 0.5 gives 2048, 1.0 gives
    // 4096 and is cut to 4095, and -0.1 gives 0. The clamp comes before the cast, since converting
    // a negative double to an unsigned type is undefined.
    const auto index = [](double v) {
        const double i = std::floor(v * kSource);
        return static_cast<LtNat32>(i < 0 ? 0 : i >= kSource ? kSource - 1 : i);
    };
    // Rows are stride bytes apart and texels three bytes apart.
    const unsigned char *p =
        g_source->data + size_t(index(g->t)) * g_source->stride + size_t(index(g->s)) * 3;
    for (int i = 0; i < 3; ++i)
        g->Co[i] = p[i] / 255.0;
    return 0;
}

LtMaterial g_material = nullptr;

void BM_BakeColourMap(benchmark::State &state)
{
    // Every round bakes into a new image and destroys it, so both are part of the time. The peer
    // writes into one buffer made before its loop.
    for (auto _ : state) {
        LtImage image = nullptr;
        LiShaderCreateColourTextureMap(g_material, kBaked, kBaked, 1, &image);
        benchmark::DoNotOptimize(image);
        LiImageDestroy(image);
    }
    // One bake is 1024 × 1024 pixels, about 1.05 Mpixels. The product over all iterations is
    // divided by the measured time because of kIsRate.
    state.counters["Mpixels/s"] =
        benchmark::Counter(double(kBaked) * kBaked * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ResizeLoop(benchmark::State &state)
{
    std::vector<unsigned char> out(size_t(kBaked) * kBaked * 3);
    constexpr LtNat32 step = kSource / kBaked;
    for (auto _ : state) {
        for (LtNat32 y = 0; y < kBaked; ++y)
            for (LtNat32 x = 0; x < kBaked; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Sixteen bytes add up to 4080 at most, and the division by 16 truncates: a
                    // sum of 4079 gives 254.
                    unsigned sum = 0;
                    // The box for output pixel x = 1, y = 2 covers source columns 4 to 7 and rows
                    // 8 to 11, so neighbouring boxes neither overlap nor leave gaps.
                    for (LtNat32 j = 0; j < step; ++j)
                        for (LtNat32 i = 0; i < step; ++i)
                            sum += g_source->data[(size_t(y) * step + j) * g_source->stride +
                                                  (x * step + i) * 3 + c];
                    out[(size_t(y) * kBaked + x) * 3 + c] = static_cast<unsigned char>(sum / (step * step));
                }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["Mpixels/s"] =
        benchmark::Counter(double(kBaked) * kBaked * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_BakeColourMap)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeLoop)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    // The shading module reads the view's parameters at its start.
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    if (LiSystemStart() != 0)
        return 1;
    g_source = LiImageCreate();
    if (!g_source)
        return 1;
    // The size is set before the allocation, and the data and stride are used only after it.
    g_source->width = g_source->height = kSource;
    if (LiImageAllocateData(g_source) != 0)
        return 1;
    // The fixed seed gives the same image on every run. The fill goes by stride, so any padding at
    // the end of a row is written too.
    std::mt19937 random(3);
    for (size_t b = 0; b < size_t{g_source->stride} * kSource; ++b)
        g_source->data[b] = static_cast<unsigned char>(random());
    // The unary plus turns the lambda into a plain function pointer, which reinterpret_cast needs,
    // as it cannot convert a closure object.
    const LtFunc reset = reinterpret_cast<LtFunc>(+[](LtShader) -> LtStatus { return 0; });
    const LtFunc lookup = reinterpret_cast<LtFunc>(Lookup);
    // Lookup stands under both entries 2 and 3, while entry 4 gets a function that does nothing
    // but return 0.
    FakeShaderDefinition definition{.shaderClass = kRlColourClass,
                                    .name = "bench lookup",
                                    .entries = {{2, lookup}, {3, lookup}, {4, reset}}};
    definition.defaultFlags[0] = 1;
    FakeShaderConstruct(definition);
    // The class and name repeat those of the definition constructed just above.
    LtShader shader = LiShaderCreate(kRlColourClass, "bench lookup");
    g_material = LiMaterialCreate();
    if (!shader || !g_material || LiMaterialSetShader(g_material, shader) != 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The "/iterations:5" endings follow the Iterations(5) calls of the two registrations and must
    // change with them.
    reporter.PrintRatios({{"BM_BakeColourMap/iterations:5", "BM_ResizeLoop/iterations:5"}});
    benchmark::Shutdown();
    // The material goes before the shader that was set on it, and the image that Lookup reads goes
    // after both.
    LiMaterialDestroy(g_material);
    LiShaderDestroy(shader);
    LiImageDestroy(g_source);
    LiSystemTerminate();
    return 0;
}
