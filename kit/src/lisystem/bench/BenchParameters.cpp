// 10,000 parameter definitions added one at a time to a collection, as the
// shader code does at start-up, then one look-up by id; beside the same
// insertions into a std::map.
#include "BenchRatio.h"

#include <map>
#include <random>

namespace
{

constexpr int kDefinitions = 10000;

// The fixed seed gives both benchmarks the same ids. The caller owns the definitions and destroys
// them after its loop.
std::vector<RlParameter *> MakeDefinitions()
{
    std::mt19937 random(7);
    std::vector<RlParameter *> made;
    for (int i = 0; i < kDefinitions; ++i) {
        RlParameter *p = nullptr;
        LiParameterCreate(1, LtTypeFloat, 0, "argument", nullptr, 0x07000300, static_cast<LtNat32>(random()),
                          &p);
        made.push_back(p);
    }
    return made;
}

void BM_KitParameterCollection(benchmark::State &state)
{
    auto definitions = MakeDefinitions();
    for (auto _ : state) {
        // A new collection is built in each iteration from the same definitions, so one iteration
        // covers 10,000 insertions.
        RlCollection *c = LiCollectionCreate("arguments");
        for (RlParameter *p : definitions)
            LiCollectionAddElement(c, p);
        // The key's value stays zero, so the look-up asks for id 0, whether or not a definition
        // has it.
        LtData key{};
        key.type = LtTypeNat32;
        LtNat32 position = 0;
        void *found = nullptr;
        benchmark::DoNotOptimize(LiCollectionSearchBy(c, 1, &key, 1, &position, &found));
        // The definitions must survive this call, as the next iteration adds them again and they
        // are destroyed one by one after the loop.
        LiCollectionDestroy(c, nullptr);
    }
    for (RlParameter *p : definitions)
        LiParameterDestroy(p, 0);
    state.SetItemsProcessed(state.iterations() * kDefinitions);
}

void BM_StdMapParameters(benchmark::State &state)
{
    auto definitions = MakeDefinitions();
    // The ids are read out beforehand, so the enquiries stay out of the timing.
    std::vector<LtNat32> ids;
    for (RlParameter *p : definitions) {
        LtData uid{};
        LiParameterEnquire(p, 7, &uid);
        ids.push_back(uid.value.n32);
    }
    for (auto _ : state) {
        // A multimap keeps definitions whose random ids coincide, so all 10,000 are inserted.
        std::multimap<LtNat32, RlParameter *> m;
        for (size_t i = 0; i < definitions.size(); ++i)
            m.emplace(ids[i], definitions[i]);
        // The ids are unsigned, so the lower bound of 0 is simply the first entry.
        benchmark::DoNotOptimize(m.lower_bound(0));
    }
    for (RlParameter *p : definitions)
        LiParameterDestroy(p, 0);
    state.SetItemsProcessed(state.iterations() * kDefinitions);
}

} // namespace

BENCHMARK(BM_KitParameterCollection);
BENCHMARK(BM_StdMapParameters);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_KitParameterCollection", "BM_StdMapParameters"}};
}
