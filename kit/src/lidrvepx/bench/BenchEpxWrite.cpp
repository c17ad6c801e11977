// The extended-pixel driver beside libtiff writing the same pages: a
// colour page of 2048 x 2048 RGB rows (a row a strip) and a depth page of
// as many 32-bit values, into a file in /tmp, by the driver and by
// TIFFWriteScanline with the same layout. Rates are megabytes of pixel
// data a second.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "dr_drivr.h"
#include "lidrvepx.h"
#include "limemman.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kSide = 2048;
// One pass writes 2048 x 2048 x 7 bytes, about 29.36 million: 3 for each colour pixel and 4 for
// each depth pixel. Headers and directories are not counted.
constexpr double kMegabytes = double(kSide) * kSide * (3 + 4) / 1e6;

// The folder is made on the first call and the path kept, so both benchmarks write the same file.
// mkdtemp fills in the X's in place, hence the writable array.
const std::string &Path()
{
    static const std::string path = [] {
        char folder[] = "/tmp/benchepxXXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        return std::string(folder) + "/out";
    }();
    return path;
}

void BM_EpxDriver(benchmark::State &state)
{
    _LtDriver *driver = LiDriverFindFromName("lidrvepx");
    std::vector<unsigned char> rgb(3 * kSide, 77);
    std::vector<uint32_t> depth(kSide, 0x3F800000);
    // The depth page reads this record through the descriptor's pointer when its channel ends, so
    // it must outlive LiDriverImageEndExt.
    RlEpxViewRecord view{};
    for (auto _ : state) {
        // Opening with w truncates, so each pass starts from an empty file.
        FILE *file = std::fopen(Path().c_str(), "w+b");
        const LtData pointer = RlDataPointer(file);
        LiDriverSetControl(driver, RL_EPX_CONTROL_FILE, &pointer);
        LiDriverDisplayBegin(driver);
        // The bounds are inclusive: 0 to 2047 gives 2048 columns.
        LtDriverExtDescriptor d{0, LtInt32(kSide) - 1, 0, LtInt32(kSide) - 1, 0, RL_EPX_COLOUR, nullptr};
        void *colour = nullptr;
        LiDriverImageBeginExt(driver, &d, &colour);
        for (LtNat32 y = 0; y < kSide; ++y)
            LiDriverImageExt(driver, colour, 0, LtInt32(y), kSide, 1, rgb.data());
        LiDriverImageEndExt(driver, colour);
        d.format = RL_EPX_DEPTH;
        d.extra = &view;
        void *z = nullptr;
        LiDriverImageBeginExt(driver, &d, &z);
        for (LtNat32 y = 0; y < kSide; ++y)
            LiDriverImageExt(driver, z, 0, LtInt32(y), kSide, 1, depth.data());
        LiDriverImageEndExt(driver, z);
        LiDriverDisplayEnd(driver);
        // The driver flushes the file but does not close it; that stays with the caller.
        std::fclose(file);
    }
    // The counter is multiplied by the iterations and divided by the elapsed time, so it is given
    // the size of one pass.
    state.counters["MB/s"] = benchmark::Counter(kMegabytes, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Libtiff(benchmark::State &state)
{
    std::vector<unsigned char> rgb(3 * kSide, 77);
    std::vector<uint32_t> depth(kSide, 0x3F800000);
    for (auto _ : state) {
        TIFF *tiff = TIFFOpen(Path().c_str(), "w");
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        // One row a strip matches the strips the driver writes.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        for (LtNat32 y = 0; y < kSide; ++y)
            TIFFWriteScanline(tiff, rgb.data(), y, 0);
        // This ends the colour page and starts an empty directory, so the depth page has to set
        // its tags again.
        TIFFWriteDirectory(tiff);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 32);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        for (LtNat32 y = 0; y < kSide; ++y)
            TIFFWriteScanline(tiff, depth.data(), y, 0);
        TIFFClose(tiff);
    }
    state.counters["MB/s"] = benchmark::Counter(kMegabytes, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_EpxDriver)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libtiff)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Without USER the driver leaves out the user entry and its text, so the output does not
    // depend on who runs it.
    unsetenv("USER");
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryDriver);
    LiInstallModule(LiEntryDriverEpx);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios need the finished runs, so they are printed after them.
    reporter.PrintRatios({{"BM_EpxDriver/real_time", "BM_Libtiff/real_time"}});
    benchmark::Shutdown();
    // rmdir removes only an empty folder, so the file goes first.
    std::remove(Path().c_str());
    rmdir(Path().substr(0, Path().rfind('/')).c_str());
    LiSystemTerminate();
    return 0;
}
