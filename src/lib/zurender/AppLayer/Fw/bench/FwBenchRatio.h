#pragma once
// What the framework's benchmarks share: a reporter that keeps each run's
// time by name, and the printing of one run's time over its peer's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class FwBenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

inline void FwBenchRatio(const std::map<std::string, double> &t, const char *what, const std::string &a,
                         const std::string &b)
{
    if (t.count(a) && t.count(b))
        std::printf("%s: %.2f\n", what, t.at(a) / t.at(b));
}
