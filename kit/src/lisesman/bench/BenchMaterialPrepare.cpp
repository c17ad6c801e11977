// Preparing n materials that have not changed since their last prepare
// (each with its four slot entities) beside a plain loop over n records
// that compares five change stamps each, at three doubling n: the ratio
// stays flat while an unchanged material costs a fixed amount.
#include "BenchRatio.h"
#include "BenchSessionKit.h"
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liview.h"
#include "FakeSessionViews.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "liiomgr.h"
#include "liobject.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_mat.h"
#include "sn_shidx.h"
#include "lipoly.h"

#include <string>
#include <vector>

namespace
{

constexpr int kSizes[] = {5000, 10000, 20000};

// The kit with the session manager over stand-ins for the shader database
// and the shader descriptions, in place of the bare kit the benchmark main
// starts (which it gets back afterwards). The manager is opened as an
// application opens it, which loads the message catalogues and starts the
// entity classes.
struct Kit
{
    Kit()
    {
        LiSystemTerminate();
        LiSystemInitialise();
        // Defined as the kit starts: the session manager's start makes shaders.
        TestShadersAtStart() = [] { TestShaderDefineDefaults(); };
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryDriver, LiEntryShaderDatabase, TestShaderModuleEntry, LiEntryCrypto,
              LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryView, LiEntryDriverJPG, LiEntryGeometry,
              LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntrySessionManager})
            LiInstallModule(entry);
        LiSystemStart();
        RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(benchkit::CountNotice));
        RlShaderIndexSetFileName(ZURTKIT_BENCH_DATA "/shaders.lob");
        m_opened = LiSessionManagerInitialise(0);
        FakeSessionViewsReset();
    }
    ~Kit()
    {
        LiSystemTerminate();
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiSystemStart();
    }
    LtStatus m_opened = 0;
};

void BM_KitPrepareUnchangedMaterials(benchmark::State &state)
{
    Kit kit;
    if (kit.m_opened != 0) {
        state.SkipWithError("the session manager did not open");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::vector<LtEntity> materials;
    for (int i = 0; i < n; ++i) {
        LtEntity m = LiEntityCreateMaterial(("m" + std::to_string(i)).c_str(), nullptr);
        LiEntityUpdate(m, 0);
        materials.push_back(m);
    }
    benchkit::Notices() = 0;
    for (auto _ : state)
        for (LtEntity m : materials)
            benchmark::DoNotOptimize(LiEntityUpdate(m, 0));
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["notices_per_prepare"] =
        state.iterations()
            ? static_cast<double>(benchkit::Notices()) / (static_cast<double>(state.iterations()) * n)
            : 0.0;
    for (LtEntity m : materials)
        LiEntityDestroy(m);
}

struct Record
{
    LtNat32 stamps[5];
    LtNat32 seen[5];
};

void BM_PlainRecordLoop(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Record> records(n);
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < 5; ++s)
            records[i].stamps[s] = records[i].seen[s] = static_cast<LtNat32>(i + s);
    for (auto _ : state) {
        LtNat32 changed = 0;
        for (Record &r : records)
            for (int s = 0; s < 5; ++s)
                if (r.stamps[s] != r.seen[s]) {
                    r.seen[s] = r.stamps[s];
                    ++changed;
                }
        benchmark::DoNotOptimize(changed);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_KitPrepareUnchangedMaterials)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRecordLoop)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : kSizes)
        pairs.push_back({"BM_KitPrepareUnchangedMaterials/" + std::to_string(n),
                         "BM_PlainRecordLoop/" + std::to_string(n)});
    return pairs;
}
