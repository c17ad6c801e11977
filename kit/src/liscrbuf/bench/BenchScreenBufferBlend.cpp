// A 4096 x 4096 RGBA picture blended over an RGB one in a screen buffer,
// beside ImageMagick's `composite -compose over` of the same two pictures.
// The buffer's run writes the RGB picture's rows, turns blending on and
// writes the RGBA picture's rows as float lines (converted from its bytes
// row by row, as a renderer hands them over). composite reads the two
// pictures from PAM/PPM files in the page cache and writes to null:, so its
// time includes starting the program and decoding the files. Rates are in
// megapixels of the blended picture a second of wall-clock time (composite
// runs in a child process).
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "dr_drivr.h"
#include "liscrbuf.h"
#include "limemman.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr LtNat32 kSide = 4096;
constexpr double kMegapixels = double(kSide) * kSide / 1e6;

std::vector<unsigned char> Noise(size_t count, unsigned seed)
{
    std::vector<unsigned char> bytes(count);
    std::mt19937 random(seed);
    for (auto &b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

const std::vector<unsigned char> &Under()
{
    static const std::vector<unsigned char> bytes = Noise(size_t{3} * kSide * kSide, 7);
    return bytes;
}

const std::vector<unsigned char> &Over()
{
    static const std::vector<unsigned char> bytes = Noise(size_t{4} * kSide * kSide, 8);
    return bytes;
}

// The folder holding under.ppm and over.pam, made once.
const std::string &Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/benchblendXXXXXX";
        if (!mkdtemp(name))
            std::abort();
        const std::string side = std::to_string(kSide);
        auto write = [&](const std::string &file, const std::string &header,
                         const std::vector<unsigned char> &bytes) {
            FILE *out = std::fopen((std::string(name) + "/" + file).c_str(), "wb");
            if (!out || std::fwrite(header.data(), 1, header.size(), out) != header.size() ||
                std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
                std::abort();
        };
        write("under.ppm", "P6\n" + side + " " + side + "\n255\n", Under());
        write("over.pam",
              "P7\nWIDTH " + side + "\nHEIGHT " + side +
                  "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
              Over());
        return std::string(name);
    }();
    return folder;
}

void Rate(benchmark::State &state)
{
    state.counters["MP/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BufferBlend4096(benchmark::State &state)
{
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 size[2] = {kSide, kSide};
    LtData pair{};
    pair.type = 13;
    pair.value.ptr = size;
    if (LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair) != 0 ||
        LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA) != 0) {
        state.SkipWithError("no buffer");
        LiScreenBufferDestroy(b);
        return;
    }
    const LtData on = RlDataNat32(1, LtTypeBoolean), off = RlDataNat32(0, LtTypeBoolean);
    const std::vector<unsigned char> &under = Under(), &over = Over();
    std::vector<double> line(size_t{4} * kSide);
    for (auto _ : state) {
        LtStatus status = LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_BLEND, &off);
        for (LtNat32 r = 0; r < kSide; ++r)
            status |= LiScreenBufferSetScanRGBNat8(b, r, under.data() + size_t{3} * kSide * r);
        status |= LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_BLEND, &on);
        for (LtNat32 r = 0; r < kSide; ++r) {
            const unsigned char *row = over.data() + size_t{4} * kSide * r;
            for (size_t i = 0; i < line.size(); ++i)
                line[i] = row[i] * (1.0 / 255.0);
            status |= LiScreenBufferSetScanRGBAFloat(b, r, line.data());
        }
        if (status)
            state.SkipWithError("a write failed");
    }
    LiScreenBufferDestroy(b);
    Rate(state);
}

void BM_CompositeOver4096(benchmark::State &state)
{
    const std::string command = "composite -compose over '" + Folder() + "/over.pam' '" + Folder() +
                                "/under.ppm' null: > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("composite failed");
    Rate(state);
}

BENCHMARK(BM_BufferBlend4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeOver4096)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryDriver);
    LiInstallModule(LiEntryScreenBuffer);
    LiSystemStart();
    Folder();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_BufferBlend4096/real_time", "BM_CompositeOver4096/real_time"}});
    benchmark::Shutdown();
    for (const char *file : {"/under.ppm", "/over.pam"})
        std::remove((Folder() + file).c_str());
    rmdir(Folder().c_str());
    LiSystemTerminate();
    return 0;
}
