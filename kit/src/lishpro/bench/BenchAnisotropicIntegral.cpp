// F(u), the integral of cos^(n+1) from -pi/2 to u that the anisotropic
// specular term takes twice per light sample: the exact integral (the
// regularised incomplete beta function) at three tenfold exponents, beside
// the ten-term series evaluated at the same points, the cheaper form that
// holds only near n = 0 and 1. Items are evaluations.
#include "../pr_aniso.h"
#include "BenchRatio.h"

#include <random>
#include <vector>

namespace
{

constexpr size_t kPoints = 1 << 12;

const std::vector<double> &Points()
{
    static const std::vector<double> points = [] {
        std::vector<double> u;
        std::mt19937_64 random(206);
        std::uniform_real_distribution<double> d(-1.5707963267948966, 1.5707963267948966);
        for (size_t i = 0; i < kPoints; ++i)
            u.push_back(d(random));
        return u;
    }();
    return points;
}

void BM_ExactIntegral(benchmark::State &state)
{
    const double n = double(state.range(0));
    const std::vector<double> &u = Points();
    for (auto _ : state) {
        double sum = 0;
        for (double x : u)
            sum += RlAnisotropicExactIntegral(n + 1, x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_TenTermSeries(benchmark::State &state)
{
    RlAnisotropicTable *table = LiAnisotropicTermUniforms(double(state.range(0)));
    const std::vector<double> &u = Points();
    for (auto _ : state) {
        double sum = 0;
        for (double x : u)
            sum += RlAnisotropicSeries(table, x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    LiDeallocate(table);
}

} // namespace

BENCHMARK(BM_ExactIntegral)->Arg(20)->Arg(200)->Arg(2000);
BENCHMARK(BM_TenTermSeries)->Arg(20)->Arg(200)->Arg(2000);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *n : {"20", "200", "2000"})
        pairs.emplace_back(std::string("BM_ExactIntegral/") + n, std::string("BM_TenTermSeries/") + n);
    return pairs;
}
