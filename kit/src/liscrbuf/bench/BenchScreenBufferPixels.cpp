// Screen-buffer pixel access beside a plain loop doing the same work:
// accumulated RGB float lines (weighted add) and blended RGBA float lines
// written row by row into buffers of 128K, 256K and 512K pixels, against
// the same arithmetic over a bare array of doubles. The ratio per size
// shows what the buffer's checks, scratch lines and layer conversion cost;
// the time per pixel should stay flat as the size doubles.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "dr_drivr.h"
#include "liscrbuf.h"
#include "limemman.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The width is fixed, so the height alone sets the pixel count: 256 rows give 512 x 256 = 131072
// pixels.
constexpr LtNat32 kWidth = 512;

// Makes a kWidth by height buffer with colour and alpha layers and turns on either blending or
// accumulation. The kit must be running, and the caller destroys the buffer.
LtScreenBuffer Buffer(LtNat32 height, bool blend)
{
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 size[2] = {kWidth, height};
    LtData pair{};
    pair.type = 13;
    pair.value.ptr = size;
    LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    LiScreenBufferSetControl(b, blend ? LI_CONTROL_SCREEN_BUFFER_BLEND : LI_CONTROL_SCREEN_BUFFER_ACCUMULATE,
                             &on);
    return b;
}

// Creation and destruction stay outside the timed loop, so only the row writes are measured. The
// buffer is not cleared between iterations, so each pass adds to what the last one left.
void BM_BufferAccumulate(benchmark::State &state)
{
    const LtNat32 height = LtNat32(state.range(0));
    LtScreenBuffer b = Buffer(height, false);
    std::vector<double> line(3 * kWidth, 0.25);
    for (auto _ : state)
        for (LtNat32 r = 0; r < height; ++r)
            benchmark::DoNotOptimize(LiScreenBufferSetScanRGBFloat(b, r, line.data()));
    // Items are pixels, not channel values, which makes the rates comparable across sizes and with
    // the plain loop.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * height);
    LiScreenBufferDestroy(b);
}

void BM_PlainAccumulate(benchmark::State &state)
{
    const LtNat32 height = LtNat32(state.range(0));
    // Three doubles a pixel, starting at zero. The product is widened to size_t before the height
    // is multiplied in.
    std::vector<double> layer(3 * size_t{kWidth} * height), line(3 * kWidth, 0.25);
    const double w = 0.5;
    for (auto _ : state) {
        for (LtNat32 r = 0; r < height; ++r) {
            double *d = layer.data() + 3 * size_t{kWidth} * r;
            // Each pass adds 0.5 * 0.25 = 0.125 to every value, so a value reaches 1.0 after eight
            // passes and goes on growing.
            for (size_t i = 0; i < line.size(); ++i)
                d[i] += w * line[i];
        }
        // Nothing reads the layer back, so this barrier asks for the pass's writes to be carried
        // out.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * height);
}

void BM_BufferBlend(benchmark::State &state)
{
    const LtNat32 height = LtNat32(state.range(0));
    LtScreenBuffer b = Buffer(height, true);
    // Four doubles a pixel, all 0.25, so the alpha is 0.25 as well.
    std::vector<double> line(4 * kWidth, 0.25);
    for (auto _ : state)
        for (LtNat32 r = 0; r < height; ++r)
            benchmark::DoNotOptimize(LiScreenBufferSetScanRGBAFloat(b, r, line.data()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * height);
    LiScreenBufferDestroy(b);
}

void BM_PlainBlend(benchmark::State &state)
{
    const LtNat32 height = LtNat32(state.range(0));
    // Colour and alpha sit in separate arrays, so one pixel touches two places in memory.
    std::vector<double> colour(3 * size_t{kWidth} * height), alpha(size_t{kWidth} * height);
    std::vector<double> line(4 * kWidth, 0.25);
    for (auto _ : state) {
        for (LtNat32 r = 0; r < height; ++r) {
            double *d = colour.data() + 3 * size_t{kWidth} * r;
            double *a = alpha.data() + size_t{kWidth} * r;
            for (LtNat32 x = 0; x < kWidth; ++x) {
                const double *c = line.data() + 4 * x;
                // Moves each channel towards the new colour by the new alpha; the stored alpha
                // plays no part. From 0 the first pass gives 0.25 * 0.25 = 0.0625 and the second
                // 0.0625 + 0.1875 * 0.25 = 0.109375.
                for (int k = 0; k < 3; ++k)
                    d[3 * x + k] += (c[k] - d[3 * x + k]) * c[3];
                // Alpha adds up and stops at 1: 0.25, 0.5, 0.75, 1.0, then no further.
                a[x] = std::min(1.0, a[x] + c[3]);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * height);
}

// The argument is the height. It also becomes the suffix of the benchmark's name, as in
// BM_BufferAccumulate/256, which main uses to pair the runs.
BENCHMARK(BM_BufferAccumulate)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainAccumulate)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BufferBlend)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBlend)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The modules are installed between initialising and starting the kit, and all of this comes
    // before any benchmark creates a buffer.
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryDriver);
    LiInstallModule(LiEntryScreenBuffer);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    // These sizes must match the registered arguments; a size added only there would run but get
    // no ratio.
    for (const char *size : {"256", "512", "1024"}) {
        pairs.emplace_back(std::string("BM_BufferAccumulate/") + size,
                           std::string("BM_PlainAccumulate/") + size);
        pairs.emplace_back(std::string("BM_BufferBlend/") + size, std::string("BM_PlainBlend/") + size);
    }
    // Comes after the run because the ratios are drawn from the results this reporter was given.
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
