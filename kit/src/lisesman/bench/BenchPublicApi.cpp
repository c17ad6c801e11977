// The cost of a public session call's wrapper (the function lock and the
// argument checks) per call: LiEntityIsType beside calling its body
// RlEntityIsOfType directly on the same entity, and LiEntityGetType beside
// RlEntityGetType.
#include "BenchRatio.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_vars.h"

namespace
{

constexpr int kCalls = 1000;

LtStatus PlainFree(LtEntity, void *, LtNat32)
{
    return 0;
}

// The lock table and the entity records with one entity, for one benchmark.
struct Kit
{
    Kit()
    {
        RlSessionVarsCreate();
        RlEntityClassesInitialise();
        RlEntityRecordsInitialise();
        plain = RlEntityClassCreate("plain", 0);
        RlEntityClassSetCallBack(plain, RlClassFree, reinterpret_cast<LtFunc>(PlainFree));
        entity = RlEntityCreate("one", plain, nullptr);
    }
    ~Kit()
    {
        RlEntityDestroy(entity, 0xC0000000);
        RlEntityRecordsTerminate();
        RlEntityClassesTerminate();
        RlSessionVarsRelease();
    }
    _LtEntityClass *plain = nullptr;
    LtEntity entity = nullptr;
};

void BM_WrapperIsType(benchmark::State &state)
{
    Kit kit;
    const LtNat32 number = LiEntityClassGetType(kit.plain);
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(LiEntityIsType(kit.entity, number));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_BodyIsType(benchmark::State &state)
{
    Kit kit;
    const LtNat32 number = LiEntityClassGetType(kit.plain);
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(RlEntityIsOfType(kit.entity, number));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_WrapperGetType(benchmark::State &state)
{
    Kit kit;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(LiEntityGetType(kit.entity, nullptr));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_BodyGetType(benchmark::State &state)
{
    Kit kit;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(RlEntityGetType(kit.entity, nullptr));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK(BM_WrapperIsType);
BENCHMARK(BM_BodyIsType);
BENCHMARK(BM_WrapperGetType);
BENCHMARK(BM_BodyGetType);

} // namespace

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_WrapperIsType", "BM_BodyIsType"}, {"BM_WrapperGetType", "BM_BodyGetType"}};
}
