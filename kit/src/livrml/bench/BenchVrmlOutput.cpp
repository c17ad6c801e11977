// The VRML writer over a grid of triangles at three doubling sizes (about
// 250,000, 500,000 and 1,000,000 triangles, one mesh), each vertex shaded,
// into /dev/null, beside the geometry output module writing the same list
// as a kit script: both walk the same vertices and faces and format every
// number as text. The growth across the sizes shows the writer stays
// linear (its vertex index map is built once a primitive).
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "KitHost.h"
#include "lipoly.h"
#include "livrml.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

LI_EXPORT LtStatus LiEntryVRMLOutput(LtNat32, LtData *);

namespace
{

// A k by k grid of quads cut into 2 k^2 triangles.
LtReference *Grid(int k, LtPrimitive *made)
{
    RoadMesh m;
    m.name = "grid";
    for (int y = 0; y <= k; ++y)
        for (int x = 0; x <= k; ++x) {
            m.positions.insert(m.positions.end(), {double(x) / k, double(y) / k, 0.25 * std::sin(x * 0.1)});
            m.normals.insert(m.normals.end(), {0, 0, 1});
        }
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            const LtNat32 a = LtNat32(y * (k + 1) + x), b = a + 1, c = a + LtNat32(k + 1), d = c + 1;
            m.counts.insert(m.counts.end(), {3, 3});
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    *made = RoadPrimitive(m);
    return LiPrimitiveListCreate(1, made);
}

int Side(int64_t triangles)
{
    return int(std::lround(std::sqrt(double(triangles) / 2)));
}

void Run(benchmark::State &state, LtNat32 streamControl, LtNat32 action)
{
    LtPrimitive made = nullptr;
    LtReference *list = Grid(Side(state.range(0)), &made);
    LiPrimitiveListSet(list);
    FILE *null = std::fopen("/dev/null", "w");
    const LtData stream = RlDataPointer(null);
    LiControlSet(streamControl, &stream);
    for (auto _ : state)
        if (LiExecute(action) != 0) {
            state.SkipWithError("the writer failed");
            break;
        }
    const LtData none = RlDataPointer(nullptr);
    LiControlSet(streamControl, &none);
    std::fclose(null);
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(list, 0);
    LiPrimitiveDestroy(made);
    state.counters["triangles"] = double(state.range(0));
}

void BM_Vrml(benchmark::State &state)
{
    Run(state, RL_VRML_CONTROL_STREAM, RL_VRML_ACTION_WRITE);
}

void BM_GeometryScript(benchmark::State &state)
{
    Run(state, 0x3B0001, 0x3B0001);
}

BENCHMARK(BM_Vrml)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeometryScript)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (StartKit(Modules::NoOpenGL) != 0 || OpenSessionManager() != 0 ||
        LiInstallModule(LiEntryVRMLOutput) != 0 || LiSystemStart() != 0)
        return 1;
    RoadCamera camera;
    LtView view = RoadViewCreate(camera);
    LiViewSet(view);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_Vrml/250000/real_time", "BM_GeometryScript/250000/real_time"},
                          {"BM_Vrml/1000000/real_time", "BM_GeometryScript/1000000/real_time"},
                          {"BM_Vrml/1000000/real_time", "BM_Vrml/250000/real_time"}});
    benchmark::Shutdown();
    LiViewSet(nullptr);
    LiViewDestroy(view);
    LiSystemTerminate();
    return 0;
}
