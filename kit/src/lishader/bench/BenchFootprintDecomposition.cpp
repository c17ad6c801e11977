// Decomposing random s-t footprints into up to 8 boxes (rectangles and
// squares), beside the one-box bound of the same footprints (the larger
// absolute components, as a one-box request answers), over 10^7
// footprints drawn once beforehand; the ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "limemman.h"
#include "si_aaobj.h"
#include "si_aautl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Times RlAAFootprintBoxes in two modes against plain code that takes two maxima per footprint.
// Footprints() holds one fixed set that both benchmarks walk in the same order, so their times
// answer for the same input. Each loop adds a few box edges to a sum that is kept alive at the
// end, so the work cannot be dropped. The ratios are found by benchmark name, so the names built
// in main must match the registrations.
constexpr int kRounds = 10000000;
constexpr LtInt32 kBoxesAllowed = 8;
// Footprints drawn; the rounds walk through them again and again.
constexpr size_t kDrawn = 1 << 16;

struct Footprint
{
    double a[2], b[2], s, t;
};

// Drawn on the first call and shared from then on; the fixed seed gives the same set in each run
// of a build.
const std::vector<Footprint> &Footprints()
{
    static const std::vector<Footprint> drawn = [] {
        std::mt19937_64 random(1411);
        std::uniform_real_distribution<double> unit(-1, 1), size(-3, 1);
        std::vector<Footprint> out(kDrawn);
        for (Footprint &f : out) {
            // The exponent is uniform in [-3, 1), so sizes spread evenly over four decades, from
            // 0.001 to 10: an exponent of -2 gives axis components within 0.01 of zero.
            const double scale = std::pow(10.0, size(random));
            f.a[0] = scale * unit(random), f.a[1] = scale * unit(random);
            f.b[0] = scale * unit(random), f.b[1] = scale * unit(random);
            f.s = unit(random), f.t = unit(random);
        }
        return out;
    }();
    return drawn;
}

void BM_Decompose(benchmark::State &state)
{
    const std::vector<Footprint> &all = Footprints();
    RlAAState owner{};
    RlAAFootprint record{};
    record.owner = &owner;
    record.sharpness = 1;
    const LtInt32 mode = static_cast<LtInt32>(state.range(0));
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        const Footprint &f = all[i++ & (kDrawn - 1)];
        record.axisA[0] = f.a[0], record.axisA[1] = f.a[1], record.axisB[0] = f.b[0],
        record.axisB[1] = f.b[1];
        // Goes in as the most boxes allowed and is read back as the count made, so it must be set
        // again each round.
        LtInt32 count = kBoxesAllowed;
        double *boxes = nullptr;
        RlAAFootprintBoxes(&record, f.s, f.t, mode, 0.45, 0, &count, &boxes);
        // Reads the first box and the last one, so the count must come back as at least 1.
        sum += boxes[0] + boxes[(count - 1) * kRlAABoxReals + 3];
    }
    benchmark::DoNotOptimize(sum);
    // One record serves all rounds, so its box storage is released once, after the timed loop.
    LiDeallocate(record.boxes);
    state.SetItemsProcessed(state.iterations());
}

// The bound a single box gives: no decomposition at all.
void BM_OneBoxBound(benchmark::State &state)
{
    const std::vector<Footprint> &all = Footprints();
    size_t i = 0;
    double sum = 0, box[4];
    for (auto _ : state) {
        // The mask wraps the index only because kDrawn is a power of two: 65536 & 65535 is 0.
        const Footprint &f = all[i++ & (kDrawn - 1)];
        // With a = (0.3, 0.1) and b = (-0.5, 0.2) the half widths are 0.5 and 0.2.
        const double es = std::max(std::fabs(f.a[0]), std::fabs(f.b[0]));
        const double et = std::max(std::fabs(f.a[1]), std::fabs(f.b[1]));
        box[0] = f.s - es, box[1] = f.s + es, box[2] = f.t - et, box[3] = f.t + et;
        benchmark::DoNotOptimize(box);
        sum += box[0] + box[3];
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Decompose)->Arg(1)->Arg(2)->Iterations(kRounds);
BENCHMARK(BM_OneBoxBound)->Iterations(kRounds);

int main(int argc, char **argv)
{
    Footprints();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string rounds = "/iterations:" + std::to_string(kRounds);
    reporter.PrintRatios({{"BM_Decompose/1" + rounds, "BM_OneBoxBound" + rounds},
                          {"BM_Decompose/2" + rounds, "BM_OneBoxBound" + rounds}});
    benchmark::Shutdown();
    return 0;
}
