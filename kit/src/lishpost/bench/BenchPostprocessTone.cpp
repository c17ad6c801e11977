// The tone post-processing of an HDR image at three doubling sizes: the
// contrast-scale measurement followed by the "tone" pass over a "scale"
// tone list, beside pfstools' Drago operator (pfsin | pfstmo_drago03 |
// pfsout) on the same image in the same run. The peer's time includes
// reading and writing the image files and its three processes, which the
// kit's run does not. The tone shaders work on the whole image on the
// calling thread, so the kit's worker count does not enter their time.
// Seconds per megapixel are printed as counters; the ratio of times per
// iteration after the runs.
#include "BenchRatio.h"
#include "SetFuzzKit.h"
#include "TkTestRunProgram.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "lishslte.h"
#include "sb_vars.h"
#include "si_slist.h"
#include "ss_entry.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryDriver(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : {256, 512, 1024})
        pairs.push_back({"BM_KitTone/" + std::to_string(n) + "/real_time",
                         "BM_PfsDrago/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    status |= LiShaderClassCreate(kLiPostprocessClass, "postprocess");
    status |= rls_tone_contrast_scale_postpro();
    status |= rls_tone_postprocess();
    return status | rls_scale_tone();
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
    static const bool started = [] {
        LiSystemTerminate();
        if (!SetFuzzKitStart({LiEntryDriver, LiEntryScreenBuffer, LiEntryPostprocess, ConstructorsEntry}))
            return false;
        LtData on = RlDataNat32(1, LtTypeBoolean);
        return LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on) == 0;
    }();
    return started;
}

// Six decades of brightness across the image, tinted by row.
float Level(int x, int y, int c, int n)
{
    const double decades = 6.0 * x / (n - 1) - 3.0;
    return float(std::pow(10.0, decades) * (0.5 + 0.5 * ((y + 17 * c) % n) / double(n)));
}

std::string Folder()
{
    static const std::string folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / "pp-tone-bench-XXXXXX").string();
        return mkdtemp(f.data()) ? f : std::string();
    }();
    return folder;
}

void BM_KitTone(benchmark::State &state)
{
    if (!Started()) {
        state.SkipWithError("kit did not start");
        return;
    }
    const int n = int(state.range(0));
    LtScreenBuffer b = LiScreenBufferCreate();
    LtNat32 size[2] = {LtNat32(n), LtNat32(n)};
    LtData pair{};
    pair.type = kRlSbNat32Ptr;
    pair.value.ptr = size;
    LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
    LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR);
    std::vector<double> line(3 * size_t(n));
    LtShader measure = LiShaderCreate(kLiPostprocessClass, "tone contrast scale");
    const LtData display = RlDataReal(100.0, LtTypeFloat);
    LiShaderSetArg(measure, "max display luminance", &display);
    LtShader scale = LiShaderCreate(0x5000C, "scale");
    LtShaderReference *tones = LiShaderReferenceCreate(scale);
    LtShader tone = LiShaderCreate(kLiPostprocessClass, "tone");
    const LtData list = RlDataPointer(tones);
    LiShaderSetArg(tone, "tone list", &list);
    LtShaderReference *ring =
        LiShaderReferenceAppend(LiShaderReferenceCreate(measure), LiShaderReferenceCreate(tone));
    if (!measure || !scale || !tone || !tones || !ring) {
        state.SkipWithError("the tone shaders were not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    line[3 * x + c] = Level(x, y, c, n);
            LiScreenBufferSetScanRGBFloat(b, LtNat32(y), line.data());
        }
        LiScreenBufferSet(b);
        LiPostprocessListSet(ring);
        state.ResumeTiming();
        if (LiExecute(0x440001))
            state.SkipWithError("the list failed");
    }
    LiPostprocessListSet(nullptr);
    LiScreenBufferSet(nullptr);
    LiShaderReferenceDestroy(ring, 1);
    LiShaderReferenceDestroy(tones, 1);
    LiScreenBufferDestroy(b);
    state.counters["s_per_megapixel"] =
        benchmark::Counter(double(state.iterations()) * double(n) * n / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same image as a little-endian PFM (rows bottom to top) for pfsin.
void WritePfm(const std::string &path, int n)
{
    std::ofstream f(path, std::ios::binary);
    f << "PF\n" << n << " " << n << "\n-1.0\n";
    std::vector<float> row(3 * size_t(n));
    for (int y = n - 1; y >= 0; --y) {
        for (int x = 0; x < n; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = Level(x, y, c, n);
        f.write(reinterpret_cast<const char *>(row.data()), std::streamsize(row.size() * sizeof(float)));
    }
}

void BM_PfsDrago(benchmark::State &state)
{
    const int n = int(state.range(0));
    const std::string in = Folder() + "/in" + std::to_string(n) + ".pfm", out = Folder() + "/out.pfm";
    WritePfm(in, n);
    // The three programs joined by pipes; both paths are this run's own.
    const std::string pipeline = "pfsin '" + in + "' | pfstmo_drago03 | pfsout '" + out + "'";
    for (auto _ : state) {
        if (TkTestRunProgram({"/bin/sh", "-c", pipeline}) != 0)
            state.SkipWithError("the pfstools pipeline failed");
    }
    state.counters["s_per_megapixel"] =
        benchmark::Counter(double(state.iterations()) * double(n) * n / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_KitTone)->Arg(256)->Arg(512)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PfsDrago)->Arg(256)->Arg(512)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
