// Colour conversion throughput over a 1-megapixel floating-point image:
// packing into shared-exponent words and converting to HSV, beside Imath's
// conversion of the same pixels to half floats (what a user storing HDR
// pixels compactly would reach for). Items are pixels, so the counters
// read as pixels per second.
#include "BenchRatio.h"
#include "licolour.h"

#include <Imath/half.h>

#include <random>
#include <vector>

namespace
{

constexpr size_t kPixels = 1 << 20;

// Built on the first call and then shared, with the channels of pixel i starting at 3 * i. The
// fixed seed gives the paired benchmarks identical input, and the callers fetch the array ahead of
// their timed loops, so generating it is not measured.
const std::vector<double> &Pixels()
{
    static const std::vector<double> pixels = [] {
        std::vector<double> p(3 * kPixels);
        std::mt19937_64 random(81);
        // HDR radiance: mostly below 1 with bright highlights.
        std::lognormal_distribution<double> radiance(-1.0, 1.5);
        for (double &v : p)
            v = radiance(random);
        return p;
    }();
    return pixels;
}

void BM_PackRGBE(benchmark::State &state)
{
    const std::vector<double> &p = Pixels();
    std::vector<LtNat32> out(kPixels);
    for (auto _ : state) {
        for (size_t i = 0; i < kPixels; ++i)
            LiColourRGBFloatToRGBEInt32(&p[3 * i], &out[i]);
        // Makes the output count as used, so the compiler cannot drop the loop that fills it.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_UnpackRGBE(benchmark::State &state)
{
    const std::vector<double> &p = Pixels();
    std::vector<LtNat32> words(kPixels);
    // Packing happens once, outside the timed loop, so that only the unpacking is measured.
    for (size_t i = 0; i < kPixels; ++i)
        LiColourRGBFloatToRGBEInt32(&p[3 * i], &words[i]);
    std::vector<double> out(3 * kPixels);
    for (auto _ : state) {
        for (size_t i = 0; i < kPixels; ++i)
            LiColourRGBEInt32ToRGBFloat(words[i], &out[3 * i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_RGBToHSV(benchmark::State &state)
{
    const std::vector<double> &p = Pixels();
    std::vector<double> out(3 * kPixels);
    for (auto _ : state) {
        for (size_t i = 0; i < kPixels; ++i)
            LiColourRGBFloatToHSV(&p[3 * i], &out[3 * i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The narrowing from double to float is part of the timed work, because the source pixels are
// doubles and half is built from a float.
void BM_ImathHalf(benchmark::State &state)
{
    const std::vector<double> &p = Pixels();
    std::vector<Imath::half> out(3 * kPixels);
    for (auto _ : state) {
        for (size_t i = 0; i < 3 * kPixels; ++i)
            out[i] = Imath::half(static_cast<float>(p[i]));
        benchmark::DoNotOptimize(out.data());
    }
    // A pass converts 3 * 1048576 = 3145728 channels but counts 1048576 items, which keeps the
    // rate in pixels and comparable with BM_PackRGBE.
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_ImathHalfToFloat(benchmark::State &state)
{
    const std::vector<double> &p = Pixels();
    std::vector<Imath::half> halves(3 * kPixels);
    for (size_t i = 0; i < 3 * kPixels; ++i)
        halves[i] = Imath::half(static_cast<float>(p[i]));
    std::vector<double> out(3 * kPixels);
    for (auto _ : state) {
        for (size_t i = 0; i < 3 * kPixels; ++i)
            out[i] = static_cast<float>(halves[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

} // namespace

BENCHMARK(BM_PackRGBE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackRGBE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RGBToHSV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImathHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImathHalfToFloat)->Unit(benchmark::kMillisecond);

// The strings repeat the function names under which BENCHMARK registers them, so renaming a
// function means changing its string too. BM_ImathHalf serves two pairs, since packing and the HSV
// conversion start from the same doubles.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_PackRGBE", "BM_ImathHalf"},
            {"BM_RGBToHSV", "BM_ImathHalf"},
            {"BM_UnpackRGBE", "BM_ImathHalfToFloat"}};
}
