// 10^6 background lookups of each of the standard set's backgrounds
// ("plain", "graduated", and "image" pixel for pixel and at oversampling
// level 2) through their evaluate entries over the shading state, each
// beside a hand-written loop of the same formula over the same pixels;
// the time per lookup and the ratio of each pair are printed. The image's
// pre-render reads the resolution of the view module's current view.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "liview.h"
#include "lidriver.h"
#include "limemman.h"
#include "lishader.h"
#include "lishslte.h"
#include "ss_entry.h"
#include "st_cnstr.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{

// A view of 1000 x 1000 pixels, a picture of 64 x 48.
constexpr int kSide = 1000, kLookups = kSide * kSide;
// The picture is smaller than the view, so the lookups tile it: 1000 columns cover 15 whole
// repeats of 64 and 40 columns more, and 1000 rows cover 20 repeats of 48 and 40 rows more.
constexpr LtNat32 kPictureWidth = 64, kPictureHeight = 48;
// Scales a picture byte to the unit range; a full byte of 255 comes out as 1.00000000065, not
// exactly 1.
constexpr double kByte = 0.00392156863;
const double kPlain[3] = {0.2, 0.4, 0.6}, kTop[3] = {0.1, 0.2, 0.9}, kBottom[3] = {0.8, 0.6, 0.1};

LtImage g_picture = nullptr;
LtShader g_plain = nullptr, g_graduated = nullptr, g_image = nullptr, g_oversampled = nullptr;
// The level LevelGet answers at the moment it is asked. SetUp changes it between the two
// pre-renders, and it stays at 2 afterwards.
LtNat32 g_level = 1;
// The normalised position of each column and row, as a renderer steps it;
// the shaders and the loops read the same.
double g_position[kSide];
LtView g_view = nullptr;

LtStatus Construct()
{
    // The bitwise OR does not stop at a failure: each constructor runs, and a nonzero status from
    // one of them makes the result nonzero.
    return rls_shader_arguments_dictionary() | rls_plain_background() | rls_graduated_background() |
           rls_image_background();
}

LtStatus LevelGet(LtNat32 code, LtData *value)
{
    // A different code or a null destination gets status 2, and nothing is written.
    if (code != 0xC000E || !value)
        return 2;
    *value = RlDataNat32(g_level);
    return 0;
}

// Runs the constructors at initialisation, as the core runtime does, and
// answers the scan-line renderer's oversampling level.
LtStatus BenchEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlGet = LevelGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 12},
        .initialise = Construct,
        .name = "bench background constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// The sum of the background colours of the whole view, through the shader.
double ThroughTheShader(LtShader shader)
{
    // The state is shared by all the backgrounds, and the pointers below are fetched once, ahead
    // of the loops, so the timed work is the evaluate call and the few stores around it.
    RlShaderGlobals *g = LiShaderGetGlobals();
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(shader)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(shader);
    void *data = RlShaderGetDataFast(shader);
    double sum = 0;
    for (int y = 0; y < kSide; ++y) {
        // The row's fields are written once per row, so the inner loop relies on the evaluate
        // entry leaving yp and yi as they were.
        g->yp = y;
        g->yi = g_position[y];
        for (int x = 0; x < kSide; ++x) {
            g->xp = x;
            g->xi = g_position[x];
            evaluate(prototype, g, data);
            // Adding up Cb gives main a value to compare with the hand-written loop, and gives the
            // timed run a result that depends on each lookup.
            sum += g->Cb[0] + g->Cb[1] + g->Cb[2];
        }
    }
    return sum;
}

// Adds the same three constants for each pixel; the sum comes to about 1.2 * 10^6. The position is
// not read, because the colour does not depend on it.
double PlainLoop()
{
    double sum = 0;
    for (int p = 0; p < kLookups; ++p)
        sum += kPlain[0] + kPlain[1] + kPlain[2];
    return sum;
}

// The mix depends on the row alone. Row 0 has t = 0.0005, so its first component is 0.1 + 0.7 *
// 0.0005 = 0.10035, almost the top colour; row 999 has t = 0.9995. Components are added one by one
// here but three at a time in ThroughTheShader, so the two sums can differ in their last digits.
double GraduatedLoop()
{
    double sum = 0;
    for (int y = 0; y < kSide; ++y) {
        const double t = g_position[y];
        for (int x = 0; x < kSide; ++x)
            for (int k = 0; k < 3; ++k)
                sum += kTop[k] + (kBottom[k] - kTop[k]) * t;
    }
    return sum;
}

// The picture's pixel at each view pixel, or at each cell of the grid of
// the view over `level`, its bytes times the constant.
double ImageLoop(LtNat32 level)
{
    // Cells along each side of the view: 1000 at level 1, 500 at level 2.
    const LtNat32 grid = kSide / level;
    double sum = 0;
    for (int y = 0; y < kSide; ++y) {
        // At level 2, rows 100 and 101 give 50.25 and 50.75, both cell 50, which wraps to picture
        // row 50 % 48 = 2. Positions stay below 1, so the last row gives 499.75 and cell 499,
        // never 500. Level 1 takes the pixel number itself and avoids a rounding through the
        // position.
        const LtNat32 row = (level == 1 ? LtNat32(y) : LtNat32(grid * g_position[y])) % g_picture->height;
        for (int x = 0; x < kSide; ++x) {
            const LtNat32 column =
                (level == 1 ? LtNat32(x) : LtNat32(grid * g_position[x])) % g_picture->width;
            // Rows are stride bytes apart, which need not equal three times the width. The casts
            // make the products size_t before they are added to the pointer.
            const unsigned char *p = g_picture->data + size_t{row} * g_picture->stride + size_t{column} * 3;
            sum += p[0] * kByte + p[1] * kByte + p[2] * kByte;
        }
    }
    return sum;
}

// The counter is scaled by the iteration count, divided by the elapsed time and then inverted,
// which leaves seconds per lookup. Three iterations in 30 ms make 3 * 10^6 lookups in 0.03 s,
// shown as 10 ns.
void Report(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * kLookups);
    state.counters["per lookup"] = benchmark::Counter(
        kLookups, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlainShader(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheShader(g_plain));
    Report(state);
}
// The loop has no effect besides its result, so without DoNotOptimize the compiler could drop the
// call and time nothing.
void BM_PlainLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainLoop());
    Report(state);
}
void BM_GraduatedShader(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheShader(g_graduated));
    Report(state);
}
void BM_GraduatedLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GraduatedLoop());
    Report(state);
}
// g_level is already 2 when this runs; g_image was pre-rendered while it was 1, which is why its
// peer is ImageLoop(1).
void BM_ImageShader(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheShader(g_image));
    Report(state);
}
void BM_ImageLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageLoop(1));
    Report(state);
}
void BM_OversampledImageShader(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheShader(g_oversampled));
    Report(state);
}
void BM_OversampledImageLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageLoop(2));
    Report(state);
}

// Gives null when either the creation or the reset fails. This reset comes before any argument is
// set, so SetUp resets each shader again once its arguments are in place.
LtShader Background(const char *name)
{
    LtShader shader = LiShaderCreate(0x50007, name);
    return shader && LiShaderReset(shader) == 0 ? shader : nullptr;
}

bool SetUp()
{
    // Pixel centres, from 0.0005 to 0.9995, strictly between 0 and 1.
    for (int i = 0; i < kSide; ++i)
        g_position[i] = (i + 0.5) / kSide;
    g_picture = LiImageCreate();
    if (!g_picture)
        return false;
    g_picture->width = kPictureWidth;
    g_picture->height = kPictureHeight;
    // 24 bits are the three bytes per pixel that ImageLoop steps by. The size and depth are set
    // before the allocation, and the stride is read only after it.
    g_picture->depth = 24;
    if (LiImageAllocateData(g_picture) != 0)
        return false;
    // Fills whole strides, any padding included. The cast keeps the product modulo 256, so byte 7
    // is 259 - 256 = 3; as 37 is odd, all 256 values occur before the pattern repeats.
    for (LtNat32 i = 0; i < g_picture->stride * kPictureHeight; ++i)
        g_picture->data[i] = static_cast<unsigned char>(i * 37);
    LtData colour{};
    colour.type = LtTypeColour;
    // The image background is created twice so that each instance can be pre-rendered at its own
    // level.
    if (!(g_plain = Background("plain")) || !(g_graduated = Background("graduated")) ||
        !(g_image = Background("image")) || !(g_oversampled = Background("image")))
        return false;
    for (int k = 0; k < 3; ++k)
        colour.value.v[k] = kPlain[k];
    // From here statuses are gathered with OR and tested at the end, so a failed argument does not
    // stop the later calls but still makes SetUp fail.
    LtStatus status = LiShaderSetArg(g_plain, "colour", &colour);
    for (int k = 0; k < 3; ++k)
        colour.value.v[k] = kTop[k];
    status |= LiShaderSetArg(g_graduated, "top colour", &colour);
    for (int k = 0; k < 3; ++k)
        colour.value.v[k] = kBottom[k];
    status |= LiShaderSetArg(g_graduated, "bottom colour", &colour);
    const LtData picture = RlDataPointer(g_picture);
    status |= LiShaderSetArg(g_image, "image", &picture) | LiShaderSetArg(g_oversampled, "image", &picture);
    for (LtShader s : {g_plain, g_graduated, g_image, g_oversampled})
        status |= LiShaderReset(s);
    // The image's lookup size comes from the current view and the level
    // at the pre-render.
    g_view = LiViewCreate();
    // The resolution has to equal kSide both ways, because ImageLoop derives its grid from kSide.
    if (!g_view || LiViewSetResolution(g_view, kSide, kSide, 1.0) != 0 || LiViewSet(g_view) != 0)
        return false;
    // Each level must be set before its own pre-render. With the two exchanged, the check in main
    // would compare each image shader with the loop of the other level.
    g_level = 1;
    status |= LiShaderPrerender(g_image);
    g_level = 2;
    status |= LiShaderPrerender(g_oversampled);
    return status == 0;
}

} // namespace

// The fixed iteration count and the real-time option become part of the reported name,
// "BM_PlainShader/iterations:3/real_time"; main looks the pairs up by that name, so a change here
// needs the same change in its suffix.
BENCHMARK(BM_PlainShader)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraduatedShader)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraduatedLoop)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageShader)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageLoop)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OversampledImageShader)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OversampledImageLoop)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(BenchEntry);
    LiSystemStart();
    // Has to follow the start, since the shaders it creates by name come from the constructors run
    // at initialisation.
    if (!SetUp()) {
        std::fprintf(stderr, "the backgrounds could not be set up\n");
        return 1;
    }
    // Each shader and its loop must agree before they are timed.
    const struct
    {
        const char *name;
        double ours, peer;
    } checks[] = {{"plain", ThroughTheShader(g_plain), PlainLoop()},
                  {"graduated", ThroughTheShader(g_graduated), GraduatedLoop()},
                  {"image", ThroughTheShader(g_image), ImageLoop(1)},
                  {"oversampled image", ThroughTheShader(g_oversampled), ImageLoop(2)}};
    // The tolerance is relative: for the plain sum of about 1.2 * 10^6 it allows a difference of
    // about 0.0012, enough for rounding over 10^6 additions.
    for (const auto &c : checks)
        if (std::fabs(c.ours - c.peer) > 1e-9 * std::fabs(c.peer)) {
            std::fprintf(stderr, "%s: the shader gives %.17g, the plain loop %.17g\n", c.name, c.ours,
                         c.peer);
            return 1;
        }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string suffix = "/iterations:3/real_time";
    reporter.PrintRatios({{"BM_PlainShader" + suffix, "BM_PlainLoop" + suffix},
                          {"BM_GraduatedShader" + suffix, "BM_GraduatedLoop" + suffix},
                          {"BM_ImageShader" + suffix, "BM_ImageLoop" + suffix},
                          {"BM_OversampledImageShader" + suffix, "BM_OversampledImageLoop" + suffix}});
    benchmark::Shutdown();
    // The shaders hold a pointer to the picture, so they go first. The view is taken out of use
    // before it is destroyed, and the system is terminated last.
    for (LtShader s : {g_plain, g_graduated, g_image, g_oversampled})
        LiShaderDestroy(s);
    LiImageDestroy(g_picture);
    LiViewSet(nullptr);
    LiViewDestroy(g_view);
    LiSystemTerminate();
    return 0;
}
