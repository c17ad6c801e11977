// One batch of the step routine at three doubling sizes (4,096, 8,192 and
// 16,384 receiving vertices): eight patches of a ceiling shoot into a floor
// whose vertices receive, hand their reflected power to the floor's
// patches and measure the convergence. Beside it, in the same run, the
// bare transfer the batch is made of: the same eight patches' "EXACT"
// factors at the same points. The ratio is what the loop adds to its
// kernel (receivers, reflected power, convergence); receivers per second
// are printed as counters. The batch with element sampling (received at
// the elements' centres) runs at the same sizes beside the vertex batch.
#include "../tests/RadiosityLights.h"
#include "BenchRatio.h"
#include "RadiosityGrid.h"
#include "ge_model.h"
#include "lishaddb.h"
#include "lishader.h"
#include "liview.h"
#include "rp_energy.h"
#include "rp_entity.h"
#include "rp_mesh.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_state.h"
#include "si_light.h"
#include "si_slist.h"

#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : {64, 90, 128})
        pairs.push_back({"BM_StepBatch/" + std::to_string(n) + "/real_time",
                         "BM_TransferKernel/" + std::to_string(n) + "/real_time"});
    for (int n : {64, 90, 128})
        pairs.push_back({"BM_StepBatchElements/" + std::to_string(n) + "/real_time",
                         "BM_StepBatch/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

bool StartKit()
{
    static bool started = [] {
        LiSystemInitialise();
        for (LtEntryFunc e :
             {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine, LiEntryGeometry, LiEntryView,
              LiEntryShader, LiEntrySuperLiteShaders, LiEntryRadiosity, RadiosityLightsEntry})
            LiInstallModule(e);
        return LiSystemStart() == 0;
    }();
    return started;
}

struct Scene
{
    RlRadiosityEntity *ceiling = nullptr, *floor = nullptr;
    int k = 0;
};

// The floor receives; a 2 x 2 ceiling holds the eight shooters.
Scene &SceneOf(int k)
{
    static Scene scene;
    if (scene.k == k)
        return scene;
    LiExecute(0x60006);
    const LtData off = RlDataNat32(0, LtTypeBoolean), exact = RlDataNat32(2, LtTypeEnum);
    LiRadiosityRefinementSetCriterion(RlRadiosityStateGet()->global, LI_RP_CRIT_ADAP_MESHING, &off);
    LiRadiosityRefinementSetCriterion(RlRadiosityStateGet()->global, LI_RP_CRIT_FF_ACCURACY, &exact);
    RlRadiosityStateGet()->shadows = 0;
    scene.ceiling = Grid(2, 1.0, false);
    scene.floor = Grid(k - 1, 0.0, true);
    RlRadiosityInverseFaceCounts(scene.ceiling);
    RlRadiosityInverseFaceCounts(scene.floor);
    scene.k = k;
    // The solution's one light, shot once before the patches: a dim point
    // light beside the scene.
    static LtShader light = LiShaderCreate(0x50008, "point");
    static LtShaderReference *lights = LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(light));
    LiLightListSet(lights);
    RlRadiositySourcesForAllLights();
    RlRadiositySourcesRewind();
    RlRadiosityStateGet()->shootersToShoot = 1;
    RlRadiosityShoot(0x60001, nullptr);
    return scene;
}

void Charge(const Scene &scene)
{
    for (RlRadiosityPatch *p = scene.ceiling->patches; p; p = p->next)
        p->unshot[0] = p->unshot[1] = p->unshot[2] = 1;
    for (RlRadiosityPatch *p = scene.floor->patches; p; p = p->next)
        p->unshot[0] = p->unshot[1] = p->unshot[2] = 0;
}

void BM_StepBatch(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const Scene &scene = SceneOf(static_cast<int>(state.range(0)));
    RlRadiosityState *s = RlRadiosityStateGet();
    for (auto _ : state) {
        state.PauseTiming();
        Charge(scene);
        // Batches of the eight brightest patches, the light shot.
        s->shootersPerStep = 8;
        s->shootersToShoot = 8;
        s->lightsWaiting = 0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(RlRadiosityShoot(0x60001, nullptr));
    }
    state.counters["receivers/s"] = benchmark::Counter(double(state.range(0) * state.range(0)),
                                                       benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StepBatchElements(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const Scene &scene = SceneOf(static_cast<int>(state.range(0)));
    RlRadiosityState *s = RlRadiosityStateGet();
    for (auto _ : state) {
        state.PauseTiming();
        Charge(scene);
        s->shootersPerStep = 8;
        s->shootersToShoot = 8;
        s->lightsWaiting = 0;
        s->elementSampling = 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(RlRadiosityShoot(0x60001, nullptr));
        state.PauseTiming();
        s->elementSampling = 0;
        state.ResumeTiming();
    }
    state.counters["elements/s"] = benchmark::Counter(double(2 * (state.range(0) - 1) * (state.range(0) - 1)),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TransferKernel(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const Scene &scene = SceneOf(static_cast<int>(state.range(0)));
    std::vector<RlRadiosityPatchSource> shooters;
    for (RlRadiosityPatch *p = scene.ceiling->patches; p; p = p->next) {
        RlRadiosityPatchSource source{};
        for (int k = 0; k < 3; ++k)
            std::memcpy(source.shape.v[k],
                        RlModelDoubles(scene.ceiling->mesh, p->vertices[k], LI_PROP_VERT_WORLD),
                        3 * sizeof(double));
        std::memcpy(source.shape.plane.n, p->plane, 3 * sizeof(double));
        source.shape.plane.d = p->plane[3];
        source.shape.area = p->area;
        source.colour[0] = source.colour[1] = source.colour[2] = 0.5;
        shooters.push_back(source);
    }
    std::vector<std::array<double, 3>> points;
    for (void *v = RlModelFirst(scene.floor->mesh, LI_PROP_PRIM_VERTS), *first = v; v;) {
        const double *p = RlModelDoubles(scene.floor->mesh, v, LI_PROP_VERT_WORLD);
        points.push_back({p[0], p[1], p[2]});
        v = RlModelNext(scene.floor->mesh, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
    const RlRadiosityTransferCriteria exact{2, 0, 1, 1};
    for (auto _ : state) {
        double sum = 0;
        for (const auto &p : points) {
            const RlRadiosityPlane receiver{{0, 0, 1}, -p[2]};
            double colour[3] = {0, 0, 0};
            int lit = 0;
            for (const RlRadiosityPatchSource &source : shooters)
                RlRadiosityPatchTransfer(source, exact, p.data(), receiver, colour, &lit);
            sum += colour[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["receivers/s"] =
        benchmark::Counter(double(points.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_StepBatch)->Arg(64)->Arg(90)->Arg(128)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepBatchElements)->Arg(64)->Arg(90)->Arg(128)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferKernel)->Arg(64)->Arg(90)->Arg(128)->UseRealTime()->Unit(benchmark::kMillisecond);
