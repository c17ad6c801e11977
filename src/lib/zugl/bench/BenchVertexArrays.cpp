// Vertex arrays over a grid mesh of realistic size (a quarter million
// triangles): frustum picking and bounding through the generic sinks, and
// drawing with client vertex arrays and in immediate mode on the off-screen
// context (llvmpipe when no GPU is present). Reported as triangles per second.
// Drawing is timed by the wall clock: llvmpipe rasterises on threads of its
// own, so the CPU time of the calling thread would overstate the throughput.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include "context/ZuglOffscreenContext.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "geometry/ZuglVertexArray.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "node/ZuglDB.h"
#include "pick/ZuglPickFrustumContext.h"
#include "state/ZuglContext.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"

namespace
{

int Register(const char *, ZuglNode::WriteCallback, ZuglNode::CreateFunction, ZuglNode::ReadCallback, int)
{
    return -1;
}
void Unregister(int) {}

// An n × n grid of quads, two triangles each, indexed row by row.
class GridArray : public ZuglVertexArray
{
public:
    explicit GridArray(int n) : m_n(n)
    {
        ZuglCoordSet3f *coords = new ZuglCoordSet3f;
        ZuglNormalSet3f *normals = new ZuglNormalSet3f;
        ZuglColorSet4f *colours = new ZuglColorSet4f;
        const int v = (n + 1) * (n + 1);
        coords->Coord().SetNum(v);
        normals->Normal().SetNum(v);
        colours->Color().SetNum(v);
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x) {
                int i = y * (n + 1) + x;
                coords->Coord().Set(i, ZuglVec3f(2.0f * x / n - 1, 2.0f * y / n - 1, 0.1f * ((x + y) % 3)));
                normals->Normal().Set(i, ZuglVec3f(0, 0, 1));
                colours->Color().Set(i, ZuglVec4f(1.0f * x / n, 1.0f * y / n, 0.5f, 1));
            }
        SetCoordSet(coords);
        SetNormalSet(normals);
        SetColorSet(colours);
    }
    int GetType() const override { return ZuglVertexArray::GetClassType(); }
    void GenerateSimplePrimitives(ZuglSimplePrimitives *sink) const override
    {
        ZuglVertexArrayContext arrays;
        InitArrayContext(&arrays, sink->GetVertexProps());
        if (!arrays.GetCoord3f())
            return;
        sink->BeginIndexed(ZuglContext::eTRIANGLE_STRIPS, &arrays, 0, arrays.GetArraySize());
        for (int y = 0; y < m_n; ++y)
            for (int x = 0; x < m_n; ++x) {
                int i = y * (m_n + 1) + x;
                sink->IndexedTriangle(i, i + 1, i + m_n + 1);
                sink->IndexedTriangle(i + 1, i + m_n + 2, i + m_n + 1);
            }
        sink->EndIndexed();
    }
    int Triangles() const { return 2 * m_n * m_n; }

private:
    int m_n;
};

struct Layer
{
    Layer() { ZuglDB::Initialise(&Register, &Unregister); }
    ~Layer() { ZuglDB::Terminate(); }
};

void BM_PickFrustum(benchmark::State &state)
{
    Layer layer;
    GridArray *grid = new GridArray(354);
    grid->Ref();
    // A thin volume through the grid near one corner.
    const LcLPlane3f planes[6] = {
        LcLPlane3f(LcLUnitVec3f(1, 0, 0), 0.5),    LcLPlane3f(LcLUnitVec3f(-1, 0, 0), -0.51),
        LcLPlane3f(LcLUnitVec3f(0, -1, 0), -0.51), LcLPlane3f(LcLUnitVec3f(0, 1, 0), 0.5),
        LcLPlane3f(LcLUnitVec3f(0, 0, -1), -10.0), LcLPlane3f(LcLUnitVec3f(0, 0, 1), -10.0),
    };
    LcLPickFrustum3f frustum(planes, 6);
    for (auto _ : state) {
        ZuglPickFrustumContext pick(&frustum);
        grid->PickFrustum(&pick);
        benchmark::DoNotOptimize(pick.GetPickType());
    }
    state.counters["tris/s"] =
        benchmark::Counter((double)grid->Triangles() * state.iterations(), benchmark::Counter::kIsRate);
    grid->Unref();
}
BENCHMARK(BM_PickFrustum)->Unit(benchmark::kMillisecond);

void BM_GenericBoundingBox(benchmark::State &state)
{
    Layer layer;
    GridArray *grid = new GridArray(354);
    grid->Ref();
    for (auto _ : state)
        benchmark::DoNotOptimize(grid->ZuglGeometry::GetBoundingBox());
    state.counters["tris/s"] =
        benchmark::Counter((double)grid->Triangles() * state.iterations(), benchmark::Counter::kIsRate);
    grid->Unref();
}
BENCHMARK(BM_GenericBoundingBox)->Unit(benchmark::kMillisecond);

// Arg 1: client vertex arrays; 0: immediate mode.
void BM_Draw(benchmark::State &state)
{
    Layer layer;
    ZuglOffscreenContext::Initialise();
    {
        ZuglOffscreenContext gl;
        if (!gl.Create(256, 256)) {
            state.SkipWithError("no off-screen OpenGL context");
            ZuglOffscreenContext::Terminate();
            return;
        }
        GridArray *grid = new GridArray(200);
        grid->Ref();
        ZuglContext *ctx = new ZuglContext;
        // A skipped benchmark does not enter its loop.
        if (!ctx)
            state.SkipWithError("no memory for the drawing context");
        for (auto _ : state) {
            ctx->Begin(1);
            ctx->SetFeatureBits(state.range(0) ? 3 : 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            grid->GLRender(ctx);
            ctx->End();
            glFinish();
        }
        state.counters["tris/s"] =
            benchmark::Counter((double)grid->Triangles() * state.iterations(), benchmark::Counter::kIsRate);
        delete ctx;
        grid->Unref();
    }
    ZuglOffscreenContext::Terminate();
}
BENCHMARK(BM_Draw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
