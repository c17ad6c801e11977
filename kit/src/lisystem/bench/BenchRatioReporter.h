// The reporter of the kit's benchmarks: keeps each run's time per
// iteration and prints, for pairs of (ours, peer) run names, the ratio of
// their times from this same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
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
