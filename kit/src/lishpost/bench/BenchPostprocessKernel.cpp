// The "matrix" filter's kernel evaluation at three doubling image sizes,
// with 3 x 3 and 15 x 15 kernels, beside ImageMagick's and OpenImageIO's
// convolutions of the same image in the same run (their times include
// reading and writing the image files, which the kit's run does not). The
// kernel evaluation runs on the calling thread, so the kit's worker count
// does not enter its time. Seconds per megapixel are printed as counters;
// the ratios of times per iteration after the runs.
#include "BenchRatio.h"
#include "SetFuzzKit.h"
#include "TkTestRunProgram.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "sb_vars.h"
#include "si_slist.h"
#include "ss_entry.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Times the matrix filter with a square kernel of equal weights against two external programs that
// apply the same box to the same picture. Level gives the colours, written as floats to the kit's
// buffer and as 8-bit text to the file each program reads. Started sets up the kit once for all
// kit runs, while the peers need only the folder from Folder. Sizes registers the same kernel and
// image sizes for all three, which is what lets BenchPairs match them by name.
LI_EXPORT LtStatus LiEntryDriver(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // Each kit run appears in two pairs, once per peer, which makes 12 pairs from 6 kit runs. The
    // kernel size comes before the image size, as in Sizes.
    for (int k : {3, 15})
        for (int n : {128, 256, 512})
            for (const char *peer : {"BM_MagickConvolve/", "BM_OiioConvolve/"})
                pairs.push_back({"BM_KitMatrix/" + std::to_string(k) + "/" + std::to_string(n) + "/real_time",
                                 peer + std::to_string(k) + "/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

// Joining with |= runs each step even after a failure and keeps a non-zero status from any of
// them.
LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    status |= LiShaderClassCreate(kLiPostprocessClass, "postprocess");
    return status | rls_matrix_postprocess();
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    // The table is static, so pointers into it stay good after the call returns. Its initialise
    // member is how Constructors reaches the kit.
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
    static const bool started = [] {
        LiSystemTerminate();
        if (!SetFuzzKitStart({LiEntryDriver, LiEntryScreenBuffer, LiEntryPostprocess, ConstructorsEntry}))
            return false;
        LtData on = RlDataNat32(1, LtTypeBoolean);
        return LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on) == 0;
    }();
    return started;
}

double Level(int x, int y, int c)
{
    return ((x * 37 + y * 91 + c * 53) % 256) / 255.0;
}

std::string Folder()
{
    // The folder is made once and shared by all peer runs. mkdtemp writes the final name over the
    // XXXXXX in place, so it needs the string's writable data.
    static const std::string folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / "pp-bench-XXXXXX").string();
        return mkdtemp(f.data()) ? f : std::string();
    }();
    return folder;
}

void BM_KitMatrix(benchmark::State &state)
{
    if (!Started()) {
        state.SkipWithError("kit did not start");
        return;
    }
    const int k = int(state.range(0)), n = int(state.range(1));
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 size[2] = {LtNat32(n), LtNat32(n)};
    LtData pair{};
    pair.type = kRlSbNat32Ptr;
    pair.value.ptr = size;
    LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR);
    // The filter is given a bare pointer to weights, so the vector has to outlive the shader; it
    // does, as the shader is destroyed before this function returns.
    std::vector<double> line(3 * size_t(n)), weights(size_t(k) * k, 1.0);
    LtShader m = LiShaderCreate(kLiPostprocessClass, "matrix");
    // The one value k serves as both rows and columns, so weights must hold k * k entries: 9 or
    // 225.
    LtData rows = RlDataNat32(LtNat32(k), LtTypeInt32), matrix = RlDataPointer(weights.data());
    LiShaderSetArg(m, "rows", &rows);
    LiShaderSetArg(m, "columns", &rows);
    LiShaderSetArg(m, "matrix", &matrix);
    LtShaderReference *ring = LiShaderReferenceCreate(m);
    for (auto _ : state) {
        state.PauseTiming();
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    line[3 * x + c] = Level(x, y, c);
            LiScreenBufferSetScanRGBFloat(b, LtNat32(y), line.data());
        }
        LiScreenBufferSet(b);
        LiPostprocessListSet(ring);
        state.ResumeTiming();
        if (LiExecute(0x440001))
            state.SkipWithError("the list failed");
    }
    // The list and the current buffer are cleared first, so the kit no longer has them set when
    // the ring, the shader and the buffer are destroyed.
    LiPostprocessListSet(nullptr);
    LiScreenBufferSet(nullptr);
    LiShaderReferenceDestroy(ring, 0);
    LiShaderDestroy(m);
    LiScreenBufferDestroy(b);
    state.counters["s_per_megapixel"] =
        benchmark::Counter(double(state.iterations()) * double(n) * n / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MagickConvolve(benchmark::State &state)
{
    const int k = int(state.range(0)), n = int(state.range(1));
    const std::string in = Folder() + "/in" + std::to_string(n) + ".ppm", out = Folder() + "/out.ppm";
    {
        // The inner block closes the stream, and so flushes the file, before convert opens it.
        std::ofstream f(in);
        f << "P3\n" << n << " " << n << "\n255\n";
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    f << int(Level(x, y, c) * 255 + 0.5) << "\n";
    }
    // Builds ImageMagick's own kernel notation, which for k = 3 is 3x3: followed by nine ones with
    // commas between them. The ! in convolve:scale then normalises the sum, so each weight counts
    // as 1 / 9 and brightness is kept.
    const std::string kernel = std::to_string(k) + "x" + std::to_string(k) + ":" + [&] {
        std::string w;
        for (int i = 0; i < k * k; ++i)
            w += i ? ",1" : "1";
        return w;
    }();
    for (auto _ : state) {
        if (TkTestRunProgram(
                {"convert", in, "-define", "convolve:scale=!", "-morphology", "Convolve", kernel, out}) != 0)
            state.SkipWithError("convert failed");
    }
    state.counters["s_per_megapixel"] =
        benchmark::Counter(double(state.iterations()) * double(n) * n / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// OpenImageIO's convolution with a box kernel of the same size (its box
// is normalised, as the kit's weights are by their sum).
void BM_OiioConvolve(benchmark::State &state)
{
    const int k = int(state.range(0)), n = int(state.range(1));
    const std::string in = Folder() + "/in" + std::to_string(n) + ".ppm", out = Folder() + "/oiio.ppm";
    {
        std::ofstream f(in);
        f << "P3\n" << n << " " << n << "\n255\n";
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    f << int(Level(x, y, c) * 255 + 0.5) << "\n";
    }
    // The box is given by its full width, such as 15x15, and not by a radius.
    const std::string size = std::to_string(k) + "x" + std::to_string(k);
    for (auto _ : state) {
        // oiiotool works on a stack: the image is pushed, then the kernel, and --convolve takes
        // both. The arguments therefore have to stay in this order.
        if (TkTestRunProgram({"oiiotool", in, "--kernel", "box", size, "--convolve", "-o", out}) != 0)
            state.SkipWithError("oiiotool failed");
    }
    state.counters["s_per_megapixel"] =
        benchmark::Counter(double(state.iterations()) * double(n) * n / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Both numbers go into the run names, so a size changed here has to be changed in BenchPairs as
// well.
void Sizes(benchmark::internal::Benchmark *b)
{
    for (int k : {3, 15})
        for (int n : {128, 256, 512})
            b->Args({k, n});
}

BENCHMARK(BM_KitMatrix)->Apply(Sizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagickConvolve)->Apply(Sizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OiioConvolve)->Apply(Sizes)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
