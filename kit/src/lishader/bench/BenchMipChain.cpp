// Building a texture's plain pyramid from an RGB byte image of 512², 1024²
// and 2048² texels beside a plain loop that halves the image level by
// level into vectors of its own (the mip chain a user would write); the
// ratio of the two is printed per size.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "si_tex.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{

const std::vector<unsigned char> &Source(int edge)
{
    static std::vector<unsigned char> image[3];
    std::vector<unsigned char> &data = image[edge == 512 ? 0 : edge == 1024 ? 1 : 2];
    if (data.empty()) {
        data.resize(size_t(edge) * edge * 3);
        std::mt19937 random(7);
        for (unsigned char &b : data)
            b = static_cast<unsigned char>(random());
    }
    return data;
}

void BM_TexturePyramid(benchmark::State &state)
{
    const int edge = int(state.range(0));
    const std::vector<unsigned char> &data = Source(edge);
    for (auto _ : state) {
        RlTexture *t = RlTextureBuild(0, 0, data.data(), 0, 3, edge, edge, 0, nullptr);
        if (!t) {
            state.SkipWithError("no texture");
            return;
        }
        benchmark::DoNotOptimize(t->averageColour[0]);
        RlTextureRelease(t, 0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

// The plain loop: a copy of the image, then each level the 2 × 2 means of
// the one before, in vectors of their own.
void BM_PlainMipChain(benchmark::State &state)
{
    const int edge = int(state.range(0));
    const std::vector<unsigned char> &data = Source(edge);
    for (auto _ : state) {
        std::vector<std::vector<unsigned char>> levels;
        levels.push_back(data);
        for (int e = edge; e > 1; e /= 2) {
            const std::vector<unsigned char> &above = levels.back();
            const int half = e / 2;
            std::vector<unsigned char> level(size_t(half) * half * 3);
            for (int y = 0; y < half; ++y)
                for (int x = 0; x < half; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const size_t a = (size_t(2 * y) * e + 2 * x) * 3 + c, b = a + size_t(e) * 3;
                        level[(size_t(y) * half + x) * 3 + c] = static_cast<unsigned char>(
                            (above[a] + above[a + 3] + above[b] + above[b + 3]) >> 2);
                    }
            levels.push_back(std::move(level));
        }
        benchmark::DoNotOptimize(levels.back()[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

} // namespace

BENCHMARK(BM_TexturePyramid)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMipChain)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    // Pyramids, not summed-area tables.
    const LtData flags = RlDataNat32(0xF7E, LtTypeBitfield);
    LiControlSet(0x5001C, &flags);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *edge : {"512", "1024", "2048"})
        pairs.push_back({std::string("BM_TexturePyramid/") + edge, std::string("BM_PlainMipChain/") + edge});
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
