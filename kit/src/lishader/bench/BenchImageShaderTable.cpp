// A render thread's copy of the image shader table with 1,000 materials
// (each with its own colour shader, on a polygon of its own) in it, and
// the whole shading-context copy that carries it, beside a plain memcpy of
// the shading-context record; the ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "FakeScenePrimitives.h"
#include "FakeShaderConstructors.h"
#include "liview.h"
#include "si_entry.h"
#include "ligeom.h"
#include "limemman.h"
#include "lishader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Builds a scene of polygons with a material each, has the kit collect it into the context's image
// shader table, then times copying that table, the context and the bare record bytes. The
// benchmarks read the table through RlShadingContextGet, so main must have built it before they
// run. Both kit benchmarks make and release a copy in each round, so their figures cover the two
// halves together. Teardown goes from the table down to the shaders.
constexpr int kMaterials = 1000;
constexpr int kRounds = 2000;

LtStatus Reset(void *)
{
    return 0;
}

void BM_TableThreadCopy(benchmark::State &state)
{
    RlShadingContext *c = RlShadingContextGet();
    for (auto _ : state) {
        // The assignment copies only the record's own fields. The thread copy is then made on this
        // local record, so the context's record is not the one handed over and each round starts
        // from the same table.
        RlImageShaderTable copy = c->imageShaderTable;
        RlImageShaderTableThreadCopy(&copy);
        benchmark::DoNotOptimize(copy.materials);
        RlImageShaderTableThreadFree(&copy);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ContextThreadCopy(benchmark::State &state)
{
    RlShadingContext *c = RlShadingContextGet();
    for (auto _ : state) {
        void *copy = nullptr;
        // The copy is freed in the same round, so copies do not pile up over the 2000 rounds.
        RlShadingContextCopy(c, &copy);
        benchmark::DoNotOptimize(copy);
        RlShadingContextFree(copy);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RecordMemcpy(benchmark::State &state)
{
    RlShadingContext *c = RlShadingContextGet();
    // Allocated once outside the loop, so the baseline is the byte copy alone, with no allocation
    // in it.
    std::vector<unsigned char> copy(sizeof(RlShadingContext));
    for (auto _ : state) {
        std::memcpy(copy.data(), c, sizeof(RlShadingContext));
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_TableThreadCopy)->Iterations(kRounds);
BENCHMARK(BM_ContextThreadCopy)->Iterations(kRounds);
BENCHMARK(BM_RecordMemcpy)->Iterations(kRounds);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryGeometry);
    // The shading module's start reads the current view: the view module
    // goes first.
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    const LtFunc reset = reinterpret_cast<LtFunc>(Reset);
    // Constructors are registered before the loop below, which creates its colour shaders by the
    // name "plain".
    for (auto [shaderClass, name] :
         {std::pair{kRlColourClass, "plain"}, std::pair{kRlReflectanceClass, "matte"},
          std::pair{kRlTransparencyClass, "none"}, std::pair{kRlDisplacementClass, "none"}})
        FakeShaderConstruct({.shaderClass = shaderClass, .name = name, .entries = {{4, reset}}});
    std::vector<LtMaterial> materials;
    std::vector<LtShader> shaders;
    std::vector<LtPrimitive> primitives;
    // Each round makes a new shader, material and polygon, so no two polygons share a material and
    // the table has to hold all 1000.
    for (int i = 0; i < kMaterials; ++i) {
        LtMaterial m = LiMaterialCreate();
        LtShader colour = LiShaderCreate(kRlColourClass, "plain");
        LiMaterialSetShader(m, colour);
        materials.push_back(m);
        shaders.push_back(colour);
        LtPrimitive p =
            LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), LI_PRIM_TYPE_POLYGON);
        if (!p) {
            std::fprintf(stderr, "primitive %d was not made\n", i);
            return 1;
        }
        LiPrimitiveSetMaterial(p, m);
        primitives.push_back(p);
    }
    RlGenericReference *ring = LiGenericListCreate(kMaterials, reinterpret_cast<void **>(primitives.data()));
    // The table build comes after the primitives are put in the scene list.
    FakeScenePrimitiveListSet(ring);
    RlShadingContext *c = RlShadingContextGet();
    // A count other than kMaterials ends the run, since the ratios would then describe a table of
    // another size.
    if (RlImageShaderTableBuild(&c->imageShaderTable) != 0 ||
        c->imageShaderTable.materialCount != kMaterials) {
        std::fprintf(stderr, "the table did not take the %d materials\n", kMaterials);
        return 1;
    }
    std::printf("table: %u materials, %u shaders; record %zu bytes\n", c->imageShaderTable.materialCount,
                c->imageShaderTable.shaderCount, sizeof(RlShadingContext));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Names are built from kRounds, so they follow the registrations when it changes.
    const std::string rounds = "/iterations:" + std::to_string(kRounds);
    reporter.PrintRatios({{"BM_TableThreadCopy" + rounds, "BM_RecordMemcpy" + rounds},
                          {"BM_ContextThreadCopy" + rounds, "BM_RecordMemcpy" + rounds}});
    benchmark::Shutdown();
    // Users go before what they use: the table and the scene list first, then the ring, the
    // polygons, the materials set on them, and last the shaders set on the materials.
    RlImageShaderTableClear(&c->imageShaderTable);
    FakeScenePrimitiveListSet(nullptr);
    LiGenericReferenceDestroy(ring, nullptr);
    for (LtPrimitive p : primitives)
        LiPrimitiveDestroy(p);
    for (LtMaterial m : materials)
        LiMaterialDestroy(m);
    for (LtShader s : shaders)
        LiShaderDestroy(s);
    LiSystemTerminate();
    return 0;
}
