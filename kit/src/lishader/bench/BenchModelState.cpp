// Storing a model state of a scene of n primitives and comparing it with
// the state stored before, beside copying a std::vector of the same
// records and comparing it with the previous copy, at 25,000, 50,000 and
// 100,000 primitives; the ratio of the two is printed. The primitives are
// polygons of the real primitive model on the geometry module's primitive
// list, each of a tag of its own, so the geometry class copies each of
// them into the state.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "ligeom.h"
#include "limemman.h"
#include "lipoly.h"
#include "lixform.h"
#include "lishader.h"
#include "liview.h"
#include "sh_state.h"
#include "si_entry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{

// The records the peer copies: the object key and the primitive each
// object's item holds, as the state's objects do.
struct Record
{
    LtNat32 tag;
    const void *primitive;
    bool operator==(const Record &) const = default;
};

// The scene: n tagged polygons on the primitive list.
class Scene
{
public:
    explicit Scene(LtNat32 n)
    {
        for (LtNat32 tag = 1; tag <= n; ++tag) {
            LtPrimitive p =
                LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), LI_PRIM_TYPE_POLYGON);
            if (!p || LiPrimitiveSetTag(p, tag) != 0)
                return;
            primitives_.push_back(p);
            ring_ = LiGenericReferenceAppend(ring_, LiGenericReferenceCreate(p));
        }
        ok_ = LiPrimitiveListSet(reinterpret_cast<LtReference *>(ring_)) == 0;
    }
    ~Scene()
    {
        LiPrimitiveListSet(nullptr);
        LiGenericReferenceDestroy(ring_, nullptr);
        for (LtPrimitive p : primitives_)
            LiPrimitiveDestroy(p);
    }
    bool Ok() const { return ok_ && !primitives_.empty(); }
    const std::vector<LtPrimitive> &Primitives() const { return primitives_; }

private:
    std::vector<LtPrimitive> primitives_;
    RlGenericReference *ring_ = nullptr;
    bool ok_ = false;
};

void BM_ModelStateStoreCompare(benchmark::State &state)
{
    Scene scene(static_cast<LtNat32>(state.range(0)));
    LtModelState previous = LiModelStateCreate();
    if (!scene.Ok() || !previous || LiModelStateStore(previous, kRlSelectFull, nullptr) != 0) {
        state.SkipWithError("no model state of the scene");
        LiModelStateDestroy(previous);
        return;
    }
    LtModelStateClass geometry = LiModelStateGetClass(previous, kRlClassGeometry);
    // The walk over a class's objects comes round to the first again.
    LtNat32 objects = 0;
    const LtModelStateObject first = LiModelStateClassGetFirstObject(geometry);
    for (LtModelStateObject o = first; o && (objects == 0 || o != first);
         o = LiModelStateClassGetNextObject(geometry, o))
        ++objects;
    if (objects != scene.Primitives().size()) {
        state.SkipWithError("the state does not hold every primitive");
        LiModelStateDestroy(previous);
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
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VectorCopyCompare(benchmark::State &state)
{
    Scene scene(static_cast<LtNat32>(state.range(0)));
    std::vector<Record> live;
    LtNat32 tag = 0;
    for (LtPrimitive p : scene.Primitives())
        live.push_back({++tag, p});
    std::vector<Record> previous = live;
    LtNat32 same = 0;
    for (auto _ : state) {
        std::vector<Record> next = live;
        benchmark::ClobberMemory();
        same += next == previous;
        previous = std::move(next);
    }
    benchmark::DoNotOptimize(same);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ModelStateStoreCompare)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorCopyCompare)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryShaderDatabase, LiEntryView, LiEntryGeometry,
                              LiEntryTransforms, LiEntryPolygons, LiEntryShader})
        if (LiInstallModule(entry) != 0) {
            std::fprintf(stderr, "a module would not install\n");
            return 1;
        }
    if (LiSystemStart() != 0) {
        std::fprintf(stderr, "the kit would not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_ModelStateStoreCompare/25000", "BM_VectorCopyCompare/25000"},
                          {"BM_ModelStateStoreCompare/50000", "BM_VectorCopyCompare/50000"},
                          {"BM_ModelStateStoreCompare/100000", "BM_VectorCopyCompare/100000"}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
