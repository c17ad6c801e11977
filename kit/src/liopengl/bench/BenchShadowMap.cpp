// One shadow map of a distant light over 10^6 triangles (1,000 meshes of
// 1,000 triangles in a grid), drawn by the renderer at 2048 x 2048 and
// 4096 x 4096 with the depth-texture technique (5) and the dual-texture
// technique (3, chosen by a faked capability record), in a pbuffer of the
// OpenGL driver in mode 2 (a framebuffer object of the test context;
// llvmpipe under Mesa). Beside each, a bare OpenGL program draws the same triangles
// through the same light matrix into a framebuffer object of the same size,
// depth only with the same polygon offset, and makes the same texture from
// it (a depth-texture copy, or the depth read back as bytes into an
// intensity texture). The ratios are printed.
// The framebuffer calls are taken from the headers as prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "OpenGLBenchKit.h"
#include "ge_model.h"
#include "ligeom.h"
#include "og_light.h"
#include "og_prim.h"
#include "og_shmap.h"
#include "og_state.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int kMeshes = 1000;
constexpr int kTriangles = 1000;
constexpr int kColumns = 40, kRows = 25;
// The light's direction (towards it) and the window the framebuffer needs.
constexpr double kLight[3] = {0.5, 0.4, 4};
constexpr int kWindow = 64;

struct Mesh
{
    LtPrimitive primitive = nullptr;
    std::vector<double> positions;
};

struct Scene
{
    GlTestContext gl;
    std::vector<Mesh> meshes;
    LtReference *list = nullptr;
    LtShader light = nullptr;
    // The bare program's framebuffer, depth texture and map texture.
    GLuint framebuffer = 0, depth = 0, map = 0;
    int framebufferSize = 0;
};

Scene *g_scene = nullptr;

// A strip of kTriangles thin triangles in one cell of the plane z = 0,
// wound to face the light, as a kit mesh and as plain corners.
Mesh MakeMesh(int index)
{
    Mesh m;
    const double cellW = 2.0 / kColumns, cellH = 2.0 / kRows;
    const double x0 = -1 + cellW * (index % kColumns), y0 = -1 + cellH * ((index / kColumns) % kRows);
    // A slight slope per cell keeps the depths apart.
    LtPrimitive p =
        opengltest::BenchStripPrimitive(kTriangles, x0, y0, cellW, cellH, 0.01 * (index % 7), m.positions);
    // The box the light's parallel view is made around.
    double box[6] = {1e20, -1e20, 1e20, -1e20, 1e20, -1e20};
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const size_t a = i % 3;
        box[2 * a] = std::min(box[2 * a], m.positions[i]);
        box[2 * a + 1] = std::max(box[2 * a + 1], m.positions[i]);
    }
    LiPrimitiveSetBounds(p, box);
    m.primitive = p;
    return m;
}

// Technique 5 on the context's own record, 3 on a record faked to offer
// only the dual-texture technique.
void UseTechnique(int technique)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    RlOpenGLContextCurrentSelect();
    static LtNat32 own = s->current->shadowCapabilities;
    s->current->shadowCapabilities = technique == 5 ? own : RL_OPENGL_SHADOW_DUAL_TEXTURE;
}

void SetResolution(int size)
{
    LtData r{};
    r.type = LtTypeInt32;
    r.value.i32 = size;
    LiShaderSetArg(g_scene->light, "shadow resolution", &r);
}

// The renderer: arg 0 the map size, arg 1 the technique.
void BM_Kit(benchmark::State &state)
{
    UseTechnique(int(state.range(1)));
    SetResolution(int(state.range(0)));
    // One map first, untimed: the primitives' records and the pbuffer of
    // this size are made once.
    LiOpenGLGeneralInvalidate(g_scene->light, 3, 4);
    LiOpenGLShadowMapCreate(g_scene->light, g_scene->list);
    glFinish();
    for (auto _ : state) {
        LiOpenGLGeneralInvalidate(g_scene->light, 3, 4);
        if (const LtStatus status = LiOpenGLShadowMapCreate(g_scene->light, g_scene->list); status != 0) {
            state.SkipWithError(("the map was not made: status " + std::to_string(status)).c_str());
            break;
        }
        glFinish();
    }
    RlOpenGLLight *r = RlOpenGLLightRecordGet(g_scene->light);
    if (!r || !r->shadow || r->shadow->size != state.range(0) || r->shadow->technique != state.range(1))
        state.SkipWithError("the map has another size or technique");
    state.SetItemsProcessed(state.iterations() * kMeshes * kTriangles);
}

void BareFramebuffer(int size)
{
    Scene &sc = *g_scene;
    if (sc.framebufferSize == size)
        return;
    if (sc.framebuffer) {
        glDeleteFramebuffers(1, &sc.framebuffer);
        glDeleteTextures(1, &sc.depth);
    }
    glGenTextures(1, &sc.depth);
    glBindTexture(GL_TEXTURE_2D, sc.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &sc.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, sc.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sc.depth, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    sc.framebufferSize = size;
}

// The bare program: the same depth pass through the kit map's light
// matrix, then the same texture.
void DrawBare(int size, int technique, const double *lightMatrix, std::vector<unsigned char> &bytes)
{
    Scene &sc = *g_scene;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, sc.framebuffer);
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(lightMatrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_FLAT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, technique == 5 ? 1.0f : 65536.0f);
    for (const Mesh &m : sc.meshes) {
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i < m.positions.size(); i += 3)
            glVertex3dv(&m.positions[i]);
        glEnd();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!sc.map)
        glGenTextures(1, &sc.map);
    if (technique == 3) {
        bytes.resize(size_t(size) * size);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, bytes.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glBindTexture(GL_TEXTURE_2D, sc.map);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (technique == 3) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_INTENSITY8, size, size, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                     bytes.data());
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sc.framebuffer);
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 0, 0, size, size, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
}

// The bare program at the same size and technique.
void BM_Bare(benchmark::State &state)
{
    const int size = int(state.range(0)), technique = int(state.range(1));
    // The kit's map of this size gives the light matrix to draw through.
    UseTechnique(technique);
    SetResolution(size);
    LiOpenGLGeneralInvalidate(g_scene->light, 3, 4);
    LiOpenGLShadowMapCreate(g_scene->light, g_scene->list);
    RlOpenGLLight *r = RlOpenGLLightRecordGet(g_scene->light);
    if (!r || !r->shadow || !r->shadow->valid) {
        state.SkipWithError("no kit map to take the light matrix from");
        return;
    }
    double lightMatrix[16];
    std::memcpy(lightMatrix, r->shadow->lightMatrix, sizeof lightMatrix);
    BareFramebuffer(size);
    std::vector<unsigned char> bytes;
    DrawBare(size, technique, lightMatrix, bytes);
    for (auto _ : state)
        DrawBare(size, technique, lightMatrix, bytes);
    state.SetItemsProcessed(state.iterations() * kMeshes * kTriangles);
}

void Cases(benchmark::internal::Benchmark *b)
{
    for (int size : {2048, 4096})
        for (int technique : {5, 3})
            b->Args({size, technique});
}

BENCHMARK(BM_Kit)->Apply(Cases)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare)->Apply(Cases)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    static Scene scene;
    std::string reason;
    if (!scene.gl.Create(kWindow, kWindow, &reason)) {
        std::fprintf(stderr, "no OpenGL here: %s\n", reason.c_str());
        return 0;
    }
    FakeOGLDrvPbuffersReset();
    if (opengltest::StartBenchKit() != 0 || !RlOpenGLStateGet() || rls_distant_light() != 0 ||
        LiOpenGLInitialise() != 0) {
        std::fprintf(stderr, "the kit did not start\n");
        return 1;
    }
    g_scene = &scene;
    std::vector<LtPrimitive> primitives;
    for (int i = 0; i < kMeshes; ++i) {
        scene.meshes.push_back(MakeMesh(i));
        primitives.push_back(scene.meshes.back().primitive);
    }
    scene.list = LiPrimitiveListCreate(LtNat32(primitives.size()), primitives.data());
    scene.light = LiShaderCreate(0x50008, "distant");
    LtData from{};
    from.type = LtTypePoint;
    std::memcpy(from.value.v, kLight, sizeof kLight);
    if (!scene.list || !scene.light || LiShaderSetArg(scene.light, "location", &from) != 0) {
        std::fprintf(stderr, "the scene was not made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int size : {2048, 4096})
        for (int technique : {5, 3}) {
            const std::string args = "/" + std::to_string(size) + "/" + std::to_string(technique);
            pairs.push_back(
                {"BM_Kit" + args + "/iterations:5/real_time", "BM_Bare" + args + "/iterations:5/real_time"});
        }
    reporter.PrintRatios(pairs);
    LiOpenGLTerminate();
    if (scene.framebuffer)
        glDeleteFramebuffers(1, &scene.framebuffer);
    LiPrimitiveReferenceDestroy(scene.list, 0);
    LiShaderDestroy(scene.light);
    for (Mesh &m : scene.meshes)
        LiPrimitiveDestroy(m.primitive);
    RlOpenGLPrimitiveWorkDestroy();
    benchmark::Shutdown();
    EndKit();
    return 0;
}
