// Frames of a headless review viewer over a grid of boxes (12 triangles
// each, on one plane), drawn with the module's custom render, every box
// with one of 50 plain materials, beside the same frames drawn by the
// viewer alone, at 1,000, 2,000 and 4,000 boxes, in milliseconds a frame,
// with the ratios printed. Then the full-size review: 10,000 boxes of 192
// triangles (about 2M) under three of the module's point lights at full
// lighting, with the module and without, the first frame with the module
// alone (it makes the materials and the light list), and beside them a
// bare program drawing the same triangles in the same context with the
// same state (three lights, a colour per box, one buffer of positions,
// normals and colours), and the module's frame with the kit lighting every
// vertex (the per-vertex lighting pass).
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"

#include "lishaddb.h"
#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"

#include "custom/ZurenderCustomRender.h"
#include "driver/LcNvNavigator.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "element/LcOwVistrelElement.h"
#include "geomnode/LcOaGeometry.h"
#include "kernel/LcOpKernel.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "time/LcUTime.h"
#include "attribute/LcOaTransform.h"
#include "attribute/LcOaMaterial.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaOffscreenViewer.h"
#include "context/ZuglImage.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kMaterials = 50, kSize = 512;
// The full-size review: boxes, each face cut into 4 x 4 squares.
constexpr int kFullBoxes = 10000, kFullCuts = 4;

// The material colour of box i.
void MaterialColour(int m, float *rgb)
{
    rgb[0] = float((m % 5) / 4.0);
    rgb[1] = float((m / 5 % 5) / 4.0);
    rgb[2] = float((m / 25) / 2.0);
}

// The triangles of a box of side s at (x, y, 0), each face cut into n x n
// squares of two triangles: position and normal of each corner in turn.
void BoxTriangles(double x, double y, double s, int n, std::vector<float> *positions,
                  std::vector<float> *normals)
{
    const double h = 0.5 * s;
    // Each face: its normal, and two edge directions spanning it from its
    // first corner.
    static const int faces[6][3][3] = {
        {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto &f : faces) {
        // The face's first corner: the normal's side, the low end of both edges.
        double origin[3];
        for (int a = 0; a < 3; ++a)
            origin[a] = f[0][a] * h - (f[1][a] + f[2][a]) * h;
        auto at = [&](int i, int j, float *out) {
            for (int a = 0; a < 3; ++a)
                out[a] = float(origin[a] + (f[1][a] * i + f[2][a] * j) * (2.0 * h / n));
            out[0] += float(x);
            out[1] += float(y);
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (auto [di, dj] : {std::pair(0, 0), std::pair(1, 0), std::pair(1, 1), std::pair(0, 0),
                                      std::pair(1, 1), std::pair(0, 1)}) {
                    float p[3];
                    at(i + di, j + dj, p);
                    positions->insert(positions->end(), p, p + 3);
                    for (int a = 0; a < 3; ++a)
                        normals->push_back(float(f[0][a]));
                }
    }
}

// A box of side s at (x, y, 0), each face cut into n x n squares, with its
// normals.
class BoxNode : public LcOaGeometry
{
public:
    BoxNode(double x, double y, double s, int n = 1) : m_x(x), m_y(y), m_s(s), m_n(n) {}

    void Generate() override
    {
        std::vector<float> positions, normals;
        BoxTriangles(m_x, m_y, m_s, m_n, &positions, &normals);
        Begin(1, int(positions.size() / 3));
        for (size_t v = 0; v + 2 < positions.size(); v += 3) {
            Normal(LcLUnitVec3f(normals[v], normals[v + 1], normals[v + 2]));
            TriangleVertex(LcLPos3f(positions[v], positions[v + 1], positions[v + 2]));
        }
        End();
    }

private:
    double m_x, m_y, m_s;
    int m_n;
};

LtData Point(double x, double y, double z)
{
    LtData d{};
    d.type = LtTypePoint;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

// A grid of boxes in a review kernel with an off-screen viewer over it, the
// boxes' materials assigned through the module's element.
class Grid
{
public:
    // full: every face cut into kFullCuts squares a side and three of the
    // module's point lights at full lighting (else one square a face and the
    // head light).
    explicit Grid(int boxes, bool full = false) : m_full(full)
    {
        m_partition = new LcOaPartition;
        m_partition->Ref();
        int side = 1;
        while (side * side < boxes)
            ++side;
        std::vector<LcOaNode *> nodes;
        for (int i = 0; i < boxes; ++i) {
            nodes.push_back(
                new BoxNode(i % side - 0.5 * side, i / side - 0.5 * side, 0.6, full ? kFullCuts : 1));
            m_partition->AddChild(nodes.back());
        }
        m_ok = m_partition->Update(LcOaPartition::eUPDATE_ALL) == 1;
        m_viewer = std::make_unique<LcOaOffscreenViewer>();
        m_ok = m_ok && m_viewer->Create(kSize, kSize);
        if (!m_ok)
            return;
        m_kernel = std::make_unique<LcOpKernel>(m_viewer.get());
        m_kernel->SetRootPartition(m_partition);
        m_viewer->SetPartition(m_partition);
        m_viewer->SetPolicy(LcOcRenderTraversal::ePOLICY_NEVER);
        LcNvNavigator *nav = m_viewer->GetNavigator();
        LcNvViewPoint vp = nav->GetViewPoint();
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(0.0, 0.0, 1.2 * side));
        camera.SetHeightField(0.8);
        camera.SetAspectRatio(1.0);
        camera.SetNear(0.1);
        camera.SetFar(10.0 * side);
        vp.SetCamera(camera);
        vp.SetLighting(full ? LcNvViewPoint::eLIGHTING_FULL : LcNvViewPoint::eLIGHTING_HEADLIGHT);
        vp.SetRenderStyle(LcNvViewPoint::eTEXTURED);
        nav->SetViewPoint(vp);
        for (int m = 0; m < kMaterials; ++m) {
            LcOaVistrelMaterial description;
            auto *colour = new LcOaShader;
            colour->SetName("plain");
            float rgb[3];
            MaterialColour(m, rgb);
            colour->AddColorArg("colour", rgb[0], rgb[1], rgb[2]);
            description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
            _LtMaterial *material = LcOwUtil::MakeMaterial(description);
            const std::string name = "M" + std::to_string(m);
            _LtEntity *entity = material ? LiEntityCreateMaterial(name.c_str(), material) : nullptr;
            if (material)
                LiMaterialDestroy(material);
            if (entity) {
                LcOwVistrelElement::DeltaAddMaterial(m_kernel.get(), entity);
                LiEntityDestroy(entity);
            }
        }
        for (int i = 0; i < boxes; ++i)
            LcOwVistrelElement::DeltaAddMapping(m_kernel.get(),
                                                ("M" + std::to_string(i % kMaterials)).c_str(),
                                                nodes[(size_t)i]->GetFirstInstance());
        if (!full)
            return;
        for (int l = 0; l < 3; ++l) {
            m_lights[l][0] = float((l - 1) * 0.4 * side);
            m_lights[l][1] = float((l % 2 ? -0.3 : 0.3) * side);
            m_lights[l][2] = float(0.5 * side);
            _LtShader *light = LiShaderCreate(0x50008, "point");
            if (!light)
                continue;
            const LtData location = Point(m_lights[l][0], m_lights[l][1], m_lights[l][2]);
            LiShaderSetArg(light, "location", &location);
            LcUWideStringBuffer name;
            name.SetFromUTF8String(("Light " + std::to_string(l + 1)).c_str());
            LcOwLightsElement::DeltaAddLight(m_kernel.get(), name.GetString(), light);
            LiShaderDestroy(light);
        }
        // The same triangles for the bare program, each box in its
        // material's colour.
        std::vector<float> positions, normals;
        for (int i = 0; i < boxes; ++i) {
            const size_t first = positions.size();
            BoxTriangles(i % side - 0.5 * side, i / side - 0.5 * side, 0.6, kFullCuts, &positions, &normals);
            float rgb[3];
            MaterialColour(i % kMaterials, rgb);
            for (size_t v = first; v < positions.size(); v += 3)
                m_colours.insert(m_colours.end(), rgb, rgb + 3);
        }
        m_positions = std::move(positions);
        m_normals = std::move(normals);
        m_camera = camera;
    }
    ~Grid()
    {
        if (m_buffer && m_viewer && m_viewer->GetOffscreenContext()->MakeCurrent())
            glDeleteBuffers(1, &m_buffer);
        if (m_viewer)
            m_viewer->SetCustomRender(nullptr);
        m_render.reset();
        m_kernel.reset();
        m_viewer.reset();
        m_partition->Unref();
    }

    void Module(int on)
    {
        if (on && !m_render)
            m_render = std::make_unique<ZurenderCustomRender>(m_kernel.get());
        m_viewer->SetCustomRender(on ? m_render.get() : nullptr);
    }
    void Frame()
    {
        m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        m_viewer->DrawPending(1);
        glFinish();
    }
    // A new custom render, so that its first frame makes the materials.
    void NewModule()
    {
        m_viewer->SetCustomRender(nullptr);
        m_render = std::make_unique<ZurenderCustomRender>(m_kernel.get());
        m_viewer->SetCustomRender(m_render.get());
    }
    // The bare program's frame: the same triangles from one buffer in the
    // viewer's context, fixed-function lighting by the three lights.
    int BareFrame()
    {
        ZuglOffscreenContext *gl = m_viewer->GetOffscreenContext();
        if (!gl->MakeCurrent())
            return 0;
        gl->BindBuffer(ZuglOffscreenContext::eBACK);
        const size_t vertices = m_positions.size() / 3;
        if (!m_buffer) {
            glGenBuffers(1, &m_buffer);
            glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
            const size_t bytes = vertices * 3 * sizeof(float);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(3 * bytes), nullptr, GL_STATIC_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), m_positions.data());
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(bytes), GLsizeiptr(bytes), m_normals.data());
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(2 * bytes), GLsizeiptr(bytes), m_colours.data());
        }
        const size_t bytes = vertices * 3 * sizeof(float);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double near = m_camera.GetNear(), far = m_camera.GetFar();
        const double top = near * std::tan(0.5 * m_camera.GetHeightField());
        glFrustum(-top, top, -top, top, near, far);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const LcLPos3f eye = m_camera.GetPosition();
        glTranslated(-eye[0], -eye[1], -eye[2]);
        glEnable(GL_LIGHTING);
        glEnable(GL_NORMALIZE);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        for (int l = 0; l < 3; ++l) {
            const GLfloat at[4] = {m_lights[l][0], m_lights[l][1], m_lights[l][2], 1};
            glEnable(GLenum(GL_LIGHT0 + l));
            glLightfv(GLenum(GL_LIGHT0 + l), GL_POSITION, at);
        }
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void *>(bytes));
        glColorPointer(3, GL_FLOAT, 0, reinterpret_cast<const void *>(2 * bytes));
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices));
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        for (int l = 0; l < 3; ++l)
            glDisable(GLenum(GL_LIGHT0 + l));
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_NORMALIZE);
        glDisable(GL_LIGHTING);
        gl->SwapBuffers();
        glFinish();
        return 1;
    }

    // The share of the picture's pixels that are not the black background:
    // each frame's counter shows that it drew the review.
    double LitShare()
    {
        ZuglImage image;
        if (!m_viewer->ReadPicture(&image) || !image.GetData())
            return 0;
        size_t lit = 0;
        const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned char *p = image.GetData() + 4 * i;
            if (p[0] > 8 || p[1] > 8 || p[2] > 8)
                ++lit;
        }
        return pixels ? double(lit) / double(pixels) : 0;
    }

    bool m_ok = false;
    bool m_full = false;
    float m_lights[3][3] = {};
    std::vector<float> m_positions, m_normals, m_colours;
    LcNvCamera m_camera;
    GLuint m_buffer = 0;
    LcOaPartition *m_partition = nullptr;
    std::unique_ptr<LcOaOffscreenViewer> m_viewer;
    std::unique_ptr<LcOpKernel> m_kernel;
    std::unique_ptr<ZurenderCustomRender> m_render;
};

std::map<int, std::unique_ptr<Grid>> s_grids;
std::unique_ptr<Grid> s_full;

Grid *GetGrid(int boxes)
{
    auto &grid = s_grids[boxes];
    if (!grid)
        grid = std::make_unique<Grid>(boxes);
    return grid->m_ok ? grid.get() : nullptr;
}

Grid *GetFull()
{
    if (!s_full)
        s_full = std::make_unique<Grid>(kFullBoxes, true);
    return s_full->m_ok ? s_full.get() : nullptr;
}

void Frames(benchmark::State &state, int module)
{
    Grid *grid = GetGrid((int)state.range(0));
    if (!grid) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    grid->Module(module);
    grid->Frame(); // the first frame makes the materials
    for (auto _ : state)
        grid->Frame();
    grid->Module(0);
}

void BM_FrameWithModule(benchmark::State &state)
{
    Frames(state, 1);
}
BENCHMARK(BM_FrameWithModule)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_FrameViewerAlone(benchmark::State &state)
{
    Frames(state, 0);
}
BENCHMARK(BM_FrameViewerAlone)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_FullFrameWithModule(benchmark::State &state)
{
    Grid *grid = GetFull();
    if (!grid) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    grid->Module(1);
    grid->Frame();
    for (auto _ : state)
        grid->Frame();
    state.counters["lit"] = grid->LitShare();
    grid->Module(0);
}
BENCHMARK(BM_FullFrameWithModule)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FullFrameViewerAlone(benchmark::State &state)
{
    Grid *grid = GetFull();
    if (!grid) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    grid->Module(0);
    grid->Frame();
    for (auto _ : state)
        grid->Frame();
    state.counters["lit"] = grid->LitShare();
}
BENCHMARK(BM_FullFrameViewerAlone)->Unit(benchmark::kMillisecond)->Iterations(10);

// The full review with the kit lighting every vertex itself (the kit's
// OpenGL lighting option 2, software for every light): each material pass
// asks for the per-vertex lighting pass (0x20), which lights each vertex's
// colour on the processor before the triangles are drawn.
void BM_FullFramePerVertexLighting(benchmark::State &state)
{
    Grid *grid = GetFull();
    if (!grid) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    constexpr LtNat32 kLightingOption = 0x6F0013, kSoftwareForEveryLight = 2;
    LtData before{};
    if (LiControlGet(kLightingOption, &before) != 0) {
        state.SkipWithError("no kit OpenGL lighting option");
        return;
    }
    const LtData software = RlDataNat32(kSoftwareForEveryLight, LtTypeEnum);
    LiControlSet(kLightingOption, &software);
    grid->NewModule();
    grid->Frame();
    for (auto _ : state)
        grid->Frame();
    state.counters["lit"] = grid->LitShare();
    grid->Module(0);
    LiControlSet(kLightingOption, &before);
}
BENCHMARK(BM_FullFramePerVertexLighting)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first frame of a custom render new to the review: the materials and
// the light list made, then drawn.
void BM_FullFirstFrameWithModule(benchmark::State &state)
{
    Grid *grid = GetFull();
    if (!grid) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        grid->NewModule();
        state.ResumeTiming();
        grid->Frame();
    }
    grid->Module(0);
}
BENCHMARK(BM_FullFirstFrameWithModule)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FullFrameBareProgram(benchmark::State &state)
{
    Grid *grid = GetFull();
    if (!grid || !grid->BareFrame()) {
        state.SkipWithError("no off-screen OpenGL");
        return;
    }
    for (auto _ : state)
        grid->BareFrame();
    state.counters["lit"] = grid->LitShare();
}
BENCHMARK(BM_FullFrameBareProgram)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    LcUWideStringBuffer plugins;
    plugins.SetFromUTF8String((base + "/plugins").c_str());
    LcOpDB::LoadPlugins(plugins.GetString(), 0);
    LcUTime::Initialise();
    LcOaViewer::Initialise();
    LcOaTransform::Initialise();
    LcOaMaterial::Initialise();
    LcOaPartition::Initialise();
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    LcOwLightsElement::Initialise();
    LcOwPrimitiveFlagsElement::Initialise();
    LcOwUtil::Initialise();
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    layout.m_ours_width = 28;
    layout.m_peer_width = 28;
    const int result = BenchRatioReporter::RunAndPrint(
        argc, argv,
        {{"BM_FrameWithModule/1000", "BM_FrameViewerAlone/1000"},
         {"BM_FrameWithModule/2000", "BM_FrameViewerAlone/2000"},
         {"BM_FrameWithModule/4000", "BM_FrameViewerAlone/4000"},
         {"BM_FullFrameWithModule/iterations:10", "BM_FullFrameBareProgram/iterations:10"},
         {"BM_FullFrameViewerAlone/iterations:10", "BM_FullFrameBareProgram/iterations:10"},
         {"BM_FullFirstFrameWithModule/iterations:5", "BM_FullFrameWithModule/iterations:10"},
         {"BM_FullFramePerVertexLighting/iterations:10", "BM_FullFrameBareProgram/iterations:10"},
         {"BM_FullFramePerVertexLighting/iterations:10", "BM_FullFrameWithModule/iterations:10"}},
        layout);
    s_grids.clear();
    s_full.reset();
    LcOwUtil::Terminate();
    LcOwPrimitiveFlagsElement::Terminate();
    LcOwLightsElement::Terminate();
    LcOwVistrelElement::Terminate();
    LcOpKernel::Terminate();
    LcOaPartition::Terminate();
    LcOaMaterial::Terminate();
    LcOaTransform::Terminate();
    LcOaViewer::Terminate();
    LcUTime::Terminate();
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
