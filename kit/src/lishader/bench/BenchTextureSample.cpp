// Texture sampling through the shading module's area call on a 512² RGB
// byte texture: 10^6 bilinear samples (a footprint fine enough to read the
// finest level), 10^6 trilinear footprint samples on the pyramid and 10^6
// footprint box samples on the area table, beside a plain bilinear loop
// over the same texel array (what a user would write); the ratio of each
// to the plain loop is printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_filtr.h"
#include "si_tex.h"
#include "UnitParallelView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kEdge = 512;
constexpr int kSamples = 1000000;
// The screen the footprints are projected to (through the unit parallel
// view, a world step is the same step on the screen).
LtNat32 screenEdge = kEdge;

struct Textures
{
    std::vector<unsigned char> texels;
    RlTexture *pyramid = nullptr, *table = nullptr;
};
Textures &Made()
{
    static Textures made;
    return made;
}

// The i-th sample position: two incommensurate steps through [0, 1).
inline void Position(int i, double &s, double &t)
{
    s = std::fmod(i * 0.6180339887498949, 1.0);
    t = std::fmod(i * 0.4142135623730950, 1.0);
}

// Samples through the area call with footprint d (pixels per unit of s).
void Sample(benchmark::State &state, RlTexture *texture, double d)
{
    RlShaderGlobals *g = RlShadingContextGet()->shaderGlobals;
    g->ds = g->dt = d / kEdge;
    double values[3], sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            Position(i, g->s, g->t);
            LiTextureSampleArea(values, 3, texture);
            sum += values[0] + values[1] + values[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

void BM_TextureBilinear(benchmark::State &state)
{
    Sample(state, Made().pyramid, 1e6);
}
void BM_TextureFootprintTrilinear(benchmark::State &state)
{
    Sample(state, Made().pyramid, 100);
}
void BM_TextureFootprintTable(benchmark::State &state)
{
    Sample(state, Made().table, 100);
}

// The plain loop: bilinear lookups with wrap on the packed array.
void BM_PlainBilinear(benchmark::State &state)
{
    const unsigned char *texels = Made().texels.data();
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            double s, t;
            Position(i, s, t);
            const double fx = s * kEdge, fy = t * kEdge;
            const int x0 = int(fx), y0 = int(fy), x1 = (x0 + 1) % kEdge, y1 = (y0 + 1) % kEdge;
            const double a = fx - x0, b = fy - y0;
            for (int c = 0; c < 3; ++c) {
                const double top =
                    (1 - a) * texels[(y0 * kEdge + x0) * 3 + c] + a * texels[(y0 * kEdge + x1) * 3 + c];
                const double bottom =
                    (1 - a) * texels[(y1 * kEdge + x0) * 3 + c] + a * texels[(y1 * kEdge + x1) * 3 + c];
                sum += (top * (1 - b) + b * bottom) / 255;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

void SetFlags(LtNat32 flags)
{
    const LtData value = RlDataNat32(flags, LtTypeBitfield);
    LiControlSet(0x5001C, &value);
}

} // namespace

BENCHMARK(BM_TextureBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFootprintTrilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFootprintTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBilinear)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    if (!SetUnitParallelView(kEdge)) {
        std::fprintf(stderr, "no unit parallel view\n");
        return 1;
    }
    Textures &made = Made();
    made.texels.resize(size_t(kEdge) * kEdge * 3);
    std::mt19937 random(9);
    for (unsigned char &b : made.texels)
        b = static_cast<unsigned char>(random());
    // Flags without the context bits: every purpose but the default one
    // filters the projected footprint; bit 0 picks area tables.
    SetFlags(0x0);
    made.pyramid = RlTextureBuild(0, 0, made.texels.data(), 0, 3, kEdge, kEdge, 0, nullptr);
    SetFlags(0x1);
    made.table = RlTextureBuild(0, 0, made.texels.data(), 0, 3, kEdge, kEdge, 0, nullptr);
    RlShadingContext *c = RlShadingContextGet();
    auto *aa = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
    if (!made.pyramid || !made.table || !aa || !c->shaderGlobals) {
        std::fprintf(stderr, "no textures or shading state\n");
        return 1;
    }
    c->imageWidth = c->imageHeight = &screenEdge;
    c->imageDefaultScale = 1;
    RlShaderGlobals *g = c->shaderGlobals;
    for (int i = 0; i < 3; ++i)
        g->P[i] = 0, g->dPds[i] = i == 0, g->dPdt[i] = i == 1;
    aa->activeKind = kRlAAKindLightLoop;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_TextureBilinear", "BM_PlainBilinear"},
                          {"BM_TextureFootprintTrilinear", "BM_PlainBilinear"},
                          {"BM_TextureFootprintTable", "BM_PlainBilinear"}});
    benchmark::Shutdown();
    RlTextureRelease(made.pyramid, 0);
    RlTextureRelease(made.table, 0);
    LiSystemTerminate();
    return 0;
}
