// The main of the kit's benchmarks: starts the kit, runs every benchmark
// and prints, for each pair of (ours, peer) run names, the ratio of their
// times per iteration from this same run.
#pragma once

#include "BenchRatioReporter.h"
#include "limemman.h"
#include "lisystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
