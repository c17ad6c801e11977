// The line integral convolution (integral length 10 along a swirling
// field) and the painting (one mark of radius up to 4 per 20 pixels) over
// pictures of 90,000, 180,000 and 360,000 pixels, each beside ImageMagick
// on the same picture in the same run: a motion blur of the same length
// for the convolution, its oil-paint filter of radius 4 for the painting.
// The shipped library is started as a host starts it.
#include "BenchRatio.h"
#include "KitHost.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "linpr.h"
#include "np_sketch.h"
#include "si_slist.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// Times two screen-buffer post-process shaders against ImageMagick commands on the same procedural
// picture. A benchmark's argument picks a size; Picture starts the kit and fills a colour and
// depth buffer of that size, and Time runs the given shader over it. The ImageMagick side writes
// the same Grain values to a file and times a shell command on it. BenchPairs ties the two sides
// together by run name, so its strings must follow the registrations below.
LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32, LtData *);

namespace
{

// Width and height, indexed by the benchmark argument 0 to 2; the middle one gives 566 x 318 =
// 179,988 pixels.
const LtNat32 kSizes[3][2] = {{400, 225}, {566, 318}, {800, 450}};

} // namespace

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // UseRealTime adds the "/real_time" ending to a run's name, so index 0 must read
    // "BM_NprLic/0/real_time" to be found.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        pairs.push_back({"BM_NprLic/" + n + "/real_time", "BM_MagickMotionBlur/" + n + "/real_time"});
        pairs.push_back({"BM_NprPainting/" + n + "/real_time", "BM_MagickPaint/" + n + "/real_time"});
    }
    return pairs;
}

namespace
{

// The product of sine and cosine stays within -1 to 1, so the result stays within 0 to 1 and
// scales straight to a byte. It depends on nothing but its arguments, which keeps both sides'
// pictures alike; k shifts the channels apart.
double Grain(LtNat32 x, LtNat32 y, int k)
{
    return 0.5 + 0.5 * std::sin(x * 0.37 + y * 0.73 + k * 1.9) * std::cos(x * 0.11 - y * 0.05 * k);
}

// The kit with the screen buffers, the post-process and the NPR modules,
// and a picture with depth of the size.
struct Picture
{
    explicit Picture(int which) : W(kSizes[which][0]), H(kSizes[which][1])
    {
        LiSystemTerminate();
        StartKit(Modules::NoOpenGL);
        LiInstallModule(LiEntryVirtualMachine);
        LiInstallModule(LiEntryHiddenLine);
        LiInstallModule(LiEntryScreenBuffer);
        LiInstallModule(LiEntryPostprocess);
        LiInstallModule(LiEntryNPR);
        LiSystemStart();
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on);
        buffer = LiScreenBufferCreate();
        // The resolution goes in before the allocation, which is itself given no size.
        LtNat32 size[2] = {W, H};
        LtData pair{};
        pair.type = 13;
        pair.value.ptr = size;
        LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
        LiScreenBufferAllocateData(buffer, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_DEPTH);
        Fill();
        field = LiNPRVectorFieldCreate(W, H);
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x) {
                // The direction from the centre, turned by 1.2 radians, gives a spiral of unit
                // vectors. In the 800 x 450 picture, x = 500, y = 225 has angle 0 + 1.2, so about
                // (0.36, 0.93).
                const double a = std::atan2(y - H / 2.0, x - W / 2.0) + 1.2;
                field->cells[2 * (size_t{y} * W + x)] = std::cos(a);
                field->cells[2 * (size_t{y} * W + x) + 1] = std::sin(a);
            }
    }
    void Fill()
    {
        std::vector<double> row(4 * size_t{W});
        for (LtNat32 y = 0; y < H; ++y) {
            for (LtNat32 x = 0; x < W; ++x) {
                for (int k = 0; k < 3; ++k)
                    row[4 * x + k] = Grain(x, y, k);
                // Depth runs from 1 to 7 in diagonal bands: x = 5, y = 4 gives 1 + 9 % 7 = 3.
                row[4 * x + 3] = 1 + (x + y) % 7;
            }
            LiScreenBufferSetScanRGBZFloat(buffer, y, row.data());
        }
    }
    ~Picture()
    {
        // The field and buffer go while the kit is still up; the restart then leaves a running
        // system for the next Picture to terminate.
        LiNPRVectorFieldDestroy(field);
        LiScreenBufferDestroy(buffer);
        LiSystemTerminate();
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiSystemStart();
    }
    // Times runs of the shader, each over a fresh picture, and frees it.
    void Time(benchmark::State &state, LtShader s)
    {
        for (auto _ : state) {
            // Refilling is kept off the clock, and stops a run from starting on the previous run's
            // result.
            state.PauseTiming();
            Fill();
            state.ResumeTiming();
            benchmark::DoNotOptimize(Run(s));
        }
        state.counters["pixels"] = double(W) * H;
        LiShaderDestroy(s);
    }
    LtStatus Run(LtShader s)
    {
        LtShaderReference *list = LiShaderListCreate(1, &s);
        LiPostprocessListSet(list);
        LiScreenBufferSet(buffer);
        const LtStatus status = LiExecute(0x440001);
        // Both settings are cleared before the list is destroyed, so the kit isn't left holding
        // it. The shader itself must survive this, as Time runs it again.
        LiPostprocessListSet(nullptr);
        LiScreenBufferSet(nullptr);
        LiShaderReferenceDestroy(list, 0);
        return status;
    }
    LtNat32 W, H;
    LtScreenBuffer buffer = nullptr;
    RlNPRVectorField *field = nullptr;
};

void BM_NprLic(benchmark::State &state)
{
    Picture p(int(state.range(0)));
    LtShader s = LiShaderCreate(0x440001, "line integral convolution");
    // The shader is given the Picture's own field; Time destroys the shader before p goes out of
    // scope.
    const LtData f = RlDataPointer(p.field), length = RlDataReal(10.0, LtTypeFloat);
    LiShaderSetArg(s, "vector field", &f);
    LiShaderSetArg(s, "integral length", &length);
    p.Time(state, s);
}
BENCHMARK(BM_NprLic)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NprPainting(benchmark::State &state)
{
    Picture p(int(state.range(0)));
    LtShader s = LiShaderCreate(0x440001, "painting");
    // Integer division: 400 x 225 gives 4,500 marks, and 566 x 318 gives 8,999.
    const LtData count = RlDataNat32(p.W * p.H / 20, LtTypeInt32), variation = RlDataReal(0.5, LtTypeFloat);
    LiShaderSetArg(s, "mark count", &count);
    LiShaderSetArg(s, "mark variation", &variation);
    p.Time(state, s);
}
BENCHMARK(BM_NprPainting)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

// ImageMagick on the same picture, written once before timing.
void Magick(benchmark::State &state, const std::string &operation)
{
    const LtNat32 W = kSizes[state.range(0)][0], H = kSizes[state.range(0)][1];
    char folder[] = "/tmp/nprsketchbenchXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/in.ppm", out = std::string(folder) + "/out.ppm";
    if (FILE *f = std::fopen(in.c_str(), "wb")) {
        std::fprintf(f, "P6 %u %u 255\n", W, H);
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                for (int k = 0; k < 3; ++k)
                    std::fputc(int(Grain(x, y, k) * 255), f);
        std::fclose(f);
    }
    // The timed command covers process start, reading and writing as well as the filter. If the
    // input could not be written, convert fails and the run is reported as skipped.
    const std::string command = "convert " + in + " " + operation + " " + out + " 2>/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ImageMagick convert is needed");
            break;
        }
    // The files go first because rmdir removes only an empty folder.
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
}

void BM_MagickMotionBlur(benchmark::State &state)
{
    // Radius 0 leaves the kernel size to ImageMagick, worked out from the sigma of 10; 30 is the
    // angle in degrees.
    Magick(state, "-motion-blur 0x10+30");
}
BENCHMARK(BM_MagickMotionBlur)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MagickPaint(benchmark::State &state)
{
    Magick(state, "-paint 4");
}
BENCHMARK(BM_MagickPaint)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
