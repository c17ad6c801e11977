// BenchRatioReporter: the console reporter of the kernel benchmarks. It keeps
// each benchmark's fastest real time and, after the run, prints ours beside
// the peer a user would pick, with ours over the peer's as the ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class BenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    // How a ratio line reads: the widths of the two names, the width and
    // decimals of the times and the unit printed after them.
    struct Layout
    {
        int m_ours_width = 24;
        int m_peer_width = 26;
        int m_time_width = 12;
        int m_time_decimals = 3;
        const char *m_unit = "us";
    };

    BenchRatioReporter() = default;
    explicit BenchRatioReporter(const Layout &layout) : m_layout(layout) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            auto it = m_times.find(r.benchmark_name());
            if (it == m_times.end() || r.GetAdjustedRealTime() < it->second)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Nothing when either benchmark did not run or the peer took no time.
    void PrintRatio(const char *ours, const char *peer) const
    {
        auto a = m_times.find(ours), b = m_times.find(peer);
        if (a == m_times.end() || b == m_times.end() || b->second <= 0.0)
            return;
        const Layout &l = m_layout;
        std::printf("%-*s %*.*f %s  %-*s %*.*f %s  ratio %.2f\n", l.m_ours_width, ours, l.m_time_width,
                    l.m_time_decimals, a->second, l.m_unit, l.m_peer_width, peer, l.m_time_width,
                    l.m_time_decimals, b->second, l.m_unit, a->second / b->second);
    }

    // The whole of a benchmark program's main: runs the benchmarks the
    // command line names through a reporter with the layout, then prints
    // each (ours, peer) pair's ratio; 1 on an unknown argument, else 0.
    static int RunAndPrint(int argc, char **argv,
                           std::initializer_list<std::pair<const char *, const char *>> pairs)
    {
        return RunAndPrint(argc, argv, pairs, Layout());
    }
    static int RunAndPrint(int argc, char **argv,
                           std::initializer_list<std::pair<const char *, const char *>> pairs,
                           const Layout &layout)
    {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        BenchRatioReporter reporter(layout);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const auto &pair : pairs)
            reporter.PrintRatio(pair.first, pair.second);
        benchmark::Shutdown();
        return 0;
    }

private:
    Layout m_layout;
    std::map<std::string, double> m_times;
};
