// Goniometric intensity look-ups on pre-processed emission sets of three
// doubling grid sizes (planes x cones), beside a bare bilinear look-up of
// the same grid written by hand. Items are look-ups, so the counters read
// as look-ups per second; the grid size should not change the rate.
#include "../lishpro.h"
#include "BenchRatio.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr size_t kLookUps = 1 << 16;
constexpr double kPi = 3.14159265358979323846;

struct Directions
{
    std::vector<double> plane, cone;
};

const Directions &Queries()
{
    static const Directions d = [] {
        Directions q;
        std::mt19937_64 random(76);
        std::uniform_real_distribution<double> p(0, 2 * kPi), c(0, kPi);
        for (size_t i = 0; i < kLookUps; ++i) {
            q.plane.push_back(p(random));
            q.cone.push_back(c(random));
        }
        return q;
    }();
    return d;
}

// A pre-processed set whose grid has `planes` x `cones` samples.
RlEmissionSet *MakeSet(int planes, int cones)
{
    std::vector<double> p, c, v;
    for (int j = 0; j < planes; ++j)
        p.push_back(360.0 * j / (planes - 1));
    for (int i = 0; i < cones; ++i)
        c.push_back(180.0 * i / (cones - 1));
    for (int j = 0; j < planes; ++j)
        for (int i = 0; i < cones; ++i)
            v.push_back(1000 * std::cos(c[i] * kPi / 360) + 10 * std::sin(p[j] * kPi / 180));
    RlEmissionSet *set = LiEmissionSetCreate(planes, p.data(), cones, c.data(), v.data(), kRlEmissionTypeC);
    LiEmissionSetPreProcess(set);
    return set;
}

// The size argument n gives a grid of (n + 1) x (2n + 1) samples.
void BM_GonioLookUp(benchmark::State &state)
{
    RlProModuleInitialise();
    const int n = int(state.range(0));
    RlEmissionSet *set = MakeSet(2 * n + 1, n + 1);
    const Directions &q = Queries();
    for (auto _ : state) {
        double sum = 0;
        for (size_t k = 0; k < kLookUps; ++k)
            sum += LiDefaultGonioEmissionFunc(set, q.plane[k], q.cone[k]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookUps);
    LiEmissionSetDestroy(set);
    RlProModuleTerminate();
}

void BM_BareBilinear(benchmark::State &state)
{
    RlProModuleInitialise();
    const int n = int(state.range(0));
    RlEmissionSet *set = MakeSet(2 * n + 1, n + 1);
    const std::vector<double> grid(set->values, set->values + set->valueCount);
    const int cones = int(set->coneCount), planes = int(set->planeCount);
    const double sc = set->coneStep, sp = set->planeStep;
    LiEmissionSetDestroy(set);
    RlProModuleTerminate();
    const Directions &q = Queries();
    for (auto _ : state) {
        double sum = 0;
        for (size_t k = 0; k < kLookUps; ++k) {
            const double fc = q.cone[k] / sc, fp = q.plane[k] / sp;
            const int i = std::min(int(fc), cones - 2), j = std::min(int(fp), planes - 2);
            const double t = fc - i, u = fp - j;
            const double *a = &grid[size_t(j) * cones], *b = a + cones;
            const double lo = a[i] + t * (a[i + 1] - a[i]), hi = b[i] + t * (b[i + 1] - b[i]);
            sum += lo + u * (hi - lo);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookUps);
}

} // namespace

BENCHMARK(BM_GonioLookUp)->Arg(36)->Arg(72)->Arg(144);
BENCHMARK(BM_BareBilinear)->Arg(36)->Arg(72)->Arg(144);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *n : {"36", "72", "144"})
        pairs.emplace_back(std::string("BM_GonioLookUp/") + n, std::string("BM_BareBilinear/") + n);
    return pairs;
}
