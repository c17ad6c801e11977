// The main of the kit's benchmarks: starts the kit, runs every benchmark
// and prints, for each pair of (ours, peer) run names, the ratio of their
// times per iteration from this same run.
#pragma once

#include "limemman.h"
#include "lisystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios(const std::vector<std::pair<std::string, std::string>> &pairs) const
    {
        for (const auto &[ours, peer] : pairs) {
            auto a = m_times.find(ours), b = m_times.find(peer);
            if (a == m_times.end() || b == m_times.end() || b->second == 0)
                continue;
            std::printf("ratio %-44s / %-40s = %.3f\n", ours.c_str(), peer.c_str(), a->second / b->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

// Pairs of run names whose ratio the benchmark program prints.
std::vector<std::pair<std::string, std::string>> BenchPairs();

int main(int argc, char **argv)
{
#ifdef ZURTKIT_BENCH_DATA
    // The kit's message catalogues, unless the caller names other data: a
    // notification whose text is missing is shown as an unknown message.
    setenv("TK_MACHINE_DATA", ZURTKIT_BENCH_DATA, 0);
#endif
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(BenchPairs());
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
