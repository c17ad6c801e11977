// The per-frame binding update of the render queue: RlPrimitiveUpdateTree
// over n primitives bound to one texture-space entity, with nothing changed
// since the last frame, beside a plain walk of n records that compares one
// stamp each. The ratio is the cost of asking every binding whether its
// entity changed; it must stay flat as n doubles, since it runs every frame.
#include "BenchRatio.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liview.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "liiomgr.h"
#include "liobject.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_prim.h"
#include "lipoly.h"

#include <vector>

namespace
{

constexpr int kSizes[] = {25000, 50000, 100000};

// A session manager over the stand-in modules, with n triangles bound to
// one texture-space entity and brought up to date once.
struct Kit
{
    explicit Kit(int n)
    {
        LiSystemTerminate();
        LiSystemInitialise();
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryDriver, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
              LiEntryIOManager, LiEntryView, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms,
              LiEntryPolygons, FakeNeighbourModulesEntry, LiEntrySessionManager})
            LiInstallModule(entry);
        LiSystemStart();
        TestShaderDefine(0x50005, "planar", 1, {});
        shader = LiShaderCreate(0x50005, "planar");
        space = LiEntityCreateTextureSpace("T", shader);
        for (int i = 0; i < n; ++i) {
            primitives.push_back(TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
            LiPrimitiveSetEntity(primitives.back(), 13, space);
            RlPrimitiveUpdateTree(primitives.back(), kRlEveryClass, 0x1F);
        }
    }
    ~Kit()
    {
        for (LtPrimitive p : primitives)
            LiPrimitiveDestroy(p);
        FakeCreatorReset();
        LiShaderDestroy(shader);
        LiSystemTerminate();
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiSystemStart();
    }
    LtShader shader = nullptr;
    LtEntity space = nullptr;
    std::vector<LtPrimitive> primitives;
};

void BM_PrimitiveUpdateTree(benchmark::State &state)
{
    Kit kit(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LtStatus changed = 0;
        for (LtPrimitive p : kit.primitives)
            changed |= RlPrimitiveUpdateTree(p, kRlEveryClass, 0x1F);
        benchmark::DoNotOptimize(changed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One record per primitive: a pointer to the entity and the stamp last
// seen, compared with the entity's stamp.
struct Record
{
    const LtNat32 *stamp;
    LtNat32 seen;
    LtNat32 bits;
};

void BM_PlainRecordWalk(benchmark::State &state)
{
    const LtNat32 stamp = 7;
    std::vector<Record> records(static_cast<size_t>(state.range(0)), Record{&stamp, 7, 0});
    for (auto _ : state) {
        LtNat32 changed = 0;
        for (Record &r : records)
            if (*r.stamp > r.seen) {
                r.seen = *r.stamp;
                changed |= r.bits;
            }
        benchmark::DoNotOptimize(changed);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PrimitiveUpdateTree)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(BM_PlainRecordWalk)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);

} // namespace

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : kSizes)
        pairs.emplace_back("BM_PrimitiveUpdateTree/" + std::to_string(n),
                           "BM_PlainRecordWalk/" + std::to_string(n));
    return pairs;
}
