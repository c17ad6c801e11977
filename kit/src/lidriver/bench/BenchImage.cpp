// Kit images at three doubling sizes (256, 512 and 1024 pixels square):
// allocation beside malloc and free of the same bytes, duplication beside
// malloc and memcpy, and resampling an axis-sampled HDRI image (columns
// and rows already on the regular grid) beside a plain bilinear loop over
// float arrays. Times are per image; the ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "lidriver.h"
#include "limemman.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The main function builds benchmark names from these sizes, so they have to match the Arg values
// in the registrations below.
const int kSizes[] = {256, 512, 1024};

// Returns a new RGB image with every byte written; the caller destroys it.
LtImage Rgb(LtNat32 side)
{
    LtImage image = LiImageCreate();
    // Width and height are set before the allocation, which sizes the pixel block and leaves the
    // stride that the fill loop reads.
    image->width = image->height = side;
    if (LiImageAllocateData(image))
        std::abort();
    // Counting by stride covers any padding at the row ends too. The size_t product keeps the
    // count from wrapping at 32 bits, and writing each byte brings the memory in before timing
    // starts.
    for (size_t k = 0; k < size_t{image->stride} * side; ++k)
        image->data[k] = static_cast<unsigned char>(k * 7);
    return image;
}

// An HDRI image whose axis table puts columns 0..180 and rows 0..360 at
// even steps, as the resampled image's are.
LtImage SampledHdri(LtNat32 side)
{
    LtImage image = LiHDRIImageCreate();
    image->width = image->height = side;
    if (LiImageAllocateData(image))
        std::abort();
    auto *pixels = reinterpret_cast<float *>(image->data);
    // The values cycle through 0 to 24 in steps of 0.25, which floats hold exactly.
    // BM_BilinearLoop fills its source by the same formula, so both sides blend the same data.
    for (size_t k = 0; k < size_t{side} * side * 3; ++k)
        pixels[k] = static_cast<float>(k % 97) * 0.25f;
    // Four range values, then one position per column and one per row: a side of 256 gives 516
    // floats.
    image->axis_count = 4 + 2 * side;
    image->axes = static_cast<float *>(LiAllocate(image->axis_count * sizeof(float)));
    float *a = image->axes;
    // The ranges put 0..360 first and 0..180 second, while the position tables that follow start
    // with the 0..180 columns. Keep the two orders apart when editing.
    a[0] = 0, a[1] = 360, a[2] = 0, a[3] = 180;
    // Dividing by side - 1 lands the last entry on 180 itself, so side must be at least 2. For 256
    // the step is 180 / 255, about 0.706.
    for (LtNat32 j = 0; j < side; ++j)
        a[4 + j] = static_cast<float>(j * 180.0 / (side - 1));
    for (LtNat32 i = 0; i < side; ++i)
        a[4 + side + i] = static_cast<float>(i * 360.0 / (side - 1));
    image->sampling = 2;
    return image;
}

void BM_ImageAllocate(benchmark::State &state)
{
    const auto side = static_cast<LtNat32>(state.range(0));
    for (auto _ : state) {
        LtImage image = LiImageCreate();
        image->width = image->height = side;
        LiImageAllocateData(image);
        benchmark::DoNotOptimize(image->data);
        LiImageDestroy(image);
    }
}

void BM_Malloc(benchmark::State &state)
{
    // Three bytes per pixel without row padding: 196608 bytes for a side of 256.
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(0)) * 3;
    for (auto _ : state) {
        void *block = std::malloc(bytes);
        // Letting the pointer escape stops the compiler from removing the malloc and free pair as
        // having no effect.
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

void BM_ImageDup(benchmark::State &state)
{
    // The source is made and destroyed outside the loop, so only the copy and its release are
    // timed.
    LtImage source = Rgb(static_cast<LtNat32>(state.range(0)));
    for (auto _ : state) {
        LtImage copy = nullptr;
        LiImageDup(source, &copy);
        benchmark::DoNotOptimize(copy->data);
        LiImageDestroy(copy);
    }
    LiImageDestroy(source);
}

void BM_Memcpy(benchmark::State &state)
{
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(0)) * 3;
    std::vector<unsigned char> source(bytes, 7);
    for (auto _ : state) {
        // A new block is taken for each copy because duplication also has to make a new image each
        // time.
        auto *block = static_cast<unsigned char *>(std::malloc(bytes));
        std::memcpy(block, source.data(), bytes);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

void BM_ImageResample(benchmark::State &state)
{
    LtImage source = SampledHdri(static_cast<LtNat32>(state.range(0)));
    for (auto _ : state) {
        LtImage out = nullptr;
        if (LiImageResample(source, 0, 0.0, 0, &out))
            std::abort();
        benchmark::DoNotOptimize(out->data);
        LiImageDestroy(out);
    }
    LiImageDestroy(source);
}

// Bilinear sampling of a regular grid at the grid's own positions, over
// plain arrays: the lower and upper neighbour found by stepping along the
// axis (the columns' once), weights from the positions, three channels
// blended.
void BM_BilinearLoop(benchmark::State &state)
{
    const auto side = static_cast<size_t>(state.range(0));
    std::vector<float> source(side * side * 3);
    for (size_t k = 0; k < source.size(); ++k)
        source[k] = static_cast<float>(k % 97) * 0.25f;
    std::vector<float> xs(side), ys(side);
    for (size_t j = 0; j < side; ++j) {
        xs[j] = static_cast<float>(j * 180.0 / (side - 1));
        ys[j] = static_cast<float>(j * 360.0 / (side - 1));
    }
    // Finds the neighbours of q by walking from the start to the first entry above it. On a
    // 256-entry axis q = v[0] gives lo 0, hi 1, t 0; q equal to the last entry finds none above,
    // so hi is 255, lo 254 and t 1. At grid positions the weights are therefore 0 or 1, and the
    // output equals the source.
    auto bracket = [](const std::vector<float> &v, double q, size_t &lo, size_t &hi, double &t) {
        size_t up = 0;
        while (up < v.size() && !(v[up] > q))
            ++up;
        hi = up == v.size() ? v.size() - 1 : up;
        lo = hi == 0 ? 0 : hi - 1;
        // Equal neighbours, as on a one-entry axis where lo and hi are both 0, would divide by
        // zero, so the weight is 0 there.
        t = v[hi] == v[lo] ? 0 : (q - v[lo]) / (v[hi] - v[lo]);
        t = t < 0 ? 0 : t > 1 ? 1 : t;
    };
    for (auto _ : state) {
        // The output is allocated inside the loop because resampling returns a new image on each
        // call.
        std::vector<float> out(side * side * 3);
        std::vector<size_t> c0(side), c1(side);
        std::vector<double> tx(side);
        for (size_t j = 0; j < side; ++j)
            bracket(xs, xs[j], c0[j], c1[j], tx[j]);
        for (size_t i = 0; i < side; ++i) {
            size_t r0, r1;
            double ty;
            // The row neighbours are the same for a whole row, so they are found once here and not
            // per pixel.
            bracket(ys, ys[i], r0, r1, ty);
            for (size_t j = 0; j < side; ++j) {
                for (size_t k = 0; k < 3; ++k) {
                    // Blends along the columns in the lower row, then in the upper row, and last
                    // between the two by ty.
                    double top = (1 - tx[j]) * source[(r0 * side + c0[j]) * 3 + k] +
                                 tx[j] * source[(r0 * side + c1[j]) * 3 + k];
                    double bottom = (1 - tx[j]) * source[(r1 * side + c0[j]) * 3 + k] +
                                    tx[j] * source[(r1 * side + c1[j]) * 3 + k];
                    out[(i * side + j) * 3 + k] = static_cast<float>((1 - ty) * top + ty * bottom);
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// Each benchmark and the one it is compared with use the same time unit, so their printed times
// can be read side by side.
BENCHMARK(BM_ImageAllocate)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Malloc)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageDup)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageResample)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearLoop)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The memory module is installed before the system starts, and the system ends only after the
    // last benchmark has destroyed its images.
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    // For 256 the suffix is "/256", which is how the library names a run with that argument. Each
    // pair puts the kit's benchmark first and the plain one second.
    for (int side : kSizes) {
        std::string n = "/" + std::to_string(side);
        pairs.push_back({"BM_ImageAllocate" + n, "BM_Malloc" + n});
        pairs.push_back({"BM_ImageDup" + n, "BM_Memcpy" + n});
        pairs.push_back({"BM_ImageResample" + n, "BM_BilinearLoop" + n});
    }
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
