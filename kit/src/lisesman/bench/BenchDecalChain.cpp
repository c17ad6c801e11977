// Updating a chain of n decals, each the base of the one above it, from
// its top (every decal builds its render material again) beside a plain
// walk down a linked list of n records that reads four fields each, at
// three doubling n: the ratio stays flat while a decal costs a fixed
// amount however long its chain.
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

constexpr int kSizes[] = {64, 128, 256};

// The kit with the session manager over stand-ins for the shader database
// (with the decal class's shaders) and the shader descriptions, in place
// of the bare kit the benchmark main starts (which it gets back
// afterwards). The manager is opened as an application opens it, which
// loads the message catalogues and starts the entity classes.
struct Kit
{
    Kit()
    {
        LiSystemTerminate();
        LiSystemInitialise();
        LtData none{};
        none.type = LtTypeShader;
        std::vector<TestShaderParameter> decal;
        for (const char *name :
             {"base colour", "base reflectance", "base transparency", "base displacement", "decal colour",
              "decal transparency", "decal displacement", "selector", "decal texture space"})
            decal.push_back({name, LtTypeShader, none});
        decal.push_back({"decal reflectance", LtTypeShader, none});
        // Defined as the kit starts: the session manager's start makes shaders.
        TestShadersAtStart() = [decal] {
            TestShaderDefineDefaults();
            TestShaderDefine(0x50002, "decal", 1, decal);
            TestShaderDefine(0x50002, "constant", 1, {});
            TestShaderDefine(0x50003, "wrapped square", 1, {});
        };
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

void BM_KitDecalChainUpdate(benchmark::State &state)
{
    Kit kit;
    if (kit.m_opened != 0) {
        state.SkipWithError("the session manager did not open");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    LtEntity top = LiEntityCreateMaterial("base", nullptr);
    for (int i = 0; i < n; ++i)
        top = LiEntityCreateDecal(("d" + std::to_string(i)).c_str(), top,
                                  LiEntityCreateMaterial(("m" + std::to_string(i)).c_str(), nullptr), nullptr,
                                  nullptr);
    LiEntityUpdate(top, 0);
    benchkit::Notices() = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(LiEntityUpdate(top, 0x80000000));
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["notices_per_update"] = state.iterations() ? static_cast<double>(benchkit::Notices()) /
                                                                    static_cast<double>(state.iterations())
                                                              : 0.0;
    LiEntityDestroy(top);
}

struct Record
{
    Record *next;
    void *fields[4];
};

void BM_PlainChainWalk(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Record> records(n);
    for (int i = 0; i < n; ++i) {
        records[i].next = i + 1 < n ? &records[i + 1] : nullptr;
        for (void *&f : records[i].fields)
            f = &records[i];
    }
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (Record *r = &records[0]; r; r = r->next)
            for (void *f : r->fields)
                sum += reinterpret_cast<uintptr_t>(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_KitDecalChainUpdate)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainChainWalk)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : kSizes)
        pairs.push_back(
            {"BM_KitDecalChainUpdate/" + std::to_string(n), "BM_PlainChainWalk/" + std::to_string(n)});
    return pairs;
}
