// Storing a model state of 10^5 primitives and comparing it with the state
// stored before, beside copying a std::vector of the same records and
// comparing it with the previous copy; the ratio of the two is printed.
// The primitives are the GEOMETRY class's live scene of the module-5
// stand-in, whose items hold one value each.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "FakeShadingModule.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "sh_state.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{

constexpr LtNat32 kPrimitives = 100000;

// The records the peer copies: the object id and the value each item
// holds, as the state's objects do.
struct Record
{
    LtNat32 id;
    long value;
    bool operator==(const Record &) const = default;
};

void BM_ModelStateStoreCompare(benchmark::State &state)
{
    LtModelState previous = LiModelStateCreate();
    if (!previous || LiModelStateStore(previous, kRlSelectFull, nullptr) != 0) {
        state.SkipWithError("no model state");
        return;
    }
    LtNat32 same = 0;
    for (auto _ : state) {
        LtModelState next = LiModelStateCreate();
        LiModelStateStore(next, kRlSelectFull, nullptr);
        LtData answer{};
        LiModelStateCompare(previous, next, 0, 0, nullptr, &answer);
        same += answer.value.n32 == kRlModelStateSame;
        LiModelStateDestroy(previous);
        previous = next;
    }
    LiModelStateDestroy(previous);
    benchmark::DoNotOptimize(same);
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}

void BM_VectorCopyCompare(benchmark::State &state)
{
    std::vector<Record> live;
    for (const auto &[id, value] : FakeModelState().live[kRlClassGeometry])
        live.push_back({id, value});
    std::vector<Record> previous = live;
    LtNat32 same = 0;
    for (auto _ : state) {
        std::vector<Record> next = live;
        benchmark::ClobberMemory();
        same += next == previous;
        previous = std::move(next);
    }
    benchmark::DoNotOptimize(same);
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}

} // namespace

BENCHMARK(BM_ModelStateStoreCompare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorCopyCompare)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    FakeModelStateClassesInstall();
    for (LtNat32 id = 1; id <= kPrimitives; ++id)
        FakeModelState().live[kRlClassGeometry][id] = id % 97;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_ModelStateStoreCompare", "BM_VectorCopyCompare"}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
