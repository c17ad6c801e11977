// Free-list allocate/free pairs beside the process allocator (glibc
// malloc, or tcmalloc in the binary linked with it), records kept alive at
// three doubling counts, and garbage collection at three doubling sizes.
#include "BenchRatio.h"

#include <cstdlib>

#ifdef ZURTKIT_BENCH_TCMALLOC
// The literal is joined into the peer's run names, both at registration and in BenchPairs, so the
// two agree in either build.
#define PEER "tcmalloc"
#else
#define PEER "malloc"
#endif

namespace
{

// A fixed iteration count becomes part of the run name, which is why BenchPairs spells out the
// suffix "/iterations:100000000".
constexpr int64_t kPairs = 100000000;

void BM_FreeListPair(benchmark::State &state)
{
    RlFreeList *list = LiFreeListCreate(0x10100, static_cast<LtNat32>(state.range(0)));
    for (auto _ : state) {
        void *r = LiFreeListAllocate(list);
        benchmark::DoNotOptimize(r);
        LiFreeListDeallocate(list, r);
    }
    LiFreeListDestroy(list);
}

void BM_PeerPair(benchmark::State &state)
{
    size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void *r = std::malloc(size);
        // A compiler may drop a malloc whose result is merely freed; letting the pointer escape
        // keeps the pair in the loop.
        benchmark::DoNotOptimize(r);
        std::free(r);
    }
}

void BM_FreeListLive(benchmark::State &state)
{
    // The list outlives the iterations, so just the first one starts from a newly created list.
    RlFreeList *list = LiFreeListCreate(0x10100, 24);
    std::vector<void *> live(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (void *&r : live)
            r = LiFreeListAllocate(list);
        for (void *r : live)
            LiFreeListDeallocate(list, r);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    LiFreeListDestroy(list);
}

void BM_PeerLive(benchmark::State &state)
{
    std::vector<void *> live(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (void *&r : live)
            r = std::malloc(24);
        for (void *r : live)
            std::free(r);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Collection of a list of n blocks of which every tenth keeps one record.
void BM_GarbageCollect(benchmark::State &state)
{
    int64_t blocks = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        RlFreeList *list = LiFreeListCreate(0x10100, 24);
        // The count takes a block to hold 42 records, so 1000 blocks need 42000 allocations.
        std::vector<void *> all(static_cast<size_t>(blocks * 42));
        for (void *&r : all)
            r = LiFreeListAllocate(list);
        // One record in 420, the first of every tenth block, stays allocated. With 1000 blocks,
        // 100 records survive, at 0, 420 and so on up to 41580.
        for (size_t i = 0; i < all.size(); ++i)
            if (i % 420 != 0)
                LiFreeListDeallocate(list, all[i]);
        // Just the collection is timed; filling, thinning out and destroying the list happen with
        // the timer stopped.
        state.ResumeTiming();
        LiFreeListGarbageCollect(list);
        state.PauseTiming();
        LiFreeListDestroy(list);
        // The timer has to run again before the loop head, because the next iteration and the end
        // of the loop both stop it.
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_FreeListPair)->Arg(24)->Arg(128)->Iterations(kPairs);
BENCHMARK(BM_PeerPair)->Name("BM_" PEER "Pair")->Arg(24)->Arg(128)->Iterations(kPairs);
BENCHMARK(BM_FreeListLive)->Arg(1 << 16)->Arg(1 << 17)->Arg(1 << 18);
BENCHMARK(BM_PeerLive)->Name("BM_" PEER "Live")->Arg(1 << 16)->Arg(1 << 17)->Arg(1 << 18);
BENCHMARK(BM_GarbageCollect)->Arg(1000)->Arg(2000)->Arg(4000);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *size : {"24", "128"})
        pairs.emplace_back(std::string("BM_FreeListPair/") + size + "/iterations:100000000",
                           std::string("BM_" PEER "Pair/") + size + "/iterations:100000000");
    for (const char *n : {"65536", "131072", "262144"})
        pairs.emplace_back(std::string("BM_FreeListLive/") + n, std::string("BM_" PEER "Live/") + n);
    // Twice the blocks should take about twice the time if collection is linear, so a ratio well
    // above 2 shows worse growth.
    pairs.emplace_back("BM_GarbageCollect/2000", "BM_GarbageCollect/1000");
    pairs.emplace_back("BM_GarbageCollect/4000", "BM_GarbageCollect/2000");
    return pairs;
}
