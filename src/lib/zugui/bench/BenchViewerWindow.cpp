// A published plant of a million triangles in the viewer's window on an X
// display (run it under scripts/with-display.sh): the time an orbiting,
// budgeted frame takes and the time the picture takes to reach full
// quality after the view changes, beside a bare OpenGL program that draws
// the same triangles with vertex arrays into a window of the same size.
// Wall times, each frame finished (glFinish): llvmpipe draws on other
// threads.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatioReporter.h"
#include "driver/LcNvNavigator.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "paged/ZuglGeomRef.h"
#include "transform/LcLTransform3f.h"
#include "viewer/ViewerTestHost.h"

namespace
{

constexpr std::uint64_t kTriangles = 1000000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The orbit's step per frame, in radians.
constexpr double kOrbitStep = 0.02;

// The triangles of a partition in world space, with normals and colours.
class TriangleCollector : public ZuglSimplePrimitives
{
public:
    TriangleCollector() { SetVertexProps(1 | 2); }
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        for (const ZuglSimpleVertex *v : {&a, &b, &c}) {
            const LcLPos3f p =
                LcLPos3f(v->m_coord.x + m_offset[0], v->m_coord.y + m_offset[1], v->m_coord.z + m_offset[2]) *
                m_matrix;
            m_positions.insert(m_positions.end(), {float(p[0]), float(p[1]), float(p[2])});
            m_normals.insert(m_normals.end(), {v->m_normal.x, v->m_normal.y, v->m_normal.z});
            m_colours.insert(m_colours.end(), {v->m_color.Get(0), v->m_color.Get(1), v->m_color.Get(2)});
        }
    }
    LcLTransform3f m_matrix;
    LcLVec3f m_offset = LcLVec3f(0, 0, 0);
    std::vector<float> m_positions, m_normals, m_colours;
};

// Everything the benchmarks share, made once: the document, the viewer's
// host window and the bare program's window with the plant's triangles.
struct Scene
{
    viewertest::ScratchFolder m_folder;
    std::unique_ptr<viewertest::ViewerTestHost> m_host;
    TriangleCollector m_triangles;
    LcLBox3f m_box;
    std::unique_ptr<QWindow> m_bare_window;
    std::unique_ptr<QOpenGLContext> m_bare_context;
    std::string m_error;

    Scene()
    {
        const std::string path = m_folder.Path() + "/plant.tkd";
        m_error = viewertest::WritePlant(path, kTriangles);
        if (!m_error.empty())
            return;
        CollectTriangles();
        m_host = std::make_unique<viewertest::ViewerTestHost>(kWidth, kHeight);
        if (!m_host->Create()) {
            m_error = "the viewer's window has no OpenGL";
            return;
        }
        const int status = m_host->Open(path);
        if (status & 0xffc0)
            m_error = "the plant did not open";
        MakeBareWindow();
    }

    void CollectTriangles()
    {
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(kTriangles);
        root->Update();
        m_box = root->GetBoundingBox();
        std::vector<LcOaFragment *> fragments;
        root->GetFragments(&fragments);
        for (LcOaFragment *f : fragments) {
            ZuglGeomRef *ref = f->GetGeomRef();
            const ZuglGeometry *geometry = ref ? ref->GetGeometry(LcUPage::Action(0)) : nullptr;
            if (!geometry)
                continue;
            f->GetLocalToWorldMatrix(&m_triangles.m_matrix);
            m_triangles.m_offset = ref->GetUserOffset();
            geometry->GenerateSimplePrimitives(&m_triangles);
        }
        root->Unref();
    }

    void MakeBareWindow()
    {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setDepthBufferSize(24);
        m_bare_window = std::make_unique<QWindow>();
        m_bare_window->setSurfaceType(QSurface::OpenGLSurface);
        m_bare_window->setFormat(format);
        m_bare_window->resize(kWidth, kHeight);
        m_bare_window->setPosition(kWidth + 20, 0);
        m_bare_window->show();
        m_bare_context = std::make_unique<QOpenGLContext>();
        m_bare_context->setFormat(format);
        if (!m_bare_context->create())
            m_error = "the bare window has no OpenGL";
    }

    // Handles events until nothing is pending for the viewer; 0 when that
    // did not come within a bound of rounds.
    int PumpUntilIdle()
    {
        for (int round = 0; round < 1000000; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const LcOmNavWnd &nav = m_host->m_viewer->GetNavWnd();
            if (m_host->m_viewer->GetRedrawBits() == 0 && m_host->m_window->GetUpdateRegion().IsEmpty() &&
                !nav.IsDelayedRedrawArmed() && !nav.IsTimeEventArmed())
                return 1;
        }
        return 0;
    }

    // Turns the viewer's camera about the model's vertical axis.
    void Orbit()
    {
        LcNvNavigator *navigator = m_host->m_viewer->GetNavigator();
        LcNvViewPoint *vp = navigator->BeginEditing();
        LcNvCamera camera = vp->GetCamera();
        const LcLPos3f centre = m_box.GetCenter();
        const LcLPos3f p = camera.GetPosition();
        const double c = std::cos(kOrbitStep), s = std::sin(kOrbitStep);
        const double dx = p[0] - centre[0], dy = p[1] - centre[1];
        camera.SetPosition(LcLPos3f(centre[0] + c * dx - s * dy, centre[1] + s * dx + c * dy, p[2]));
        camera.PointAt(centre);
        vp->SetCamera(camera);
        navigator->EndEditing(0);
    }

    // Waits for the viewer's frame to be drawn.
    void FinishViewer()
    {
        if (m_host->m_viewer->StartFrame()) {
            glFinish();
            m_host->m_viewer->EndFrame();
        }
    }

    void DrawBare()
    {
        m_bare_context->makeCurrent(m_bare_window.get());
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.1f, 0.12f, 0.16f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_NORMALIZE);
        const LcLPos3f a = m_box.GetMin(), b = m_box.GetMax();
        const double cx = (a[0] + b[0]) / 2, cy = (a[1] + b[1]) / 2;
        const double r = (b - a).Length() / 2;
        const double aspect = double(kWidth) / kHeight;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(cx - r * aspect, cx + r * aspect, cy - r, cy + r, -b[2] - r, -a[2] + r);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, m_triangles.m_positions.data());
        glNormalPointer(GL_FLOAT, 0, m_triangles.m_normals.data());
        glColorPointer(3, GL_FLOAT, 0, m_triangles.m_colours.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_triangles.m_positions.size() / 3));
        m_bare_context->swapBuffers(m_bare_window.get());
        glFinish();
        m_bare_context->doneCurrent();
    }
};

Scene *TheScene(benchmark::State &state)
{
    static Scene *scene = [] {
        static int argc = 1;
        static char name[] = "zugui_bench_BenchViewerWindow";
        static char *argv[] = {name, nullptr};
        LcOmWindow::PrepareApplication();
        new QApplication(argc, argv);
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmViewer::Initialise();
        return new Scene;
    }();
    if (!scene->m_error.empty()) {
        state.SkipWithError(scene->m_error.c_str());
        return nullptr;
    }
    return scene;
}

// One budgeted frame of an orbit, as while the user turns the model.
void BM_ViewerOrbitFrame(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    scene->PumpUntilIdle();
    for (auto _ : state) {
        scene->Orbit();
        scene->m_host->m_viewer->ForceNextFrameInteractive();
        scene->m_host->m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        if (scene->m_host->m_viewer->PrePaint())
            scene->m_host->m_viewer->OnPaint(1);
        scene->FinishViewer();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    scene->PumpUntilIdle();
}
BENCHMARK(BM_ViewerOrbitFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// From a change of view to the full-quality picture: every frame the
// viewer draws until it asks for no more.
void BM_ViewerTimeToFullQuality(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    scene->PumpUntilIdle();
    for (auto _ : state) {
        scene->Orbit();
        scene->m_host->m_viewer->RequestRedraw(LcOaViewer::eREDRAW_WINDOW | LcOaViewer::eREDRAW_VIEWER);
        scene->PumpUntilIdle();
        scene->FinishViewer();
    }
}
BENCHMARK(BM_ViewerTimeToFullQuality)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The user-event test as a traversal asks it, after a frame that drew
// fragments (so the frame's running time is read too).
void BM_ViewerIsUserEventPendingAfterAFrame(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    scene->PumpUntilIdle();
    LcOmViewer *viewer = scene->m_host->m_viewer.get();
    state.counters["fragments"] = double(viewer->GetFragmentsRendered());
    LcOmWindow::ClearUserEventPending();
    for (auto _ : state)
        benchmark::DoNotOptimize(viewer->IsUserEventPending());
}
BENCHMARK(BM_ViewerIsUserEventPendingAfterAFrame);

// The bare program: every triangle, every frame.
void BM_BareGLFrame(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    for (auto _ : state)
        scene->DrawBare();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = double(scene->m_triangles.m_positions.size() / 9);
}
BENCHMARK(BM_BareGLFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(
        argc, argv,
        {{"BM_ViewerOrbitFrame/min_time:2.000/real_time", "BM_BareGLFrame/min_time:2.000/real_time"},
         {"BM_ViewerTimeToFullQuality/iterations:5/real_time", "BM_BareGLFrame/min_time:2.000/real_time"}},
        {50, 42, 10, 2, "ms"});
}
