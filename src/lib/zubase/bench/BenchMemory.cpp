// Small-block allocation through the memory manager against malloc/free:
// many blocks of 16 to 256 bytes, freed in random order, as a model's nodes
// and mesh pieces are. Besides time, each run reports the process's resident
// memory (VmRSS) with all blocks held, so the compactness of the two can be
// compared.

#include "memory/LcUFastArena.h"
#include "memory/LcUMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Resident memory of the process in KB, from /proc/self/status.
double ResidentKB()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::strtod(line + 6, nullptr);
            break;
        }
    std::fclose(f);
    return kb;
}

// Sizes and the random order in which blocks are freed, made once per run.
struct Mix
{
    std::vector<unsigned> sizes;
    std::vector<unsigned> freeOrder;

    explicit Mix(unsigned count)
    {
        std::mt19937 random(12345);
        // Mostly small nodes, fewer larger records.
        std::discrete_distribution<int> band({50, 30, 15, 5});
        const unsigned lo[] = {16, 33, 65, 129}, hi[] = {32, 64, 128, 256};
        for (unsigned i = 0; i < count; ++i) {
            int b = band(random);
            sizes.push_back(lo[b] + random() % (hi[b] - lo[b] + 1));
        }
        freeOrder.resize(count);
        for (unsigned i = 0; i < count; ++i)
            freeOrder[i] = i;
        std::shuffle(freeOrder.begin(), freeOrder.end(), random);
    }
};

template <typename AllocFn, typename FreeFn>
void RunMix(benchmark::State &state, AllocFn alloc, FreeFn release)
{
    const unsigned count = (unsigned)state.range(0);
    Mix mix(count);
    std::vector<void *> blocks(count);
    double rssBefore = 0, rssHeld = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rssBefore = ResidentKB();
        state.ResumeTiming();
        for (unsigned i = 0; i < count; ++i) {
            blocks[i] = alloc(mix.sizes[i]);
            static_cast<char *>(blocks[i])[0] = 1; // touch it as a user would
        }
        state.PauseTiming();
        rssHeld = ResidentKB();
        state.ResumeTiming();
        for (unsigned i : mix.freeOrder)
            release(blocks[i], mix.sizes[i]);
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
    state.counters["VmRSS_held_KB"] = rssHeld;
    state.counters["VmRSS_growth_KB"] = rssHeld - rssBefore;
}

void BM_LcUMemory_SmallMix(benchmark::State &state)
{
    LcUMemory::Initialise();
    RunMix(
        state, [](unsigned size) { return LcUMemory::Alloc(size, 8); },
        [](void *p, unsigned size) { LcUMemory::Dealloc(p, size, 8); });
}

void BM_Malloc_SmallMix(benchmark::State &state)
{
    RunMix(
        state, [](unsigned size) { return std::malloc(size); }, [](void *p, unsigned) { std::free(p); });
}

// One fixed size through a fast arena, released as a whole.
void BM_LcUFastArena_Fixed64(benchmark::State &state)
{
    LcUMemory::Initialise();
    const unsigned count = (unsigned)state.range(0);
    std::vector<void *> blocks(count);
    LcUFastArena arena(64, 8);
    for (auto _ : state) {
        for (unsigned i = 0; i < count; ++i)
            blocks[i] = arena.Alloc();
        benchmark::DoNotOptimize(blocks.data());
        arena.DeallocAll();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Malloc_Fixed64(benchmark::State &state)
{
    const unsigned count = (unsigned)state.range(0);
    std::vector<void *> blocks(count);
    for (auto _ : state) {
        for (unsigned i = 0; i < count; ++i)
            blocks[i] = std::malloc(64);
        benchmark::DoNotOptimize(blocks.data());
        for (unsigned i = 0; i < count; ++i)
            std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

BENCHMARK(BM_LcUMemory_SmallMix)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Malloc_SmallMix)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LcUFastArena_Fixed64)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Malloc_Fixed64)->Arg(100000)->Unit(benchmark::kMillisecond);
