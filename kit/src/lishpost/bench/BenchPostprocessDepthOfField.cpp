// The depth-of-field scatter blur at three doubling image sizes beside
// ImageMagick's disc convolution of the same image at the largest circle
// (radius 7) in the same run. The image's depths spread the blur circles
// from 0 to 7 pixels across its width, so the kit's time covers kernels of
// every size up to the peer's. The blur runs on the calling thread, so the
// kit's worker count does not enter its time. Seconds per megapixel are
// printed as counters; the ratios of times per iteration after the runs.
#include "BenchRatio.h"
#include "SetFuzzKit.h"
#include "TkTestRunProgram.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "liview.h"
#include "sb_vars.h"
#include "si_slist.h"
#include "ss_entry.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Times one run of the depth-of-field filter on a synthetic square image against an external
// convert process given the same colours. Started brings the kit up once and leaves a view in
// g_view, which each kit run then sizes to its own image. Level supplies the colours to both
// sides, and Distance turns a wanted blur circle into the depth stored beside them. BenchPairs
// names the runs to compare, so its strings have to follow the registrations at the end.
LI_EXPORT LtStatus LiEntryDriver(LtNat32 query, LtData *answer);

// The strings have to equal the names Google Benchmark builds from function, argument and
// UseRealTime, such as BM_KitDepthOfField/128/real_time.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : {128, 256, 512})
        pairs.push_back({"BM_KitDepthOfField/" + std::to_string(n) + "/real_time",
                         "BM_MagickDisk/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

constexpr double kLargest = 7;
constexpr double kPi = 3.14159265358979323846;

LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    status |= LiShaderClassCreate(kLiPostprocessClass, "postprocess");
    return status | rls_depth_of_field_postprocess();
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

// Null until Started has run. One view serves all sizes, so a kit run has to set its own
// resolution on it.
LtView g_view = nullptr;

bool Started()
{
    static const bool started = [] {
        LiSystemTerminate();
        if (!SetFuzzKitStart({LiEntryDriver, LiEntryScreenBuffer, LiEntryPostprocess, ConstructorsEntry}))
            return false;
        LtData on = RlDataNat32(1, LtTypeBoolean);
        g_view = LiViewCreate();
        const double eye[3] = {0, 0, 5}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        return g_view && LiViewSet(g_view) == 0 && LiViewSetPinhole(g_view, eye, at, up, 2, 45) == 0 &&
               LiViewSetClipping(g_view, 0.1, 1000) == 0 &&
               LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on) == 0;
    }();
    return started;
}

// For x = 10, y = 2, c = 1 the sum is 605, which leaves 93 and gives 93 / 255. Results stay within
// 0 to 1 and are whole 255ths, so the 8-bit file holds them exactly.
double Level(int x, int y, int c)
{
    return ((x * 37 + y * 91 + c * 53) % 256) / 255.0;
}

// The distance nearer than the focus (f-number 1, focus plane 2, 50 mm)
// whose blur circle on an n-pixel image is c.
double Distance(int n, double c)
{
    // v is the image distance of the focus plane by the thin lens equation, and ppu the pixels per
    // unit there for a 45 degree view. The circle c = ppu * A * (image - v) / image is solved for
    // image. With c = 0 the result is 2; with n = 128 and c = 7 it is about 0.71. c has to stay
    // below ppu * A, about 151 pixels at n = 128.
    const double f = 0.05, s = 2, A = f, v = s * f / (s - f);
    const double ppu = n / (2 * std::tan(22.5 * kPi / 180) * v);
    const double image = v / (1 - c / (ppu * A));
    return image * f / (image - f);
}

std::string Folder()
{
    static const std::string folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / "pp-dof-bench-XXXXXX").string();
        return mkdtemp(f.data()) ? f : std::string();
    }();
    return folder;
}

void BM_KitDepthOfField(benchmark::State &state)
{
    if (!Started()) {
        state.SkipWithError("kit did not start");
        return;
    }
    const int n = int(state.range(0));
    LiViewSetResolution(g_view, LtNat32(n), LtNat32(n), 1.0);
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 size[2] = {LtNat32(n), LtNat32(n)};
    LtData pair{};
    pair.type = kRlSbNat32Ptr;
    pair.value.ptr = size;
    LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_DEPTH);
    std::vector<double> line(4 * size_t(n));
    LtShader dof = LiShaderCreate(kLiPostprocessClass, "depth of field");
    // Distance assumes an f-number of 1 and a focus plane at 2, so a change here has to be made
    // there too.
    const LtData one = RlDataReal(1.0, LtTypeFloat), plane = RlDataReal(2.0, LtTypeFloat);
    LiShaderSetArg(dof, "aperture", &one);
    LiShaderSetArg(dof, "focus plane", &plane);
    LtShaderReference *ring = LiShaderReferenceCreate(dof);
    for (auto _ : state) {
        state.PauseTiming();
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                for (int c = 0; c < 3; ++c)
                    line[4 * x + c] = Level(x, y, c);
                // The first column gets circle 0 and the last circle 7. The fourth value of a
                // pixel is the squared distance, so the left edge holds 4.
                const double d = Distance(n, kLargest * x / (n - 1));
                line[4 * x + 3] = d * d;
            }
            LiScreenBufferSetScanRGBZFloat(b, LtNat32(y), line.data());
        }
        LiScreenBufferSet(b);
        LiPostprocessListSet(ring);
        state.ResumeTiming();
        if (LiExecute(0x440001))
            state.SkipWithError("the list failed");
    }
    LiPostprocessListSet(nullptr);
    LiScreenBufferSet(nullptr);
    LiShaderReferenceDestroy(ring, 0);
    LiShaderDestroy(dof);
    LiScreenBufferDestroy(b);
    // The value is the megapixels done in all iterations; kIsRate divides it by the time and
    // kInvert turns the result over into seconds per megapixel.
    state.counters["s_per_megapixel"] =
        benchmark::Counter(double(state.iterations()) * double(n) * n / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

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
                    f << int(Level(x, y, c) * 255 + 0.5) << "\n";
    }
    for (auto _ : state) {
        if (TkTestRunProgram({"convert", in, "-define", "convolve:scale=!", "-morphology", "Convolve",
                              "Disk:" + std::to_string(int(kLargest)), out}) != 0)
            state.SkipWithError("convert failed");
    }
    state.counters["s_per_megapixel"] =
        benchmark::Counter(double(state.iterations()) * double(n) * n / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Wall time is needed for a fair ratio, since the peer's work happens in a child process whose CPU
// time is not this process's own.
BENCHMARK(BM_KitDepthOfField)->Arg(128)->Arg(256)->Arg(512)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagickDisk)->Arg(128)->Arg(256)->Arg(512)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
