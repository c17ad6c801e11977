// How many items per second a run over a fixture handles: the run is timed
// over a number of rounds on the steady clock, each round handling the
// given number of items.
#pragma once

#include <chrono>

template <typename Fixture, typename Run>
double BenchItemsPerSecond(Fixture &fixture, Run &&run, int itemsPerRound, int rounds = 200)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        run(fixture);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    return rounds * double(itemsPerRound) / d.count();
}
