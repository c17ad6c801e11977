// Splitting a rendered RGBA frame into its colour and alpha images, which an
// image export does once per frame, beside copying the same frame's bytes
// with memcpy - the least any split must cost, and what a user would set it
// against. A full HD frame, as movie exports write.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchRatioReporter.h"
#include "imageformat/LcOpImage.h"
#include "imageformat/LcOpImageFormatPlugin.h"

namespace
{

constexpr unsigned kWidth = 1920;
constexpr unsigned kHeight = 1080;

std::vector<unsigned char> Frame()
{
    LcOpImageHeader header(kHeight, kWidth, LcOpImageHeader::eRGBA);
    std::vector<unsigned char> pixels((size_t)header.GetImageSize64());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (unsigned char)(i * 131 + 7);
    return pixels;
}

void BM_SplitColorAndAlpha(benchmark::State &state)
{
    std::vector<unsigned char> pixels = Frame();
    LcOpImageHeader header(kHeight, kWidth, LcOpImageHeader::eRGBA);
    LcOpImage colour, alpha;
    for (auto _ : state) {
        int ok = LcOpImageFormatPlugin::SplitColorAndAlpha(header, pixels.data(), &colour, &alpha);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(colour.GetPixels());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)pixels.size());
}
BENCHMARK(BM_SplitColorAndAlpha)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State &state)
{
    std::vector<unsigned char> pixels = Frame();
    std::vector<unsigned char> copy(pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)pixels.size());
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_SplitColorAndAlpha", "BM_MemcpyFrame"}});
}
