// The render light list of a studio per view update: building the list of
// n spot lights (each prepared into its render shader, carried through the
// studio transform and scaled) beside copying n shader records, at 100,
// 200 and 400 lights. The peer is the least a light list can cost: one
// shader copy per light.
#include "BenchRatio.h"
#include "BenchSessionKit.h"
#include "FakeEntityCreators.h"
#include "FakeEntityClasses.h"
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liview.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "FakeSessionViews.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "liiomgr.h"
#include "liobject.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "sn_light.h"
#include "lipoly.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

LtData Value(LtNat32 type, double x, double y = 0, double z = 0)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

// The kit with the session manager over the stand-ins, a studio of n spot
// lights and n spot shaders, for one benchmark; the bare kit of the
// benchmark main again afterwards.
struct Studio
{
    explicit Studio(int n)
    {
        LiSystemTerminate();
        FakeShaderIndex() = {{122, {0x50008, "spot"}}};
        FakeShaderIndexArguments()[122] = {{125, "location", 0}, {126, "to", 0}, {129, "intensity", 0}};
        for (const FakeIndexArgument &a : FakeShaderIndexArguments()[122])
            FakeSessionViews().argumentNames[a.index] = a.name;
        LiSystemInitialise();
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryDriver, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
              LiEntryIOManager, LiEntryView, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms,
              LiEntryPolygons, FakeNeighbourModulesEntry, LiEntrySessionManager})
            LiInstallModule(entry);
        LiSystemStart();
        TestShaderDefine(0x50008, "spot", 1,
                         {{"location", LtTypePoint, Value(LtTypePoint, 0)},
                          {"to", LtTypePoint, Value(LtTypePoint, 0, 0, -1)},
                          {"intensity", LtTypeFloat, Value(LtTypeFloat, 1)},
                          {"shadows", LtTypeBoolean, LtData{LtTypeBoolean, {}}}});
        benchkit::CataloguedNotices();
        FakeShaderIndexInstall();
        studio = RlLightStudioEntityCreate("studio");
        LtData rotation = Value(43, 10, 20, 30);
        LiEntitySetVariable(studio, 0x60800D, &rotation);
        LtData scale{};
        scale.type = LtTypeDouble;
        scale.value.d = 2.0;
        LiEntitySetVariable(studio, 0x608005, &scale);
        for (int i = 0; i < n; ++i) {
            LtEntity light = RlLightEntityCreate("light", LiShaderCreate(0x50008, "spot"));
            LiEntitySetEntity(studio, light, nullptr, 0x20008);
            shaders.push_back(LiShaderCreate(0x50008, "spot"));
        }
        void *data = nullptr;
        RlEntityGetData(studio, &data);
        record = static_cast<RlLightStudioRecord *>(data);
        LtEntityRef lights = nullptr;
        if (RlLightStudioCollectLights(studio, &lights) != n)
            std::fprintf(stderr, "the studio holds fewer than %d lights\n", n);
        LiEntityRefDestroy(lights);
    }
    ~Studio()
    {
        for (LtShader s : shaders)
            LiShaderDestroy(s);
        LiEntityDestroy(studio);
        if (FakeSessionViews().live != 0 || FakeTransformsLive() != 0)
            std::fprintf(stderr, "descriptions or transforms left: %d, %d\n", FakeSessionViews().live,
                         FakeTransformsLive());
        FakeSessionViewsReset();
        LiSystemTerminate();
        FakeShaderIndexClear();
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiSystemStart();
    }
    LtEntity studio = nullptr;
    RlLightStudioRecord *record = nullptr;
    std::vector<LtShader> shaders;
};

void BM_LightList(benchmark::State &state)
{
    // The render list's nodes go back through the shader module's
    // reference lists, which the kit does not hold yet.
    if (!LiShaderReferenceDestroy) {
        state.SkipWithError("no shader reference lists");
        return;
    }
    Studio s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LtData out{};
        RlLightStudioRenderList(s.studio, s.record, &out);
        LiShaderReferenceDestroy(static_cast<LtShaderReference *>(out.value.ptr), 0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CopyShaders(benchmark::State &state)
{
    Studio s(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (LtShader shader : s.shaders)
            LiShaderDestroy(LiShaderCopy(shader));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LightList)->Arg(100)->Arg(200)->Arg(400);
BENCHMARK(BM_CopyShaders)->Arg(100)->Arg(200)->Arg(400);

} // namespace

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *n : {"100", "200", "400"})
        pairs.push_back({std::string("BM_LightList/") + n, std::string("BM_CopyShaders/") + n});
    return pairs;
}
