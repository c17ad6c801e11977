// The kit session built from a model of 250, 500 and 1,000 fragments of 200
// triangles each (groups converted at once), in triangles per second, with
// no clip plane and with a plane across every fragment; beside the kit's own
// construction of the same triangles straight from arrays (one polygonal
// primitive per fragment, shared vertices), with the ratio of the times
// printed. The time per triangle must stay flat as the model doubles.
// Procedural primitives released after a render come back at the next build
// when no fragment changed: that build beside a fresh procedural build of the
// same model (each fragment's primitive made anew), ratio printed.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"

#include "clip/LcOaClipPlane.h"
#include "clip/LcOaClipPlaneSet.h"
#include "element/LcOwVistrelElement.h"
#include "geometry/FragmentTestModel.h"
#include "kernel/LcOpKernel.h"
#include "lipoly.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

// The module's own start of the kit, as the element's component runs it.
class LcOwVistrelElementKitAccess
{
public:
    static unsigned Initialise(const unsigned short *dir) { return LcOwVistrelElement::InitialiseKIVO(dir); }
    static void Terminate() { LcOwVistrelElement::TerminateKIVO(); }
};

namespace
{

constexpr int kStripVertices = 202, kTrianglesPerFragment = kStripVertices - 2;

// A zigzag strip along x from x0, between y 0 and 1.
std::vector<TestVertex> Strip(float x0)
{
    std::vector<TestVertex> v;
    for (int i = 0; i < kStripVertices; ++i)
        v.push_back({{x0 + 0.01f * float(i / 2), float(i % 2), 0}, {0, 0, 1}, {1, 1, 1, 1}, {0, 0}});
    return v;
}

struct Model
{
    explicit Model(int fragments)
    {
        for (int i = 0; i < fragments; ++i)
            list.m_fragments.push_back(
                MakeFragment(Strip(float(2 * i)), LcLVec3f(0, 0, 0), false, false, 0, true));
    }
    ~Model()
    {
        for (LcOaFragment *f : list.m_fragments)
            delete f;
    }
    FragmentList list;
};

LcOpKernel *g_kernel = nullptr;
ZurenderSession *g_session = nullptr;

void SessionBuild(benchmark::State &state, bool plane)
{
    Model model(int(state.range(0)));
    LcOaClipPlaneSet planes;
    if (plane) {
        // Keeps y <= 0.5: every fragment straddles it.
        LcOaClipPlane *p = planes.Edit(0);
        p->m_plane = LcLPlane3f(LcLUnitVec3f(0, -1, 0), LcLPos3f(0, 0.5, 0));
        p->m_enabled = 1;
    }
    g_session->SetViewClipping(planes, 1.0);
    g_session->ForceProceduralPrimitivesOff(1);
    for (auto _ : state) {
        g_session->BuildGeometry(&model.list);
        g_session->DestroyGeometry();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * kTrianglesPerFragment);
}

void BM_SessionBuild(benchmark::State &state)
{
    SessionBuild(state, false);
}
BENCHMARK(BM_SessionBuild)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SessionBuildStraddlingPlane(benchmark::State &state)
{
    SessionBuild(state, true);
}
BENCHMARK(BM_SessionBuildStraddlingPlane)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Procedural builds, each released as the dock bar releases the geometry
// after a render: with the released primitives taken back (nothing changed)
// or, for the peer, with the view's line width changed before every build,
// so that the kept primitives go and every fragment's is made anew.
void ProceduralBuild(benchmark::State &state, bool keep)
{
    Model model(int(state.range(0)));
    LcOaClipPlaneSet planes;
    g_session->SetViewClipping(planes, 1.0);
    g_session->ForceProceduralPrimitivesOff(0);
    LcUSysRegistry::SetBoolean("Vistrel", "Use procedural primitives", 1, LcUSysRegistry::Mode(9));
    g_session->BuildGeometry(&model.list);
    g_session->DestroyGeometry();
    double width = 1.0;
    for (auto _ : state) {
        if (!keep) {
            width = width == 1.0 ? 2.0 : 1.0;
            g_session->SetViewClipping(planes, width);
        }
        g_session->BuildGeometry(&model.list);
        g_session->DestroyGeometry();
        if (keep && !g_session->HasKeptGeometry())
            state.SkipWithError("the released geometry was not kept");
    }
    // Nothing kept past the run.
    g_session->SetViewClipping(planes, 3.0);
    g_session->ForceProceduralPrimitivesOff(1);
    g_session->BuildGeometry(&model.list);
    g_session->DestroyGeometry();
    g_session->SetViewClipping(planes, 1.0);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_SessionBuildKeptProcedural(benchmark::State &state)
{
    ProceduralBuild(state, true);
}
BENCHMARK(BM_SessionBuildKeptProcedural)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SessionBuildFreshProcedural(benchmark::State &state)
{
    ProceduralBuild(state, false);
}
BENCHMARK(BM_SessionBuildFreshProcedural)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The peer: the same triangles as kit polygonal primitives from arrays.
void BM_KitPolygonalFromArrays(benchmark::State &state)
{
    const std::vector<TestVertex> strip = Strip(0);
    for (auto _ : state) {
        LtReference *all = nullptr;
        for (int f = 0; f < state.range(0); ++f) {
            LiPrimitiveBeginPolygonal(4);
            LiPolygonalBeginAddVertices();
            for (int i = 0; i < kStripVertices; ++i) {
                LtPoint p = {strip[size_t(i)].position[0] + 2.0 * f, strip[size_t(i)].position[1], 0};
                LtVector n = {0, 0, 1};
                LiPolygonalAddNewVertex(reinterpret_cast<LtGenericPtr>(std::uintptr_t(i + 1)), &p, &n);
            }
            LiPolygonalEndAddVertices();
            for (int k = 0; k + 2 < kStripVertices; ++k) {
                const int a = k % 2 ? k + 1 : k, b = k % 2 ? k : k + 1;
                for (int v : {a, b, k + 2})
                    LiPolygonalAddVertexRef(reinterpret_cast<LtGenericPtr>(std::uintptr_t(v + 1)));
            }
            all = LiPrimitiveReferenceAppend(all, LiPrimitiveReferenceCreate(LiPrimitiveEndPolygonal()));
        }
        LiPrimitiveReferenceDestroy(all, 1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * kTrianglesPerFragment);
}
BENCHMARK(BM_KitPolygonalFromArrays)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(data.c_str());
    int result = 1;
    if (LcOwVistrelElementKitAccess::Initialise(wide.GetString()) == 0) {
        LcOwUtil::Initialise();
        LcOpKernel::Initialise();
        {
            FragmentComponents components;
            LcOpKernel kernel;
            ZurenderStateFacade facade;
            facade.m_state = &kernel;
            ZurenderSession session(&kernel, &facade);
            g_kernel = &kernel;
            g_session = &session;
            BenchRatioReporter::Layout layout;
            layout.m_unit = "ms";
            layout.m_ours_width = 40;
            layout.m_peer_width = 36;
            result = BenchRatioReporter::RunAndPrint(
                argc, argv,
                {{"BM_SessionBuild/250", "BM_KitPolygonalFromArrays/250"},
                 {"BM_SessionBuild/500", "BM_KitPolygonalFromArrays/500"},
                 {"BM_SessionBuild/1000", "BM_KitPolygonalFromArrays/1000"},
                 {"BM_SessionBuildStraddlingPlane/250", "BM_KitPolygonalFromArrays/250"},
                 {"BM_SessionBuildStraddlingPlane/500", "BM_KitPolygonalFromArrays/500"},
                 {"BM_SessionBuildStraddlingPlane/1000", "BM_KitPolygonalFromArrays/1000"},
                 {"BM_SessionBuildKeptProcedural/250", "BM_SessionBuildFreshProcedural/250"},
                 {"BM_SessionBuildKeptProcedural/500", "BM_SessionBuildFreshProcedural/500"},
                 {"BM_SessionBuildKeptProcedural/1000", "BM_SessionBuildFreshProcedural/1000"}},
                layout);
            g_session = nullptr;
            g_kernel = nullptr;
        }
        LcOpKernel::Terminate();
        LcOwUtil::Terminate();
        LcOwVistrelElementKitAccess::Terminate();
    }
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
