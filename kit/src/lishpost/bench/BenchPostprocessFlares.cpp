// The lens-flare drawing of four bright pixels at three doubling image
// sizes, on one worker and on sixteen, beside ImageMagick's convolution
// with a disc as wide as the flare's glow at full size (its time includes
// reading and writing the image file, which the kit's run does not).
// Milliseconds per megapixel are printed as counters; the ratios of times
// per iteration after the runs.
#include "BenchRatio.h"
#include "SetFuzzKit.h"
#include "TkTestRunProgram.h"
#include "limultit.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "mt_vars.h"
#include "sb_vars.h"
#include "si_slist.h"
#include "ss_entry.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Times the lens flares filter on a dim synthetic image with four very bright pixels against an
// external convert process. Bright places those pixels and Level builds the colours on it, though
// the file can hold only 255 where the kit's buffer is given 800. Started sets the kit up once,
// and each kit run then hands over its own worker count before it makes buffer and filter. Both
// kinds of run report through Counter, so their figures share one unit.
LI_EXPORT LtStatus LiEntryDriver(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // Six pairs come from three peer runs: the convert run of a size is set against both the
    // 1-worker and the 16-worker kit run of that size.
    for (int n : {64, 128, 256})
        for (int workers : {1, 16})
            pairs.push_back(
                {"BM_KitFlares/" + std::to_string(workers) + "/" + std::to_string(n) + "/real_time",
                 "BM_MagickDisk/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

// The glow radius in degrees and the field of view of the flare.
constexpr double kGlowRadius = 8.0, kFov = 50.0;

LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    status |= LiShaderClassCreate(kLiPostprocessClass, "postprocess");
    status |= rls_none_postprocess();
    status |= rls_matrix_postprocess();
    status |= rls_interlace_postprocess();
    return status | rls_lens_flares_postprocess();
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = Constructors,
        .name = "bench constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

bool Started()
{
    // A static local is initialised once, so the kit starts on the first call and a failure is
    // remembered: later calls return the same false without another try.
    static const bool started = [] {
        LiSystemTerminate();
        if (!SetFuzzKitStart({LiEntryDriver, LiEntryScreenBuffer, LiEntryMultiThread, LiEntryPostprocess,
                              ConstructorsEntry}))
            return false;
        RlMultiThreadSetWorkers(RlMultiThreadStandardWorkers());
        LtData on = RlDataNat32(1, LtTypeBoolean);
        return LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on) == 0;
    }();
    return started;
}

bool Bright(int x, int y, int n)
{
    // Integer division puts the pixels at (16, 21), (32, 32), (48, 12) and (12, 51) for n = 64.
    // They stay four separate pixels at each size used, so the number of flares does not grow with
    // the image.
    return (x == n / 4 && y == n / 3) || (x == n / 2 && y == n / 2) || (x == 3 * n / 4 && y == n / 5) ||
           (x == n / 5 && y == 4 * n / 5);
}

double Level(int x, int y, int c, int n)
{
    // The background reaches at most 63 / 255, about 0.25, which keeps it far below the 800 of the
    // bright pixels.
    return Bright(x, y, n) ? 800.0 : ((x * 37 + y * 91 + c * 53) % 64) / 255.0;
}

std::string Folder()
{
    static const std::string folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / "pp-flare-bench-XXXXXX").string();
        return mkdtemp(f.data()) ? f : std::string();
    }();
    return folder;
}

void Counter(benchmark::State &state, int n)
{
    // Dividing by 1e9 instead of 1e6 makes the inverted rate milliseconds: 65536 pixels in 6.5536
    // ms give 100. The benchmark:: prefix is needed because this function is itself called
    // Counter.
    state.counters["ms_per_megapixel"] =
        benchmark::Counter(double(state.iterations()) * double(n) * n / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_KitFlares(benchmark::State &state)
{
    if (!Started()) {
        state.SkipWithError("kit did not start");
        return;
    }
    const int workers = int(state.range(0)), n = int(state.range(1));
    // Each run sets the count for itself, so its result does not rest on which run came before.
    const LtData count = RlDataNat32(LtNat32(workers), LtTypeInt32);
    LiControlSet(0x520001, &count);
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 size[2] = {LtNat32(n), LtNat32(n)};
    LtData pair{};
    pair.type = kRlSbNat32Ptr;
    pair.value.ptr = size;
    LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR);
    std::vector<double> line(3 * size_t(n));
    LtShader f = LiShaderCreate(kLiPostprocessClass, "lens flares");
    LtShaderReference *ring = LiShaderReferenceCreate(f);
    for (auto _ : state) {
        state.PauseTiming();
        // The buffer is filled again with the clock stopped, so each iteration starts from the
        // same image whatever the last one left there.
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    line[3 * x + c] = Level(x, y, c, n);
            LiScreenBufferSetScanRGBFloat(b, LtNat32(y), line.data());
        }
        LiScreenBufferSet(b);
        LiPostprocessListSet(ring);
        state.ResumeTiming();
        if (LiExecute(0x440002))
            state.SkipWithError("the list failed");
    }
    LiPostprocessListSet(nullptr);
    LiScreenBufferSet(nullptr);
    LiShaderReferenceDestroy(ring, 0);
    LiShaderDestroy(f);
    LiScreenBufferDestroy(b);
    Counter(state, n);
}

// The disc radius is cut to a whole number of pixels: 8 * n / 50 gives 10, 20 and 40 for n = 64,
// 128 and 256, so the kernel grows along with the image.
void BM_MagickDisk(benchmark::State &state)
{
    const int n = int(state.range(0));
    const std::string in = Folder() + "/in" + std::to_string(n) + ".ppm", out = Folder() + "/out.ppm";
    {
        std::ofstream f(in);
        f << "P3\n" << n << " " << n << "\n255\n";
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    f << (Bright(x, y, n) ? 255 : int(Level(x, y, c, n) * 255 + 0.5)) << "\n";
    }
    // The glow's radius in pixels at full size.
    const std::string disk = "Disk:" + std::to_string(int(kGlowRadius * n / kFov));
    for (auto _ : state) {
        if (TkTestRunProgram(
                {"convert", in, "-define", "convolve:scale=!", "-morphology", "Convolve", disk, out}) != 0)
            state.SkipWithError("convert failed");
    }
    Counter(state, n);
}

// The order has to match how BM_KitFlares reads its ranges and how BenchPairs spells the names:
// workers first, then size.
void KitSizes(benchmark::internal::Benchmark *b)
{
    for (int workers : {1, 16})
        for (int n : {64, 128, 256})
            b->Args({workers, n});
}

BENCHMARK(BM_KitFlares)->Apply(KitSizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagickDisk)->Arg(64)->Arg(128)->Arg(256)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
