// Destroying n targets that each have a reference (every destruction is
// passed on to the target's references) beside destroying n targets that
// have none, at three doubling n: the ratio stays flat while an event
// visits only the references of its own target.
#include "BenchRatio.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_ref.h"

#include <string>
#include <vector>

namespace
{

constexpr int kSizes[] = {4000, 8000, 16000};

LtStatus NothingFree(LtEntity, void *, LtNat32)
{
    return 0;
}

// The entity records with the reference class and a plain class.
struct Kit
{
    Kit()
    {
        RlEntityClassesInitialise();
        RlEntityRecordsInitialise();
        RlReferenceClassInitialise();
        plain = RlEntityClassCreate("plain", 0);
        RlEntityClassSetCallBack(plain, RlClassFree, reinterpret_cast<LtFunc>(NothingFree));
    }
    ~Kit()
    {
        RlReferenceClassTerminate();
        RlEntityRecordsTerminate();
        RlEntityClassesTerminate();
    }
    _LtEntityClass *plain = nullptr;
};

void Destroy(benchmark::State &state, bool referenced)
{
    Kit kit;
    const int n = static_cast<int>(state.range(0));
    std::vector<LtEntity> targets(n), references;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) {
            static int data = 0;
            targets[i] = RlEntityCreate(("t" + std::to_string(i)).c_str(), kit.plain, &data);
            if (referenced)
                references.push_back(RlReferenceEntityCreate(nullptr, nullptr, targets[i]));
        }
        state.ResumeTiming();
        for (LtEntity t : targets)
            RlEntityDestroy(t, 0x40000000);
        state.PauseTiming();
        for (LtEntity r : references)
            RlEntityDestroy(r, 0x40000000);
        references.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_KitDestroyReferencedTargets(benchmark::State &state)
{
    Destroy(state, true);
}

void BM_KitDestroyPlainTargets(benchmark::State &state)
{
    Destroy(state, false);
}

} // namespace

BENCHMARK(BM_KitDestroyReferencedTargets)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitDestroyPlainTargets)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : kSizes)
        pairs.push_back({"BM_KitDestroyReferencedTargets/" + std::to_string(n),
                         "BM_KitDestroyPlainTargets/" + std::to_string(n)});
    return pairs;
}
