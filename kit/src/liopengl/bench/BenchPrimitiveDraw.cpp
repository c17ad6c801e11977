// Frames of 2,000 meshes of 1,000 triangles each into a 1024 x 768
// framebuffer (llvmpipe under Mesa), drawn by the renderer in each
// display-list mode (0 direct, 1 display lists, 2 no strips, 3 vertex
// arrays): the first frame (every record forgotten before it) and later
// frames. Beside each, a bare OpenGL program draws the same triangles with
// the same fixed-function state: immediate mode, display lists compiled in
// the first frame and called later, or vertex arrays of its own. The ratios
// are printed.
//
// The lit frames give the meshes 50 matte materials and light them with 16
// point lights: the context's 8 through OpenGL and 8 more evaluated per
// vertex in software (the mixed lighting option), whose colour OpenGL adds
// as emission. The bare program sets the same 8 OpenGL lights and the
// material of each mesh, and computes the other 8 lights' diffuse colour at
// each vertex itself. The lit frames are also drawn through the "real time
// shaded" render style, beside the bare program's lit display-list frames.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "../tests/LightMaterialShaders.h"
#include "OpenGLBenchKit.h"
#include "og_light.h"
#include "si_slist.h"
#include "ge_model.h"
#include "ligeom.h"
#include "og_prim.h"
#include "og_state.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

LI_EXPORT LtStatus rls_real_time_shaded_interface(void);

namespace
{

constexpr int kMeshes = 2000;
constexpr int kTriangles = 1000;
constexpr int kWidth = 1024, kHeight = 768;
// The meshes lie in a grid of cells over the view.
constexpr int kColumns = 50, kRows = 40;
// The lit frames: materials, lights in all and those OpenGL takes.
constexpr int kMaterials = 50, kLights = 16, kOpenGLLights = 8;

struct Mesh
{
    LtPrimitive primitive = nullptr;
    // The same triangles for the bare program: corners and normals.
    std::vector<double> positions, normals;
};

// A light and a material of the lit frames, as the bare program sees them.
struct BareLight
{
    std::array<double, 3> at, colour;
};

struct Scene
{
    GlTestContext gl;
    std::vector<Mesh> meshes;
    std::vector<GLuint> lists;
    std::vector<LtMaterial> materials;
    std::vector<std::array<double, 3>> colours;
    std::vector<LtShader> lights;
    std::vector<BareLight> bareLights;
    LtShaderReference *lightList = nullptr;
    // The bare program's colours of the software lights, per mesh vertex,
    // for its vertex arrays.
    std::vector<std::vector<double>> softwareColours;
};

// A row of kTriangles thin triangles in one cell, as a kit mesh and as
// plain arrays.
Mesh MakeMesh(int index)
{
    Mesh m;
    const double cellW = 2.0 / kColumns, cellH = 2.0 / kRows;
    const double x0 = -1 + cellW * (index % kColumns), y0 = -1 + cellH * ((index / kColumns) % kRows);
    LtPrimitive p = opengltest::BenchStripPrimitive(kTriangles, x0, y0, cellW, cellH, 0, m.positions);
    for (size_t corner = 0; corner < m.positions.size() / 3; ++corner)
        m.normals.insert(m.normals.end(), {0, 0, 1});
    m.primitive = p;
    return m;
}

Scene *g_scene = nullptr;

// 50 matte materials of different colours, one per mesh in turn, and 16
// dim point lights above the view.
void MakeLitScene()
{
    Scene &sc = *g_scene;
    if (lmtest::LightMaterialShadersConstruct() != 0)
        std::abort();
    for (int i = 0; i < kMaterials; ++i) {
        const std::array<double, 3> colour = {0.3 + 0.7 * (i % 5) / 4, 0.3 + 0.7 * (i / 5 % 5) / 4,
                                              0.3 + 0.7 * (i / 25) / 1};
        LtMaterial m = LiMaterialCreate();
        if (!m || LiMaterialSetShaderByPrototype(m, 0x50001, "test colour") ||
            LiMaterialSetShaderByPrototype(m, 0x50002, "matte"))
            std::abort();
        const LtData c = lmtest::Triple(colour, LtTypeColour);
        LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &c);
        sc.materials.push_back(m);
        sc.colours.push_back(colour);
    }
    for (int i = 0; i < kLights; ++i) {
        const double angle = 2 * 3.14159265358979323846 * i / kLights;
        const BareLight bare = {{std::cos(angle), std::sin(angle), 2}, {0.1, 0.1 + 0.005 * i, 0.1}};
        LtShader light = LiShaderCreate(0x50008, "point");
        if (!light)
            std::abort();
        LtData d = lmtest::Triple(bare.at, LtTypePoint);
        LiShaderSetArg(light, "location", &d);
        d = lmtest::Triple(bare.colour, LtTypeColour);
        LiShaderSetArg(light, "colour", &d);
        sc.lights.push_back(light);
        sc.bareLights.push_back(bare);
        sc.lightList = LiShaderReferenceAppend(sc.lightList, LiShaderReferenceCreate(light));
    }
}

void FreeLitScene()
{
    Scene &sc = *g_scene;
    if (sc.lightList)
        LiShaderReferenceDestroy(sc.lightList, 0);
    for (LtShader l : sc.lights)
        LiShaderDestroy(l);
    for (LtMaterial m : sc.materials)
        LiMaterialDestroy(m);
}

// Sets the materials on the meshes (or takes them off) and the renderer's
// lighting for lit or unlit frames.
void UseLighting(bool lit)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    s->lightingMode = lit ? 2 : 0;
    s->materialDetail = lit ? 5 : 0;
    s->lightingOption = lit ? 1 : 0;
    for (size_t i = 0; i < g_scene->meshes.size(); ++i)
        LiPrimitiveSetMaterial(g_scene->meshes[i].primitive,
                               lit ? g_scene->materials[i % g_scene->materials.size()] : nullptr);
}

void FrameStart()
{
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void FrameEnd()
{
    // The frame is done when its pixels are.
    glFinish();
}

void Forget()
{
    for (Mesh &m : g_scene->meshes)
        LiOpenGLPrimitiveInvalidate(m.primitive, 0xFF);
}

void DrawKit(bool lit)
{
    FrameStart();
    if (lit)
        LiOpenGLLightListSet(g_scene->lightList);
    for (Mesh &m : g_scene->meshes)
        LiOpenGLPrimitiveRender(m.primitive);
    FrameEnd();
}

// The renderer: arg 0 the list mode, arg 1 whether the frame is a first
// one, arg 2 whether it is lit.
void BM_Kit(benchmark::State &state)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    s->displayListMode = LtNat32(state.range(0));
    const bool first = state.range(1) != 0, lit = state.range(2) != 0;
    UseLighting(lit);
    Forget();
    if (!first)
        DrawKit(lit);
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            Forget();
            glFinish();
            state.ResumeTiming();
        }
        DrawKit(lit);
    }
    Forget();
    if (lit && (s->glLightCount != kOpenGLLights || s->softwareLightCount != kLights - kOpenGLLights))
        state.SkipWithError("the lights were not shared between OpenGL and software as meant");
    state.SetItemsProcessed(state.iterations() * kMeshes * kTriangles);
}

// The diffuse colour of the lights OpenGL does not take, at a point.
void SoftwareColour(const double *p, const double *n, const std::array<double, 3> &colour, double *out)
{
    double d[3] = {0, 0, 0};
    for (size_t l = kOpenGLLights; l < g_scene->bareLights.size(); ++l) {
        const BareLight &light = g_scene->bareLights[l];
        double v[3] = {light.at[0] - p[0], light.at[1] - p[1], light.at[2] - p[2]};
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const double cosine = length > 0 ? (v[0] * n[0] + v[1] * n[1] + v[2] * n[2]) / length : 0;
        if (cosine > 0)
            for (int k = 0; k < 3; ++k)
                d[k] += cosine * light.colour[size_t(k)];
    }
    for (int k = 0; k < 3; ++k)
        out[k] = d[k] * colour[size_t(k)];
    out[3] = 1;
}

// The bare program's lit state: the first 8 lights in OpenGL, emission
// following the vertex colour.
void BareLightsOn()
{
    glEnable(GL_LIGHTING);
    const float black[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    for (int l = 0; l < kOpenGLLights; ++l) {
        const BareLight &light = g_scene->bareLights[size_t(l)];
        const float at[4] = {float(light.at[0]), float(light.at[1]), float(light.at[2]), 1};
        const float colour[4] = {float(light.colour[0]), float(light.colour[1]), float(light.colour[2]), 1};
        glLightfv(GLenum(GL_LIGHT0 + l), GL_POSITION, at);
        glLightfv(GLenum(GL_LIGHT0 + l), GL_DIFFUSE, colour);
        glLightfv(GLenum(GL_LIGHT0 + l), GL_SPECULAR, black);
        glEnable(GLenum(GL_LIGHT0 + l));
    }
    glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
    glEnable(GL_COLOR_MATERIAL);
}

void BareLightsOff()
{
    glDisable(GL_COLOR_MATERIAL);
    for (int l = 0; l < kOpenGLLights; ++l)
        glDisable(GLenum(GL_LIGHT0 + l));
    glDisable(GL_LIGHTING);
}

void BareMaterial(size_t mesh)
{
    const std::array<double, 3> &c = g_scene->colours[mesh % g_scene->colours.size()];
    const float colour[4] = {float(c[0]), float(c[1]), float(c[2]), 1}, black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
}

void DrawBareImmediate(bool lit)
{
    for (size_t mesh = 0; mesh < g_scene->meshes.size(); ++mesh) {
        const Mesh &m = g_scene->meshes[mesh];
        if (lit)
            BareMaterial(mesh);
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i < m.positions.size(); i += 3) {
            double colour[4] = {1, 1, 1, 1};
            if (lit)
                SoftwareColour(&m.positions[i], &m.normals[i],
                               g_scene->colours[mesh % g_scene->colours.size()], colour);
            glColor4dv(colour);
            glNormal3dv(&m.normals[i]);
            glVertex3dv(&m.positions[i]);
        }
        glEnd();
    }
}

void DrawBareArrays(bool lit)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (lit)
        glEnableClientState(GL_COLOR_ARRAY);
    g_scene->softwareColours.resize(g_scene->meshes.size());
    for (size_t mesh = 0; mesh < g_scene->meshes.size(); ++mesh) {
        const Mesh &m = g_scene->meshes[mesh];
        if (lit) {
            // The colours are computed every frame, as the renderer's are.
            BareMaterial(mesh);
            std::vector<double> &colours = g_scene->softwareColours[mesh];
            colours.resize(m.positions.size() / 3 * 4);
            for (size_t i = 0; i < m.positions.size(); i += 3)
                SoftwareColour(&m.positions[i], &m.normals[i],
                               g_scene->colours[mesh % g_scene->colours.size()], &colours[i / 3 * 4]);
            glColorPointer(4, GL_DOUBLE, 0, colours.data());
        }
        glVertexPointer(3, GL_DOUBLE, 0, m.positions.data());
        glNormalPointer(GL_DOUBLE, 0, m.normals.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(m.positions.size() / 3));
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void ForgetLists()
{
    for (GLuint list : g_scene->lists)
        glDeleteLists(list, 1);
    g_scene->lists.clear();
}

void DrawBareLists(bool lit)
{
    if (g_scene->lists.empty()) {
        for (size_t i = 0; i < g_scene->meshes.size(); ++i) {
            const GLuint list = glGenLists(1);
            glNewList(list, GL_COMPILE_AND_EXECUTE);
            if (lit)
                BareMaterial(i);
            glBegin(GL_TRIANGLES);
            const Mesh &m = g_scene->meshes[i];
            for (size_t k = 0; k < m.positions.size(); k += 3) {
                if (lit) {
                    double colour[4];
                    SoftwareColour(&m.positions[k], &m.normals[k],
                                   g_scene->colours[i % g_scene->colours.size()], colour);
                    glColor4dv(colour);
                }
                glNormal3dv(&m.normals[k]);
                glVertex3dv(&m.positions[k]);
            }
            glEnd();
            glEndList();
            g_scene->lists.push_back(list);
        }
        return;
    }
    for (GLuint list : g_scene->lists)
        glCallList(list);
}

void DrawBare(int mode, bool lit)
{
    FrameStart();
    if (lit)
        BareLightsOn();
    if (mode == 1)
        DrawBareLists(lit);
    else if (mode == 3)
        DrawBareArrays(lit);
    else
        DrawBareImmediate(lit);
    if (lit)
        BareLightsOff();
    FrameEnd();
}

// The bare program in the same two frame kinds.
void BM_Bare(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const bool first = state.range(1) != 0, lit = state.range(2) != 0;
    ForgetLists();
    if (!first)
        DrawBare(mode, lit);
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            ForgetLists();
            glFinish();
            state.ResumeTiming();
        }
        DrawBare(mode, lit);
    }
    ForgetLists();
    state.SetItemsProcessed(state.iterations() * kMeshes * kTriangles);
}

void Cases(benchmark::internal::Benchmark *b)
{
    for (int lit : {0, 1})
        for (int mode = 0; mode < 4; ++mode)
            for (int first : {1, 0})
                b->Args({mode, first, lit});
}

// Lit frames through the "real time shaded" render style (display lists,
// its default settings): its prerender, the meshes, its postrender; arg 0
// whether the frame is a first one.
LtShader g_style = nullptr;

void BM_Styled(benchmark::State &state)
{
    const bool first = state.range(0) != 0;
    UseLighting(true);
    Forget();
    auto frame = [] {
        LiShaderReset(g_style);
        LiShaderPrerender(g_style);
        DrawKit(true);
        LiShaderPostrender(g_style);
    };
    if (!first)
        frame();
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            Forget();
            glFinish();
            state.ResumeTiming();
        }
        frame();
    }
    Forget();
    state.SetItemsProcessed(state.iterations() * kMeshes * kTriangles);
}

BENCHMARK(BM_Kit)->Apply(Cases)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Styled)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare)->Apply(Cases)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    static Scene scene;
    std::string reason;
    if (!scene.gl.Create(kWidth, kHeight, &reason)) {
        std::fprintf(stderr, "no OpenGL here: %s\n", reason.c_str());
        return 0;
    }
    if (opengltest::StartBenchKit() != 0 || !RlOpenGLStateGet()) {
        std::fprintf(stderr, "the kit did not start\n");
        return 1;
    }
    RlOpenGLState *s = RlOpenGLStateGet();
    s->lightingMode = 0;
    s->materialDetail = 0;
    g_scene = &scene;
    for (int i = 0; i < kMeshes; ++i)
        scene.meshes.push_back(MakeMesh(i));
    MakeLitScene();
    if (rls_real_time_shaded_interface() != 0 || !(g_style = LiShaderCreate(0x8C0001, "real time shaded"))) {
        std::fprintf(stderr, "the real time shaded style was not made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int lit : {0, 1})
        for (int mode = 0; mode < 4; ++mode)
            for (int first : {1, 0}) {
                const std::string args =
                    "/" + std::to_string(mode) + "/" + std::to_string(first) + "/" + std::to_string(lit);
                pairs.push_back({"BM_Kit" + args + "/iterations:3/real_time",
                                 "BM_Bare" + args + "/iterations:3/real_time"});
            }
    // The styled frames beside the bare program's lit frames in display
    // lists.
    for (int first : {1, 0})
        pairs.push_back({"BM_Styled/" + std::to_string(first) + "/iterations:3/real_time",
                         "BM_Bare/1/" + std::to_string(first) + "/1/iterations:3/real_time"});
    reporter.PrintRatios(pairs);
    LiShaderDestroy(g_style);
    UseLighting(false);
    for (Mesh &m : scene.meshes)
        LiPrimitiveDestroy(m.primitive);
    FreeLitScene();
    RlOpenGLPrimitiveWorkDestroy();
    benchmark::Shutdown();
    EndKit();
    return 0;
}
