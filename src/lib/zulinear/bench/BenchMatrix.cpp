// 4×4 inverse and product, ours beside Eigen's in the same run: a general
// (projective) matrix, an affine one and, for the product, a pair with
// neither side the identity. Each iteration works on the next of 16 seeded
// random matrices, so that neither side can fold a constant input. After the
// runs, the ratio of our time to Eigen's is printed for each pair (with
// --benchmark_repetitions, of the fastest repetition of each).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#if TK_HAVE_EIGEN
#include <Eigen/Dense>
#endif

#include "matrix/LcLMatrix4f.h"

namespace
{

const int kCount = 16;

enum Kind
{
    eGeneral,
    eAffine
};

// Row-major elements of kCount well-conditioned matrices of the kind: a
// rotation-like diagonally dominant block with a translation row and, for
// the general kind, a perspective column.
const std::vector<std::vector<double>> &Elements(int kind)
{
    static std::map<int, std::vector<std::vector<double>>> made;
    auto it = made.find(kind);
    if (it != made.end())
        return it->second;
    std::mt19937_64 gen(20240611 + kind);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<std::vector<double>> all;
    for (int n = 0; n < kCount; ++n) {
        std::vector<double> m(16);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m[i * 4 + j] = d(gen) + (i == j ? 3.0 : 0.0);
        if (kind == eAffine) {
            m[3] = m[7] = m[11] = 0.0;
            m[15] = 1.0;
        }
        all.push_back(m);
    }
    return made[kind] = all;
}

std::vector<LcLMatrix4f> Ours(int kind)
{
    std::vector<LcLMatrix4f> out;
    for (const std::vector<double> &e : Elements(kind))
        out.push_back(LcLMatrix4f(e.data()));
    return out;
}

void BM_Inverse4(benchmark::State &state)
{
    const std::vector<LcLMatrix4f> in = Ours(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        LcLMatrix4f m = in[i++ & (kCount - 1)];
        benchmark::DoNotOptimize(m);
        LcLMatrix4f r = m.Inverse();
        benchmark::DoNotOptimize(r);
    }
}

void BM_Multiply4(benchmark::State &state)
{
    const std::vector<LcLMatrix4f> in = Ours(eGeneral);
    int i = 0;
    for (auto _ : state) {
        LcLMatrix4f a = in[i & (kCount - 1)];
        LcLMatrix4f b = in[(i + 1) & (kCount - 1)];
        ++i;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        LcLMatrix4f c = a * b;
        benchmark::DoNotOptimize(c);
    }
}

#if TK_HAVE_EIGEN
typedef Eigen::Matrix<double, 4, 4, Eigen::RowMajor> EigenMatrix4;

std::vector<EigenMatrix4> Theirs(int kind)
{
    std::vector<EigenMatrix4> out;
    for (const std::vector<double> &e : Elements(kind))
        out.push_back(Eigen::Map<const EigenMatrix4>(e.data()));
    return out;
}

void BM_Inverse4Eigen(benchmark::State &state)
{
    const std::vector<EigenMatrix4> in = Theirs(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        EigenMatrix4 m = in[i++ & (kCount - 1)];
        benchmark::DoNotOptimize(m);
        EigenMatrix4 r = m.inverse();
        benchmark::DoNotOptimize(r);
    }
}

void BM_Multiply4Eigen(benchmark::State &state)
{
    const std::vector<EigenMatrix4> in = Theirs(eGeneral);
    int i = 0;
    for (auto _ : state) {
        EigenMatrix4 a = in[i & (kCount - 1)];
        EigenMatrix4 b = in[(i + 1) & (kCount - 1)];
        ++i;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        EigenMatrix4 c = (a * b).eval();
        benchmark::DoNotOptimize(c);
    }
}
#endif

void Kinds(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"kind"});
    b->Arg(eGeneral);
    b->Arg(eAffine);
}

// The console report, with the time of every run kept by name for the
// ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            // The fastest repetition: the one least disturbed by the machine.
            auto it = m_times.find(r.benchmark_name());
            if (it == m_times.end() || r.GetAdjustedRealTime() < it->second)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        for (const auto &[name, ours] : m_times) {
            // "BM_Inverse4/kind:0" pairs with "BM_Inverse4Eigen/kind:0".
            size_t slash = name.find('/');
            std::string base = name.substr(0, slash);
            std::string rest = slash == std::string::npos ? "" : name.substr(slash);
            auto eigen = m_times.find(base + "Eigen" + rest);
            if (eigen == m_times.end() || eigen->second <= 0.0)
                continue;
            std::printf("%-24s ours %8.2f ns  Eigen %8.2f ns  ratio %.2f\n", name.c_str(), ours,
                        eigen->second, ours / eigen->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

BENCHMARK(BM_Inverse4)->Apply(Kinds);
BENCHMARK(BM_Multiply4);
#if TK_HAVE_EIGEN
BENCHMARK(BM_Inverse4Eigen)->Apply(Kinds);
BENCHMARK(BM_Multiply4Eigen);
#endif

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
#if !TK_HAVE_EIGEN
    std::printf("Eigen was not found when this benchmark was built: no ratios\n");
#endif
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
