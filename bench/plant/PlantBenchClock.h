#pragma once
// The plant benchmarks' wall clock and the machine's load, as they print it.

#include <chrono>
#include <fstream>
#include <string>

// Seconds on the steady clock.
inline double PlantNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The load averages over 1, 5 and 15 minutes, as uptime prints them.
inline std::string PlantLoadAverage()
{
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    f >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}
