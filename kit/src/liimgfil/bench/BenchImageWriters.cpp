// The image file writers beside their peers, on one 2048 x 2048 RGB picture
// (colour ramps under noise, with flat bands that run-length coding
// shortens) written into /dev/null or a scratch file:
//   TIFF: the driver beside libtiff writing the same strips directly;
//   EXR: the driver (zlib by line) beside OpenEXR's RGBA file directly;
//   BMP, Targa: the drivers beside `convert in.ppm out.bmp|tga`;
//   picture file: the driver beside `convert in.ppm -compress RLE out.tga`;
//   HDR: the driver beside `convert in.ppm out.hdr`.
// ImageMagick's times include starting the program and reading the PPM
// (from the page cache). Rates are in megapixels a second of wall-clock
// time.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "dr_drivr.h"
#include "lidrvbmp.h"
#include "lidrvexr.h"
#include "lidrvhdr.h"
#include "lidrvps.h"
#include "lidrvrli.h"
#include "lidrvtga.h"
#include "lidrvtif.h"
#include "limemman.h"

#include <ImfArray.h>
#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

// Each benchmark function is a thin wrapper that times one writer on the same in-memory picture,
// built once and shared. Driver feeds it row by row to a kit driver found by name, Magick runs a
// shell command on a PPM copy, and the two library benchmarks call libtiff and OpenEXR themselves.
// All output lands in one scratch folder. main must start the kit before a driver can be looked
// up, builds the picture before any timing, and removes the folder after the ratios are printed.
constexpr LtNat32 kSide = 2048;
constexpr double kMegapixels = double(kSide) * kSide / 1e6;

const std::vector<unsigned char> &Pixels()
{
    // Built on the first call and kept for the process, 12,582,912 bytes. The fixed seed gives the
    // same picture in every run, so rates can be compared between runs.
    static const std::vector<unsigned char> pixels = [] {
        std::vector<unsigned char> p(size_t{kSide} * kSide * 3);
        std::mt19937 random(2048);
        for (LtNat32 y = 0; y < kSide; ++y)
            for (LtNat32 x = 0; x < kSide; ++x) {
                unsigned char *at = &p[(size_t{y} * kSide + x) * 3];
                // Bands of 64 rows alternate: rows 0 to 63 are flat, rows 64 to 127 noisy. In a
                // flat band only red changes, one step about every 8 pixels, which leaves short
                // runs of equal pixels.
                const bool flat = (y / 64) % 2 == 0;
                // The remainder is cast to int before 8 is taken off, since an unsigned
                // subtraction would wrap; the result is -8 to 8.
                const int noise = flat ? 0 : int(random() % 17) - 8;
                at[0] = static_cast<unsigned char>(std::clamp(int(x * 255 / kSide) + noise, 0, 255));
                // In row 100, a noisy one, the ramp gives 100 * 255 / 2048 = 12, so green falls
                // between 4 and 20. The clamp matters near the ends of a ramp, where the noise
                // would leave the byte range.
                at[1] =
                    static_cast<unsigned char>(std::clamp(int(flat ? 40 : y * 255 / kSide) + noise, 0, 255));
                at[2] = static_cast<unsigned char>(std::clamp(128 + noise, 0, 255));
            }
        return p;
    }();
    return pixels;
}

const std::string &Folder()
{
    static const std::string folder = [] {
        // A writable array, because mkdtemp replaces the Xs in place with the name it chose.
        char name[] = "/tmp/benchimgXXXXXX";
        if (!mkdtemp(name))
            std::abort();
        return std::string(name);
    }();
    return folder;
}

const std::string &PicturePpm()
{
    static const std::string path = [] {
        const std::string file = Folder() + "/picture.ppm";
        FILE *out = std::fopen(file.c_str(), "wb");
        std::fprintf(out, "P6\n%u %u\n255\n", kSide, kSide);
        std::fwrite(Pixels().data(), 1, Pixels().size(), out);
        std::fclose(out);
        return file;
    }();
    return path;
}

void Rate(benchmark::State &state)
{
    // The counter is the work of one iteration; the library multiplies it by the iterations and
    // divides by the time. A picture of 4.19 megapixels in 20 ms shows as about 210 MP/s.
    state.counters["MP/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

// The picture through the named driver into a scratch file (libtiff and
// OpenEXR seek back, so /dev/null will not do for them).
void Driver(benchmark::State &state, const char *name)
{
    _LtDriver *driver = LiDriverFindFromName(name);
    const std::string path = Folder() + "/driver.out";
    for (auto _ : state) {
        FILE *file = std::fopen(path.c_str(), "wb+");
        LtData pointer = RlDataPointer(file);
        // The stream has to be set before the image begins: the shared driver body refuses
        // ImageBegin without one.
        LiDriverSetControl(driver, 0x1A000D, &pointer);
        if (LiDriverDisplayBegin(driver) & 2)
            state.SkipWithError("no display");
        // The bounds are inclusive, hence kSide - 1. Statuses are ORed together so that a failure
        // in any row survives to the test of bit 2 below, a bit that every failure status of the
        // shared driver body carries.
        LtStatus status = LiDriverImageBegin(driver, 0, kSide - 1, 0, kSide - 1);
        for (LtNat32 y = 0; y < kSide; ++y)
            status |= LiDriverScanRGBNat8(driver, LtInt32(y), &Pixels()[size_t{y} * kSide * 3]);
        // The shared driver body only collects rows until here; ImageEnd encodes the whole picture
        // and flushes the stream, so it must stay inside the timed loop.
        status |= LiDriverImageEnd(driver);
        LiDriverDisplayEnd(driver);
        // The driver keeps the pointer between pictures, so it is cleared before fclose and never
        // refers to a closed stream.
        LtData none = RlDataPointer(nullptr);
        LiDriverSetControl(driver, 0x1A000D, &none);
        std::fclose(file);
        if (status & 2)
            state.SkipWithError("writing failed");
    }
    Rate(state);
}

void Magick(benchmark::State &state, const std::string &options, const char *suffix, const char *format = "")
{
    // Built outside the loop, so only the command is timed. A format such as "BMP3:" goes inside
    // the quotes, directly before the path, and overrides the suffix.
    const std::string command =
        "convert '" + PicturePpm() + "' " + options + " '" + format + Folder() + "/magick." + suffix + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("convert failed");
    Rate(state);
}

void BM_TifDriver(benchmark::State &state)
{
    Driver(state, "lidrvtif");
}

void BM_Libtiff(benchmark::State &state)
{
    const std::string path = Folder() + "/libtiff.tif";
    for (auto _ : state) {
        TIFF *tiff = TIFFOpen(path.c_str(), "w");
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        // The default strip size depends on the bytes in a row, so width, sample count and depth
        // must be set first.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        // The cast is needed because TIFFWriteScanline takes a non-const buffer; 8-bit samples
        // need no byte swapping, so the shared picture stays unchanged.
        for (uint32_t y = 0; y < kSide; ++y)
            TIFFWriteScanline(tiff, const_cast<unsigned char *>(&Pixels()[size_t{y} * kSide * 3]), y, 0);
        TIFFClose(tiff);
    }
    Rate(state);
}

void BM_ExrDriver(benchmark::State &state)
{
    Driver(state, "lidrvexr");
}

void BM_OpenExr(benchmark::State &state)
{
    const std::string path = Folder() + "/openexr.exr";
    constexpr float kStep = 1.0f / 255.0f;
    for (auto _ : state) {
        // The same work as the driver: bytes to floats to halves.
        std::vector<float> floats(Pixels().size());
        for (size_t i = 0; i < floats.size(); ++i)
            floats[i] = Pixels()[i] * kStep;
        Imf::Array2D<Imf::Rgba> rgba(kSide, kSide);
        for (LtNat32 y = 0; y < kSide; ++y)
            for (LtNat32 x = 0; x < kSide; ++x) {
                const float *f = &floats[(size_t{y} * kSide + x) * 3];
                rgba[y][x] = Imf::Rgba(half(f[0]), half(f[1]), half(f[2]));
            }
        Imf::Header header(static_cast<int>(kSide), static_cast<int>(kSide));
        header.compression() = Imf::ZIPS_COMPRESSION;
        Imf::RgbaOutputFile out(path.c_str(), header, Imf::WRITE_RGB);
        // Strides count pixels, not bytes: 1 to the next column, kSide to the next row. The file
        // is completed when out is destroyed at the end of the iteration, within the measured
        // time.
        out.setFrameBuffer(&rgba[0][0], 1, kSide);
        out.writePixels(int(kSide));
    }
    Rate(state);
}

void BM_BmpDriver(benchmark::State &state)
{
    Driver(state, "lidrvbmp");
}

void BM_MagickBmp(benchmark::State &state)
{
    Magick(state, "", "bmp", "BMP3:");
}

void BM_TgaDriver(benchmark::State &state)
{
    Driver(state, "lidrvtga");
}

void BM_MagickTga(benchmark::State &state)
{
    Magick(state, "-compress None", "tga");
}

void BM_RliDriver(benchmark::State &state)
{
    Driver(state, "lidrvrli");
}

void BM_MagickRleTga(benchmark::State &state)
{
    Magick(state, "-compress RLE", "tga");
}

void BM_HdrDriver(benchmark::State &state)
{
    Driver(state, "lidrvhdr");
}

void BM_MagickHdr(benchmark::State &state)
{
    Magick(state, "", "hdr");
}

// UseRealTime also appends "/real_time" to the reported name, which the pairs in main depend on.
// Wall-clock time is needed because convert does its work in a child process.
BENCHMARK(BM_TifDriver)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libtiff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExrDriver)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenExr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BmpDriver)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TgaDriver)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickTga)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RliDriver)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickRleTga)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HdrDriver)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickHdr)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryDriver);
    for (LtEntryFunc entry : {LiEntryDriverTif, LiEntryDriverExr, LiEntryDriverBmp, LiEntryDriverTga,
                              LiEntryDriverRli, LiEntryDriverHdr, LiEntryDriverPS})
        LiInstallModule(entry);
    LiSystemStart();
    // Called for its effect: it builds the pixels and the PPM now, so the first benchmark does not
    // pay for them.
    PicturePpm();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each pair names the driver first and its peer second; renaming a benchmark or dropping
    // UseRealTime means changing these strings too.
    reporter.PrintRatios({{"BM_TifDriver/real_time", "BM_Libtiff/real_time"},
                          {"BM_ExrDriver/real_time", "BM_OpenExr/real_time"},
                          {"BM_BmpDriver/real_time", "BM_MagickBmp/real_time"},
                          {"BM_TgaDriver/real_time", "BM_MagickTga/real_time"},
                          {"BM_RliDriver/real_time", "BM_MagickRleTga/real_time"},
                          {"BM_HdrDriver/real_time", "BM_MagickHdr/real_time"}});
    benchmark::Shutdown();
    std::system(("rm -rf '" + Folder() + "'").c_str());
    LiSystemTerminate();
    return 0;
}
