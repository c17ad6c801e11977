// Mask operations: 10^6 operations (union, intersection, difference and
// the containment test with one to four flags) on 1,000 interned masks,
// beside the same operations on std::bitset<1024> values; and child lists
// of 1,000, 2,000 and 4,000 entities filled at the end, walked and emptied
// from the front, beside a std::list of the same handles.
#include "BenchRatio.h"
#include "BenchSessionKit.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"

#include <bitset>
#include <list>
#include <random>
#include <vector>

namespace
{

constexpr int kMasks = 1000;
constexpr int kOperations = 1000000;

// One prepared operation: mask indexes the thousand masks, and the first count entries of flags
// are the operand. The rest of flags is filled but not used.
struct Step
{
    int mask;
    LtNat32 operation;
    int count;
    LtNat32 flags[4];
};

const std::vector<Step> &Steps()
{
    // Built on the first call and then shared, so both sides run the same million steps.
    static const std::vector<Step> steps = [] {
        std::mt19937 random(7);
        std::vector<Step> s(kOperations);
        for (Step &step : s) {
            step.mask = static_cast<int>(random() % kMasks);
            step.operation = random() % 4;
            step.count = 1 + static_cast<int>(random() % 4);
            // A flag is a group of 256 plus a bit below 48. The largest is 3 * 256 + 47 = 815,
            // which fits the 1024 bits of the bitset side. All four are drawn whatever count is,
            // and they may repeat.
            for (LtNat32 &f : step.flags)
                f = (random() % 4) * 256 + random() % 48;
        }
        return s;
    }();
    return steps;
}

// The 1,000 masks both sides start from: sets of a few flags each.
std::vector<std::vector<LtNat32>> Seeds()
{
    std::mt19937 random(11);
    std::vector<std::vector<LtNat32>> seeds(kMasks);
    // Six draws may repeat a flag, so a seed can hold fewer than six distinct ones; as a set the
    // result is the same on both sides.
    for (auto &s : seeds)
        for (int i = 0; i < 6; ++i)
            s.push_back((random() % 4) * 256 + random() % 48);
    return seeds;
}

void BM_KitMaskOperations(benchmark::State &state)
{
    benchkit::StartSessionKit();
    std::vector<_LtEntityMask *> masks;
    // Intersecting the full mask with a list of flags leaves just those flags, which turns a seed
    // into a mask.
    for (const auto &s : Seeds())
        masks.push_back(
            RlEntityMaskApply(kRlMaskAll, kRlMaskIntersection, static_cast<LtNat32>(s.size()), s.data()));
    for (auto _ : state)
        for (const Step &s : Steps())
            benchmark::DoNotOptimize(
                RlEntityMaskApply(masks[s.mask], s.operation, static_cast<LtNat32>(s.count), s.flags));
    state.SetItemsProcessed(state.iterations() * kOperations);
}

void BM_BitsetOperations(benchmark::State &state)
{
    std::vector<std::bitset<1024>> masks;
    for (const auto &s : Seeds()) {
        std::bitset<1024> b;
        for (LtNat32 f : s)
            b.set(f);
        masks.push_back(b);
    }
    for (auto _ : state)
        for (const Step &s : Steps()) {
            // The operand is built inside the timed loop because the kit side also starts from a
            // plain array of flags.
            std::bitset<1024> operand;
            for (int i = 0; i < s.count; ++i)
                operand.set(s.flags[i]);
            const std::bitset<1024> &a = masks[static_cast<size_t>(s.mask)];
            // The order of the cases must match the kit's operation numbers. Operation 3 yields
            // the whole of a when it contains the operand and an empty set otherwise: with a = {5,
            // 300}, operand {5} gives a, while {5, 6} gives nothing.
            std::bitset<1024> r = s.operation == 0   ? a | operand
                                  : s.operation == 1 ? a & operand
                                  : s.operation == 2 ? a & ~operand
                                                     : ((operand & ~a).none() ? a : std::bitset<1024>());
            benchmark::DoNotOptimize(r);
        }
    state.SetItemsProcessed(state.iterations() * kOperations);
}

// Entities of one registered class, made once for every size.
std::vector<LtEntity> &Entities()
{
    // The 4,000 entities match the largest size benchmarked; a larger Arg needs more of them,
    // since the loops index this vector without a check.
    static std::vector<LtEntity> entities;
    if (entities.empty()) {
        benchkit::StartSessionKit();
        _LtEntityClass *c = LiEntityClassCreate("item");
        for (int i = 0; i < 4000; ++i)
            entities.push_back(LiEntityCreate("item", c, nullptr));
    }
    return entities;
}

void BM_KitChildList(benchmark::State &state)
{
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<LtEntity> &entities = Entities();
    for (auto _ : state) {
        RlEntityList *list = RlEntityListCreate(0, nullptr);
        for (size_t i = 0; i < n; ++i)
            RlEntityListAdd(list, entities[i], nullptr, 8);
        size_t walked = 0;
        for (LtEntity e = RlEntityListFirst(list); e; e = RlEntityListNext(e))
            ++walked;
        benchmark::DoNotOptimize(walked);
        // Removing the current first entity brings the next to the front, so the loop ends when
        // the list is empty, and RlEntityListDestroy then gets a list without members.
        while (LtEntity e = RlEntityListFirst(list))
            RlEntityListRemove(list, e);
        RlEntityListDestroy(list, 0);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_StdList(benchmark::State &state)
{
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<LtEntity> &entities = Entities();
    for (auto _ : state) {
        std::list<LtEntity> list;
        for (size_t i = 0; i < n; ++i)
            list.push_back(entities[i]);
        size_t walked = 0;
        for (LtEntity e : list) {
            // Keeps the load of the handle in the walk, which could otherwise shrink to a bare
            // count.
            benchmark::DoNotOptimize(e);
            ++walked;
        }
        benchmark::DoNotOptimize(walked);
        while (!list.empty())
            list.pop_front();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

} // namespace

BENCHMARK(BM_KitMaskOperations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitsetOperations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitChildList)->Arg(1000)->Arg(2000)->Arg(4000);
BENCHMARK(BM_StdList)->Arg(1000)->Arg(2000)->Arg(4000);

// Arg adds its value to a benchmark's name after a slash, so these strings have to change together
// with the sizes registered above.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_KitMaskOperations", "BM_BitsetOperations"},
            {"BM_KitChildList/1000", "BM_StdList/1000"},
            {"BM_KitChildList/2000", "BM_StdList/2000"},
            {"BM_KitChildList/4000", "BM_StdList/4000"}};
}
