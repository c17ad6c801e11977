// Triangle-strip sets on the off-screen context (llvmpipe when no GPU is
// present): triangles per second through a quarter-million-triangle set of
// strips, with client arrays and in immediate mode; and OpenGL calls per
// draw when many small sets alternate between four appearances. Both are
// timed by the wall clock: llvmpipe rasterises on threads of its own, so the
// CPU time of the calling thread would overstate the throughput.
//
// OpenGL calls are counted by a thin layer in this program: it defines the
// fixed-function entry points that the drawing layer calls, counts each call
// and forwards it to the driver's own entry point. Extension entry points
// reached through function pointers (locking arrays, the client texture
// unit) are not counted.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <dlfcn.h>

#include <vector>

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "context/ZuglOffscreenContext.h"
#include "node/ZuglDB.h"
#include "state/ZuglContext.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"

namespace
{

long s_gl_calls = 0;

template <typename F>
F Real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

#define COUNTED(name, params, args)                                                                          \
    extern "C" void name params                                                                              \
    {                                                                                                        \
        static auto real = Real<void(*) params>(#name);                                                      \
        ++s_gl_calls;                                                                                        \
        real args;                                                                                           \
    }

COUNTED(glBegin, (GLenum m), (m))
COUNTED(glEnd, (), ())
COUNTED(glEnable, (GLenum c), (c))
COUNTED(glDisable, (GLenum c), (c))
COUNTED(glEnableClientState, (GLenum c), (c))
COUNTED(glDisableClientState, (GLenum c), (c))
COUNTED(glBlendFunc, (GLenum s, GLenum d), (s, d))
COUNTED(glDepthMask, (GLboolean f), (f))
COUNTED(glCullFace, (GLenum m), (m))
COUNTED(glFrontFace, (GLenum m), (m))
COUNTED(glShadeModel, (GLenum m), (m))
COUNTED(glPolygonMode, (GLenum f, GLenum m), (f, m))
COUNTED(glPointSize, (GLfloat s), (s))
COUNTED(glLightModeli, (GLenum p, GLint v), (p, v))
COUNTED(glColorMaterial, (GLenum f, GLenum m), (f, m))
COUNTED(glMaterialf, (GLenum f, GLenum p, GLfloat v), (f, p, v))
COUNTED(glMaterialfv, (GLenum f, GLenum p, const GLfloat *v), (f, p, v))
COUNTED(glColor3fv, (const GLfloat *v), (v))
COUNTED(glColor4fv, (const GLfloat *v), (v))
COUNTED(glColor4ubv, (const GLubyte *v), (v))
COUNTED(glNormal3fv, (const GLfloat *v), (v))
COUNTED(glVertex3fv, (const GLfloat *v), (v))
COUNTED(glTexCoord2fv, (const GLfloat *v), (v))
COUNTED(glColorPointer, (GLint n, GLenum t, GLsizei s, const void *p), (n, t, s, p))
COUNTED(glNormalPointer, (GLenum t, GLsizei s, const void *p), (t, s, p))
COUNTED(glTexCoordPointer, (GLint n, GLenum t, GLsizei s, const void *p), (n, t, s, p))
COUNTED(glVertexPointer, (GLint n, GLenum t, GLsizei s, const void *p), (n, t, s, p))
COUNTED(glDrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c))
COUNTED(glDrawElements, (GLenum m, GLsizei c, GLenum t, const void *i), (m, c, t, i))

namespace
{

int Register(const char *, ZuglNode::WriteCallback, ZuglNode::CreateFunction, ZuglNode::ReadCallback, int)
{
    return -1;
}
void Unregister(int) {}

// rows strips across a wavy sheet, each of 2 × (columns + 1) vertices.
ZuglTriStripSet *MakeSheet(int rows, int columns, float x0 = -1, float y0 = -1, float size = 2)
{
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    ZuglNormalSet3f *normals = new ZuglNormalSet3f;
    const int perStrip = 2 * (columns + 1);
    coords->Coord().SetNum(rows * perStrip);
    normals->Normal().SetNum(rows * perStrip);
    ZuglTriStripSet *set = new ZuglTriStripSet;
    set->StripLength().SetNum(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c <= columns; ++c)
            for (int k = 0; k < 2; ++k) {
                const int i = r * perStrip + 2 * c + k;
                const float x = x0 + size * c / columns;
                const float y = y0 + size * (r + 1 - k) / rows;
                coords->Coord().Set(i, ZuglVec3f(x, y, 0.05f * ((c + r) % 4)));
                normals->Normal().Set(i, ZuglVec3f(0, 0, 1));
            }
        set->StripLength().Set(r, perStrip);
    }
    set->SetCoordSet(coords);
    set->SetNormalSet(normals);
    set->Ref();
    return set;
}

struct Scene
{
    ZuglOffscreenContext gl;
    ZuglContext *ctx = nullptr;
    int ok = 0;
    Scene()
    {
        ZuglDB::Initialise(&Register, &Unregister);
        ZuglOffscreenContext::Initialise();
        ok = gl.Create(512, 512);
        if (!ok)
            return;
        ctx = new ZuglContext;
        if (!ctx) {
            ok = 0;
            return;
        }
        glViewport(0, 0, 512, 512);
        const GLfloat direction[4] = {0.3f, 0.5f, 1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glEnable(GL_LIGHT0);
        glEnable(GL_DEPTH_TEST);
    }
    ~Scene()
    {
        delete ctx;
        gl.Destroy();
        ZuglOffscreenContext::Terminate();
        ZuglDB::Terminate();
    }
};

// Triangles per second through one large set; state 0 immediate mode, 1
// client vertex arrays.
void BM_StripSetTriangles(benchmark::State &state)
{
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no off-screen OpenGL context or no memory for the drawing context");
        return;
    }
    ZuglTriStripSet *sheet = MakeSheet(256, 500);
    const unsigned features = state.range(0) ? 3u : 1u;
    for (auto _ : state) {
        scene.ctx->Begin(1);
        scene.ctx->SetFeatureBits(features);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sheet->GLRender(scene.ctx);
        scene.ctx->End();
        glFinish();
    }
    state.counters["tris/s"] = benchmark::Counter((double)sheet->GetTris() * (double)state.iterations(),
                                                  benchmark::Counter::kIsRate);
    state.counters["tris"] = sheet->GetTris();
    sheet->Unref();
}
BENCHMARK(BM_StripSetTriangles)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("arrays")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 256 small sets drawn in turn under four alternating appearances (each with
// its own material; one transparent). Reports OpenGL calls per draw.
void BM_StripSetCallsPerDraw(benchmark::State &state)
{
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    std::vector<ZuglTriStripSet *> sets;
    for (int i = 0; i < 256; ++i)
        sets.push_back(MakeSheet(2, 8, -1 + 0.125f * (i % 16), -1 + 0.125f * (i / 16), 0.12f));
    ZuglAppearance *appearances[4];
    for (int k = 0; k < 4; ++k) {
        ZuglMaterial *material = new ZuglMaterial;
        material->SetDiffuse(0.2f * k + 0.2f, 0.5f, 1.0f - 0.2f * k);
        if (k == 3)
            material->SetTransparency(0.5f);
        appearances[k] = new ZuglAppearance;
        appearances[k]->Ref();
        appearances[k]->SetMaterial(material);
    }
    const unsigned features = state.range(0) ? 3u : 1u;
    long calls = 0;
    long draws = 0;
    for (auto _ : state) {
        scene.ctx->Begin(1);
        scene.ctx->SetFeatureBits(features);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const long before = s_gl_calls;
        for (size_t i = 0; i < sets.size(); ++i) {
            scene.ctx->SetCurrentAppearance(appearances[i % 4]);
            sets[i]->GLRender(scene.ctx);
        }
        calls += s_gl_calls - before;
        draws += (long)sets.size();
        scene.ctx->End();
        glFinish();
    }
    state.counters["gl_calls/draw"] = draws ? (double)calls / (double)draws : 0.0;
    state.counters["draws/s"] = benchmark::Counter((double)draws, benchmark::Counter::kIsRate);
    for (ZuglAppearance *a : appearances)
        a->Unref();
    for (ZuglTriStripSet *s : sets)
        s->Unref();
}
BENCHMARK(BM_StripSetCallsPerDraw)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("arrays")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
