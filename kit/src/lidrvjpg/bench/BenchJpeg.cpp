// The JPEG driver beside libjpeg-turbo's cjpeg: a 4096 x 4096 RGB picture
// (colour ramps under noise) compressed at quality 85 with baseline tables
// by the in-memory codec and by the driver's writer into /dev/null, and by
// `cjpeg -quality 85 -baseline` from a PPM of the same pixels (in the page
// cache) into /dev/null. cjpeg's time includes starting the program and
// reading the PPM. Rates are in megapixels a second of wall-clock time
// (cjpeg runs in a child process).
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "limemman.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace
{

constexpr LtNat32 kSide = 4096;
constexpr double kMegapixels = double(kSide) * kSide / 1e6;

LtImage Picture()
{
    static LtImage image = [] {
        LtImage made = LiImageCreate();
        made->width = made->height = kSide;
        if (LiImageAllocateData(made) != 0)
            std::abort();
        std::mt19937 random(4096);
        for (LtNat32 y = 0; y < kSide; ++y)
            for (LtNat32 x = 0; x < kSide; ++x) {
                unsigned char *p = made->data + size_t{y} * made->stride + size_t{x} * 3;
                const int noise = int(random() % 17) - 8;
                p[0] = static_cast<unsigned char>(std::clamp(int(x * 255 / kSide) + noise, 0, 255));
                p[1] = static_cast<unsigned char>(std::clamp(int(y * 255 / kSide) + noise, 0, 255));
                p[2] = static_cast<unsigned char>(std::clamp(128 + noise, 0, 255));
            }
        return made;
    }();
    return image;
}

// The picture as a PPM in a folder of its own, made once.
const std::string &PicturePpm()
{
    static const std::string path = [] {
        char folder[] = "/tmp/benchjpegXXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        const std::string file = std::string(folder) + "/picture.ppm";
        FILE *out = std::fopen(file.c_str(), "wb");
        std::fprintf(out, "P6\n%u %u\n255\n", kSide, kSide);
        LtImage image = Picture();
        for (LtNat32 y = 0; y < kSide; ++y)
            std::fwrite(image->data + size_t{y} * image->stride, 1, size_t{kSide} * 3, out);
        std::fclose(out);
        return file;
    }();
    return path;
}

void Rate(benchmark::State &state)
{
    state.counters["MP/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_KitCodec(benchmark::State &state)
{
    LtImage image = Picture();
    for (auto _ : state) {
        void *data = nullptr;
        LtNat32 size = 0;
        if (LiDriverJPGCompress(image, &data, &size) != 0)
            state.SkipWithError("compression failed");
        benchmark::DoNotOptimize(size);
        LiDeallocate(data);
    }
    Rate(state);
}

void BM_KitWriter(benchmark::State &state)
{
    LtImage image = Picture();
    _LtDriver *driver = LiDriverFindFromName("lidrvjpg");
    FILE *sink = std::fopen("/dev/null", "wb");
    LtData pointer = RlDataPointer(sink);
    LiDriverSetControl(driver, RL_JPG_CONTROL_FILE, &pointer);
    for (auto _ : state) {
        LtStatus status = LiDriverImageBegin(driver, 0, kSide - 1, 0, kSide - 1);
        for (LtNat32 y = 0; y < kSide; ++y)
            status |= LiDriverScanRGBNat8(driver, LtInt32(y), image->data + size_t{y} * image->stride);
        status |= LiDriverImageEnd(driver);
        if (status)
            state.SkipWithError("writing failed");
    }
    std::fclose(sink);
    Rate(state);
}

void BM_Cjpeg(benchmark::State &state)
{
    const std::string command = "cjpeg -quality 85 -baseline '" + PicturePpm() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cjpeg failed");
    Rate(state);
}

BENCHMARK(BM_KitCodec)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KitWriter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryDriver);
    LiInstallModule(LiEntryDriverJPG);
    LiSystemStart();
    PicturePpm();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_KitCodec/real_time", "BM_Cjpeg/real_time"}, {"BM_KitWriter/real_time", "BM_Cjpeg/real_time"}});
    benchmark::Shutdown();
    const std::string ppm = PicturePpm();
    std::remove(ppm.c_str());
    rmdir(ppm.substr(0, ppm.rfind('/')).c_str());
    LiSystemTerminate();
    return 0;
}
