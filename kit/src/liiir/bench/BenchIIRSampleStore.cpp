// The cache's light samples and shading records stored, written back and
// read again over a 512-pixel-wide view of 64, 128 and 256 rows, beside a
// plain array of the same bytes written and read in the same order. The
// ratio per size shows what runs, spans and planes cost; the time per
// pixel should stay flat as the size doubles.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "RlIIRLightSamples.h"
#include "RlIIRShadingRecords.h"
#include "dr_drivr.h"
#include "liscrbuf.h"
#include "limemman.h"
#include "liview.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr LtInt32 kWidth = 512;
// Three slots by three classes make nine colours per pixel, each of three doubles.
constexpr LtNat32 kSlots = 3, kClasses = 3;

// The caller owns the returned buffer and has to destroy it.
LtScreenBuffer Buffer(LtNat32 height)
{
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 size[2] = {LtNat32(kWidth), height};
    LtData pair{};
    pair.type = 13;
    pair.value.ptr = size;
    LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    return b;
}

// Creating and destroying the buffer, region and stores happens inside the timed loop, so each
// iteration starts from empty stores and its time includes set-up and teardown.
void BM_IIRStore(benchmark::State &state)
{
    const LtInt32 height = LtInt32(state.range(0));
    double sum = 0;
    for (auto _ : state) {
        LtScreenBuffer b = Buffer(LtNat32(height));
        LtScreenBufferRegion primary = LiScreenBufferRegionCreate();
        LtNat32 memory = 0;
        {
            RlIIRLightSamples light(b, &memory);
            // Of the bits RlIIRChannelFlags can set, this takes the base bit, 0x4 from world
            // vertices and 0x8 from vertex normals.
            RlIIRShadingRecords records(b, primary, 0x20000 | 0x4 | 0x8, &memory);
            light.SetSlotCount(kSlots);
            const double c[3] = {0.5, 0.25, 0.125};
            for (LtInt32 y = 0; y < height; ++y)
                for (LtInt32 x = 0; x < kWidth; ++x) {
                    unsigned char *r = nullptr;
                    // Store hands back a pointer to the pixel's record, and the caller fills in
                    // the bytes through it.
                    records.Store(x, y, &r);
                    std::memset(r, 1, RlIIRShadingRecords::kRecordBytes);
                    for (LtNat32 s = 0; s < kSlots; ++s)
                        for (LtNat32 k = 0; k < kClasses; ++k)
                            light.Store(s, k, x, y, c);
                }
            // Flushing between the two passes puts the cost of writing back into the measured
            // time.
            light.Flush();
            records.Flush();
            for (LtInt32 y = 0; y < height; ++y)
                for (LtInt32 x = 0; x < kWidth; ++x) {
                    unsigned char *r = nullptr;
                    bool found = false;
                    records.Read(x, y, &r, &found);
                    double got[3];
                    for (LtNat32 s = 0; s < kSlots; ++s)
                        for (LtNat32 k = 0; k < kClasses; ++k) {
                            light.Fetch(s, k, x, y, got, &found);
                            sum += got[0];
                        }
                }
        }
        LiScreenBufferRegionDestroy(primary);
        LiScreenBufferDestroy(b);
    }
    // Using the sum keeps the compiler from dropping the reads that feed it.
    benchmark::DoNotOptimize(sum);
    // An item is one pixel: 64 rows give 512 * 64 = 32768 items per iteration. Both benchmarks
    // count this way, so their rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * height);
}

void BM_PlainStore(benchmark::State &state)
{
    const LtInt32 height = LtInt32(state.range(0));
    double sum = 0;
    for (auto _ : state) {
        const size_t pixels = size_t(kWidth) * height;
        // The 96 here and in the loops below must equal RlIIRShadingRecords::kRecordBytes, or the
        // two benchmarks no longer move the same amount of data. Allocating and zeroing the
        // vectors is timed as well.
        std::vector<unsigned char> records(pixels * 96);
        std::vector<double> light(pixels * kSlots * kClasses * 3);
        const double c[3] = {0.5, 0.25, 0.125};
        for (size_t p = 0; p < pixels; ++p) {
            std::memset(&records[p * 96], 1, 96);
            // Colours lie pixel by pixel, nine to a pixel: pixel 2, colour 4 starts at double (2 *
            // 9 + 4) * 3 = 66.
            for (size_t i = 0; i < kSlots * kClasses; ++i)
                std::memcpy(&light[(p * kSlots * kClasses + i) * 3], c, sizeof c);
        }
        for (size_t p = 0; p < pixels; ++p) {
            sum += records[p * 96];
            for (size_t i = 0; i < kSlots * kClasses; ++i)
                sum += light[(p * kSlots * kClasses + i) * 3];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * height);
}

// Each Arg is a row count and becomes part of the run's name, as in BM_IIRStore/64. main builds
// its pairs from those names, so a size added here must be added there too.
BENCHMARK(BM_IIRStore)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStore)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

// The modules are installed between initialising and starting the system, and the benchmarks run
// only after the start because they create screen buffers.
int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryDriver);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryScreenBuffer);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    // The reporter sees the runs as they finish, so the ratios can be printed only after
    // RunSpecifiedBenchmarks returns.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *size : {"64", "128", "256"})
        pairs.emplace_back(std::string("BM_IIRStore/") + size, std::string("BM_PlainStore/") + size);
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
