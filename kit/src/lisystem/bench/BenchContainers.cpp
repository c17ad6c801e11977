// Kit hash tables beside std::unordered_map and kit balanced trees beside
// std::map: n inserts then n look-ups, at three doubling sizes.
#include "BenchRatio.h"

#include <map>
#include <random>
#include <unordered_map>

namespace
{

// The fixed seed gives the kit and the standard containers the same keys for a given n.
std::vector<LtNat32> Keys(int64_t n)
{
    std::mt19937 random(1);
    std::vector<LtNat32> keys(static_cast<size_t>(n));
    // Setting the low bit keeps zero out of the keys. It also turns two draws such as 6 and 7 into
    // one key, so a container may end up with fewer than n entries.
    for (LtNat32 &k : keys)
        k = static_cast<LtNat32>(random()) | 1u;
    return keys;
}

void BM_KitHashTable(benchmark::State &state)
{
    auto keys = Keys(state.range(0));
    for (auto _ : state) {
        // Creation and destruction are timed with the rest; on the standard side the destructor
        // runs at the end of the loop body.
        RlHashTable *t = LiHashTableCreate(static_cast<LtNat32>(keys.size()));
        for (LtNat32 k : keys)
            LiHashTableStoreRecord(t, k, &t);
        for (LtNat32 k : keys)
            benchmark::DoNotOptimize(LiHashTableExtractRecord(t, k));
        LiHashTableDestroy(t);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdUnorderedMap(benchmark::State &state)
{
    auto keys = Keys(state.range(0));
    for (auto _ : state) {
        std::unordered_map<LtNat32, void *> t;
        // Buckets are set aside first, as the kit table is given n at creation, so no rehash falls
        // into the timed inserts.
        t.reserve(keys.size());
        for (LtNat32 k : keys)
            t[k] = &t;
        for (LtNat32 k : keys)
            benchmark::DoNotOptimize(t.find(k));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KitBinaryTree(benchmark::State &state)
{
    auto keys = Keys(state.range(0));
    for (auto _ : state) {
        RlBinaryTree *t = LiBinaryTreeCreate(nullptr);
        for (LtNat32 k : keys)
            LiBinaryTreeInsert(t, k, &t);
        void *data;
        for (LtNat32 k : keys)
            benchmark::DoNotOptimize(LiBinaryTreeGetData(t, k, &data));
        LiBinaryTreeDestroy(t);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMap(benchmark::State &state)
{
    auto keys = Keys(state.range(0));
    for (auto _ : state) {
        std::map<LtNat32, void *> t;
        for (LtNat32 k : keys)
            t[k] = &t;
        for (LtNat32 k : keys)
            benchmark::DoNotOptimize(t.find(k));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_KitHashTable)->Arg(1 << 14)->Arg(1 << 15)->Arg(1 << 16);
BENCHMARK(BM_StdUnorderedMap)->Arg(1 << 14)->Arg(1 << 15)->Arg(1 << 16);
BENCHMARK(BM_KitBinaryTree)->Arg(1 << 14)->Arg(1 << 15)->Arg(1 << 16);
BENCHMARK(BM_StdMap)->Arg(1 << 14)->Arg(1 << 15)->Arg(1 << 16);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // These are the registered arguments written out, 1 << 14 being 16384. PrintRatios silently
    // skips a pair whose names match no run, so change both places together.
    for (const char *n : {"16384", "32768", "65536"}) {
        pairs.emplace_back(std::string("BM_KitHashTable/") + n, std::string("BM_StdUnorderedMap/") + n);
        pairs.emplace_back(std::string("BM_KitBinaryTree/") + n, std::string("BM_StdMap/") + n);
    }
    // These pairs compare a container with itself at twice the size. Linear growth gives about 2,
    // and n log n gives 2 * 15 / 14, about 2.14.
    pairs.emplace_back("BM_KitBinaryTree/32768", "BM_KitBinaryTree/16384");
    pairs.emplace_back("BM_KitBinaryTree/65536", "BM_KitBinaryTree/32768");
    pairs.emplace_back("BM_KitHashTable/32768", "BM_KitHashTable/16384");
    pairs.emplace_back("BM_KitHashTable/65536", "BM_KitHashTable/32768");
    return pairs;
}
