// Fast roots beside sqrtf and 1.0f / sqrtf, LiRandomInt32 beside lrand48,
// and control dispatch (a cache hit, then alternating codes) beside a
// direct call of the same control function.
#include "BenchRatio.h"
#include "ss_state.h"

#include <cmath>
#include <cstdlib>

namespace
{

// The values run from 0.001 to about 15151.5 (4095 * 3.7). None is zero, so the inverse roots stay
// finite.
std::vector<float> Inputs()
{
    std::vector<float> v(4096);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 0.001f + static_cast<float>(i) * 3.7f;
    return v;
}

void BM_LiSqrtFast(benchmark::State &state)
{
    auto in = Inputs();
    // One iteration covers all 4096 inputs, so the printed time is for 4096 roots; the ratio is
    // unaffected, since the peer does the same.
    for (auto _ : state)
        for (float x : in)
            benchmark::DoNotOptimize(LiSqrtFast(x));
}

void BM_Sqrtf(benchmark::State &state)
{
    auto in = Inputs();
    for (auto _ : state)
        for (float x : in)
            benchmark::DoNotOptimize(sqrtf(x));
}

void BM_RlInvSqrtFast(benchmark::State &state)
{
    auto in = Inputs();
    for (auto _ : state)
        for (float x : in)
            benchmark::DoNotOptimize(RlInvSqrtFast(x));
}

void BM_InvSqrtf(benchmark::State &state)
{
    auto in = Inputs();
    for (auto _ : state)
        for (float x : in)
            benchmark::DoNotOptimize(1.0f / sqrtf(x));
}

void BM_LiRandomInt32(benchmark::State &state)
{
    // Seeding stays outside the loop, so just the drawing of numbers is timed.
    LiRandomInitialise(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(LiRandomInt32());
}

void BM_Lrand48(benchmark::State &state)
{
    srand48(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(lrand48());
}

void BM_ControlGetCacheHit(benchmark::State &state)
{
    LtData v{};
    // Asking for the same code again and again is what lets the dispatch answer from its cache.
    for (auto _ : state)
        benchmark::DoNotOptimize(LiControlGet(0x10004, &v));
}

void BM_ControlGetAlternating(benchmark::State &state)
{
    LtData v{};
    LtNat32 codes[2] = {0x10004, 0x1000B};
    LtNat32 i = 0;
    // The first call uses i = 1 and so code 0x1000B, the next 0x10004, and so on; two successive
    // calls never ask for the same code.
    for (auto _ : state)
        benchmark::DoNotOptimize(LiControlGet(codes[++i & 1], &v));
}

void BM_ControlGetDirect(benchmark::State &state)
{
    LtData v{};
    auto get = RlSystemControlGet;
    // Hiding the pointer's value from the compiler keeps the call indirect, so it cannot be
    // inlined and the comparison stays one of real calls.
    benchmark::DoNotOptimize(get);
    for (auto _ : state)
        benchmark::DoNotOptimize(get(0x10004, &v));
}

} // namespace

BENCHMARK(BM_LiSqrtFast);
BENCHMARK(BM_Sqrtf);
BENCHMARK(BM_RlInvSqrtFast);
BENCHMARK(BM_InvSqrtf);
BENCHMARK(BM_LiRandomInt32);
BENCHMARK(BM_Lrand48);
// The fixed count adds "/iterations:10000000" to these run names, and BenchPairs must repeat it.
BENCHMARK(BM_ControlGetCacheHit)->Iterations(10000000);
BENCHMARK(BM_ControlGetAlternating)->Iterations(10000000);
BENCHMARK(BM_ControlGetDirect)->Iterations(10000000);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    // Both dispatch cases are divided by the same direct call, so their two ratios can be compared
    // with each other.
    return {{"BM_LiSqrtFast", "BM_Sqrtf"},
            {"BM_RlInvSqrtFast", "BM_InvSqrtf"},
            {"BM_LiRandomInt32", "BM_Lrand48"},
            {"BM_ControlGetCacheHit/iterations:10000000", "BM_ControlGetDirect/iterations:10000000"},
            {"BM_ControlGetAlternating/iterations:10000000", "BM_ControlGetDirect/iterations:10000000"}};
}
