// 10^6 evaluations of each colour shader of the standard set ("plain",
// "wrapped image", "wrapped filtered image", by the point-sampled entry the
// scan-line renderer runs) beside a hand-written loop of the same formula:
// the constant colour, and the image's nearest texel at (s, t) divided by
// the repeat's size, wrapped into the unit square (times the filter colour).
// The ratio of each pair is printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "si_entry.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "limemman.h"
#include "lishader.h"
#include "lishslte.h"
#include "sh_pipe.h"
#include "ss_entry.h"
#include "st_cnstr.h"
#include "xf_vars.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kPoints = 1000000;
constexpr LtNat32 kWidth = 64, kHeight = 48;
// One repeat is kAspect * kScale = 3 wide in s and kScale = 2 high in t.
constexpr double kScale = 2, kAspect = 1.5;
const double kColour[3] = {0.25, 0.5, 0.75}, kFilter[3] = {0.5, 1, 0.25};

LtImage g_image = nullptr;
LtShader g_plain = nullptr, g_image_colour = nullptr, g_filtered = nullptr;

// Texel centres of the image in one of five repeats each way.
void PointAt(int p, double *s, double *t)
{
    // The column advances with each point and the row every 64 points, while r and q pick repeats
    // from -2 to 2. Point 100 has x = 36, y = 1, r = -2 and q = 2, so s = (36.5 / 64 - 2) * 3 =
    // -4.2890625 and t = (1.5 / 48 + 2) * 2 = 4.0625. Centres lie half a texel from any edge, so
    // rounding cannot move a lookup to a neighbour.
    const int x = p % int(kWidth), y = (p / int(kWidth)) % int(kHeight), r = p % 5 - 2, q = (p / 7) % 5 - 2;
    *s = ((x + 0.5) / kWidth + r) * kAspect * kScale;
    *t = ((y + 0.5) / kHeight + q) * kScale;
}

double ThroughTheShader(LtShader shader, int count)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(shader)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(shader);
    void *data = RlShaderGetDataFast(shader);
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        // Writes the coordinates straight into the shading state; ImageLoop calls the same
        // function, so both sides look up identical points.
        PointAt(p, &g->s, &g->t);
        evaluate(prototype, g, data);
        sum += g->Co[0] + g->Co[1] + g->Co[2];
    }
    return sum;
}

double PlainLoop(int count)
{
    double sum = 0, Co[3];
    for (int p = 0; p < count; ++p) {
        for (int i = 0; i < 3; ++i)
            Co[i] = kColour[i];
        // Forces the colour out to memory at each point, as a shader's result would be; otherwise
        // the compiler could reduce the body to adding one constant.
        benchmark::DoNotOptimize(Co);
        sum += Co[0] + Co[1] + Co[2];
    }
    return sum;
}

double Wrap(double v)
{
    v = std::fmod(v, 1.0);
    return v < 0 ? v + 1 : v;
}

// The filter must point to three factors; it is read for each texel and may not be null.
double ImageLoop(int count, const double *filter)
{
    const unsigned char *pixels = g_image->data;
    const LtNat32 stride = g_image->stride;
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        double s, t;
        PointAt(p, &s, &t);
        // Undoes PointAt: for point 100, s / 3 = -1.4296875 wraps to 0.5703125, and times 64 that
        // is 36.5, cut to column 36.
        const LtNat32 x = LtNat32(Wrap(s / (kAspect * kScale)) * kWidth),
                      y = LtNat32(Wrap(t / kScale) * kHeight);
        const unsigned char *texel = pixels + size_t(y) * stride + size_t(x) * 3;
        for (int i = 0; i < 3; ++i)
            sum += texel[i] / 255.0 * filter[i];
    }
    return sum;
}

// A neutral filter, which lets one ImageLoop serve both image shaders and keeps the multiplication
// in both loops.
const double kWhite[3] = {1, 1, 1};

void BM_PlainShader(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheShader(g_plain, kPoints));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
// DoNotOptimize keeps the returned sum in use; the item count turns each run's time into
// evaluations per second.
void BM_PlainLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainLoop(kPoints));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_WrappedImageShader(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheShader(g_image_colour, kPoints));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_WrappedImageLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageLoop(kPoints, kWhite));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_FilteredImageShader(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheShader(g_filtered, kPoints));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_FilteredImageLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageLoop(kPoints, kFilter));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

LtStatus Construct()
{
    // All the constructors run even if one fails, and any nonzero status carries through to the
    // result.
    return rls_shader_arguments_dictionary() | rls_plain_colour() | rls_wrapped_image_colour() |
           rls_wrapped_filtered_image_colo();
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = Construct,
        .name = "bench shader constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// The value starts zeroed and is tagged as a colour; c must point to three components.
LtData Colour(const double *c)
{
    LtData v{};
    v.type = LtTypeColour;
    for (int i = 0; i < 3; ++i)
        v.value.v[i] = c[i];
    return v;
}

bool SetUp()
{
    // The transform module is started by hand because main does not install an entry for it; main
    // ends it with the matching terminate call.
    if (RlTransformModuleInitialise() != 0 || !(g_image = LiImageCreate()))
        return false;
    // The dimensions come before the allocation, and the stride is used only after it.
    g_image->width = kWidth, g_image->height = kHeight;
    if (LiImageAllocateData(g_image) != 0)
        return false;
    // Writes the 192 bytes of each row's texels and leaves any padding alone. The step of 101
    // makes neighbouring rows differ, so reading a wrong row would change the sum: byte 5 of row 1
    // is (185 + 101) % 256 = 30.
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < 3 * kWidth; ++x)
            g_image->data[size_t(y) * g_image->stride + x] =
                static_cast<unsigned char>((x * 37 + y * 101) % 256);
    g_plain = LiShaderCreate(0x50001, "plain");
    g_image_colour = LiShaderCreate(0x50001, "wrapped image");
    g_filtered = LiShaderCreate(0x50001, "wrapped filtered image");
    if (!g_plain || !g_image_colour || !g_filtered)
        return false;
    // The scale 2 and the aspect ratio 1.5 are exact in binary even at single precision, so a
    // narrower type would not disturb the comparison with the loop.
    const LtData colour = Colour(kColour), filter = Colour(kFilter), image = RlDataPointer(g_image),
                 scale = RlDataReal(kScale, LtTypeFloat), aspect = RlDataReal(kAspect, LtTypeFloat);
    // Argument and reset statuses are gathered and tested together at the end, so one failure
    // makes the whole setup fail.
    LtStatus status = LiShaderSetArg(g_plain, "colour", &colour);
    for (LtShader s : {g_image_colour, g_filtered})
        status |= LiShaderSetArg(s, "image", &image) | LiShaderSetArg(s, "scale", &scale) |
                  LiShaderSetArg(s, "aspect ratio", &aspect);
    status |= LiShaderSetArg(g_filtered, "filter colour", &filter);
    // The resets follow all the arguments, so that each shader is prepared with its final values.
    for (LtShader s : {g_plain, g_image_colour, g_filtered})
        status |= LiShaderReset(s);
    return status == 0;
}

} // namespace

// The iteration count and real-time option appear in the benchmark names that main passes to
// PrintRatios; the two places must change together.
BENCHMARK(BM_PlainShader)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrappedImageShader)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrappedImageLoop)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilteredImageShader)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilteredImageLoop)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntryDriver);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(ConstructorsEntry);
    LiSystemStart();
    if (!SetUp()) {
        std::fprintf(stderr, "the shaders could not be set up\n");
        return 1;
    }
    // Each pair must agree before it is timed.
    const struct
    {
        // Each peer sum is computed as the table is built. The 10000 points pass over all 3072
        // texels more than three times and include negative repeats, so wrapping is checked as
        // well.
        LtShader shader;
        double peer;
    } pairs[] = {{g_plain, PlainLoop(10000)},
                 {g_image_colour, ImageLoop(10000, kWhite)},
                 {g_filtered, ImageLoop(10000, kFilter)}};
    for (const auto &pair : pairs) {
        const double ours = ThroughTheShader(pair.shader, 10000);
        // A relative bound leaves room for rounding, for example between dividing a byte by 255
        // and an equivalent scaling.
        if (std::fabs(ours - pair.peer) > 1e-9 * std::fabs(pair.peer)) {
            std::fprintf(stderr, "the shader gives %.17g, the plain loop %.17g\n", ours, pair.peer);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_PlainShader/iterations:3/real_time", "BM_PlainLoop/iterations:3/real_time"},
         {"BM_WrappedImageShader/iterations:3/real_time", "BM_WrappedImageLoop/iterations:3/real_time"},
         {"BM_FilteredImageShader/iterations:3/real_time", "BM_FilteredImageLoop/iterations:3/real_time"}});
    benchmark::Shutdown();
    // Takes things down in reverse: the shaders that point to the image, the image, the transform
    // module, then the system.
    for (LtShader s : {g_plain, g_image_colour, g_filtered})
        LiShaderDestroy(s);
    LiImageDestroy(g_image);
    RlTransformModuleTerminate();
    LiSystemTerminate();
    return 0;
}
