// 10^5 pixels super-sampled by a 4 x 4 lattice filter with the box
// reconstructor beside a hand-written loop that shades the same sixteen
// points of each pixel and averages them; both give the same colours, and
// the ratio (what the filter's generator, reconstructor and context
// handling add to the shading) is printed. An adaptive filter (level 3)
// over pixels with an edge runs beside the same loop.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../../lishslte/bench/BenchConstructorsEntry.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "ft_vars.h"
#include "lifilter.h"
#include "limemman.h"
#include "lishslte.h"
#include "si_contx.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace
{

// Times super-sampling through the filter module against a plain loop over the same pixels. main
// installs and starts the modules, SetUp builds the two global filters, and a run of 1000 pixels
// compares lattice and loop before any timing begins. Each benchmark then sums one colour channel
// over all pixels, so the three timings cover the same number of pixels and can be set against
// each other as ratios.
constexpr int kPixels = 100000, kSide = 4;

// The shaded colour: a soft edge whose place moves from pixel to pixel.
inline double Colour(int pixel, double x, double y)
{
    // The edge place repeats every 11 pixels and runs from 0.2 to about 0.745; pixel 5, for
    // example, has it at 0.2 + 3/11, about 0.473.
    const double at = 0.2 + 0.6 * (pixel % 11) / 11.0;
    return x + 0.3 * y > at ? 0.8 : 0.1 + 0.05 * y;
}

struct Pixel
{
    int index;
};

// As the map step this accepts every pulse where it stands, since LiFilterExecute drops a pulse
// only on a nonzero answer.
LtStatus Inside(LtShadeContext, void *)
{
    return 0;
}

LtStatus Shade(LtShadeContext c, void *data)
{
    const double v = Colour(static_cast<Pixel *>(data)->index, c->Xo, c->Yo);
    c->Co[0] = c->Co[1] = c->Co[2] = v;
    return 0;
}

LtFilter g_lattice = nullptr, g_adaptive = nullptr;

double ThroughTheFilter(LtFilter filter, int count)
{
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        Pixel pixel{p};
        _LtShadeContext c{};
        // The context starts zeroed, so it needs a normal of nonzero length for the reconstructor
        // to average and normalise.
        c.N[2] = 1;
        LiFilterExecute(filter, Inside, nullptr, Shade, &c, &pixel);
        sum += c.Co[0];
    }
    return sum;
}

double LoopByHand(int count)
{
    double sum = 0;
    // With four samples a side the step is 0.2 and the points are 0.2, 0.4, 0.6 and 0.8, the same
    // as LatticeReset and LatticeNext produce.
    const double step = 1.0 / (kSide + 1);
    for (int p = 0; p < count; ++p) {
        double pixel = 0;
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i)
                pixel += Colour(p, (i + 1) * step, (j + 1) * step);
        sum += pixel / (kSide * kSide);
    }
    return sum;
}

void BM_LatticeFilter(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheFilter(g_lattice, kPixels));
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_AdaptiveFilter(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThroughTheFilter(g_adaptive, kPixels));
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_SampleLoopByHand(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoopByHand(kPixels));
    state.SetItemsProcessed(state.iterations() * kPixels);
}

double WholeFragment()
{
    return 1.0;
}

LtStatus Construct()
{
    return 0;
}

bool SetUp()
{
    RlFilterModule *m = RlFilterModuleGet();
    if (!m)
        return false;
    // RlFilterStart assigns this same field, so the replacement has to come after the system has
    // started.
    m->coverage = WholeFragment;
    LtPulseGenerator lattice = LiPulseGeneratorCreate(LiPulseLatticeRect),
                     adaptive = LiPulseGeneratorCreate(LiPulseAdaptiveRect);
    // Each filter gets its own reconstructor, because the running sums live in that object.
    LtReconstructor box = LiReconstructorCreate(LiReconstructorBox),
                    other = LiReconstructorCreate(LiReconstructorBox);
    if (!lattice || !adaptive || !box || !other)
        return false;
    LtData side{};
    side.type = LtTypeInt32;
    side.value.i32 = kSide;
    // Arguments 0 and 1 are the lattice's columns and rows; without them it would keep its default
    // of 2 by 2.
    LiPulseGeneratorSetArg(lattice, 0, &side);
    LiPulseGeneratorSetArg(lattice, 1, &side);
    const LtData level = RlDataNat32(3);
    LiPulseGeneratorSetArg(adaptive, 2, &level);
    g_lattice = LiFilterCreate(lattice, box);
    g_adaptive = LiFilterCreate(adaptive, other);
    return g_lattice && g_adaptive;
}

} // namespace

BENCHMARK(BM_LatticeFilter)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdaptiveFilter)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleLoopByHand)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(BenchConstructorsEntry<Construct>);
    LiInstallModule(LiEntryFilter);
    LiSystemStart();
    if (!SetUp()) {
        std::fprintf(stderr, "the filters could not be set up\n");
        return 1;
    }
    // Both ways must agree before they are timed.
    const double ours = ThroughTheFilter(g_lattice, 1000), peer = LoopByHand(1000);
    // The tolerance is relative to the loop's sum, so it leaves room for rounding but not for a
    // missed or misplaced sample.
    if (std::fabs(ours - peer) > 1e-9 * std::fabs(peer)) {
        std::fprintf(stderr, "the filter gives %.17g, the loop %.17g\n", ours, peer);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These names must match the registered ones, including the suffix that Iterations(5) and
    // UseRealTime() add; a change to either registration needs the same change here.
    reporter.PrintRatios(
        {{"BM_LatticeFilter/iterations:5/real_time", "BM_SampleLoopByHand/iterations:5/real_time"},
         {"BM_AdaptiveFilter/iterations:5/real_time", "BM_SampleLoopByHand/iterations:5/real_time"}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
