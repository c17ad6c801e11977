// Off-screen pictures of 1024 × 768 pixels with 1, 4 and 16 anti-aliasing
// passes, read back into a bitmap: the off-screen viewer drawing a review
// of 24 × 24 lit cubes (6912 triangles, some 6500 in view) through the kernel, beside a bare
// EGL and OpenGL program that draws the same cubes from a display list
// into a framebuffer object of its own, jitters its projection the same way
// and sums the passes on the processor from floating-point read-backs.
// Times are wall-clock milliseconds per picture (llvmpipe draws on threads
// of its own); the ratio of the two is printed at the end.

#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "BenchGLSurface.h"
#include "TkViewingStart.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "offscreen/LcOmDIBViewer.h"
#include "standard/LcOpBackgroundElement.h"
#include "state/LcOpAutoLock.h"
#include "views/LcOpAnonView.h"
#include "zukernel/tests/model/ModelTestSupport.h"

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// An even count puts index 12 at zero, so the cubes' low corners run from -19.2 (i = 0) to 17.6 (i
// = 23) on each axis.
constexpr int kGrid = 24;
// Cube side and the step between cubes.
constexpr double kSide = 1.0;
// With sides of 1.0 this leaves a gap of 0.6 between neighbours.
constexpr double kStep = 1.6;

// Wall milliseconds per picture of each run, by name and passes.
std::map<std::pair<std::string, int>, double> s_ms;

// The steady clock does not jump when the system time is set, so the difference of two readings is
// a valid duration; a single reading means nothing.
double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class GridKernel : public LcOmWin32KernelEx
{
public:
    void Show()
    {
        // The present view element is deleted before the model brings its own initial view. The
        // inner block ends the lock's life before the write scope below is opened.
        const int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        {
            LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
            DeleteElement(view, lock);
        }
        auto *partition = new LcOaPartition;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const double x = (i - kGrid / 2) * kStep, y = (j - kGrid / 2) * kStep;
                // Position and colour follow the same formulas as BareProgram::Create: red rises
                // from 0.3 to 0.76 with i, blue falls from 0.9 to 0.44 with j. A change here has
                // to be made there too, or the two programs no longer draw the same picture.
                partition->AddChild(
                    new viewertest::CubeGeometry(LcLPos3f(x, y, 0), LcLPos3f(x + kSide, y + kSide, kSide),
                                                 LcLVec3f(0.3 + 0.02 * i, 0.5, 0.9 - 0.02 * j)));
            }
        auto *model = new LcOpModel;
        auto *scene = new modeltest::BoxScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        model->SetName(reinterpret_cast<const unsigned short *>(u"grid"));
        model->SetFilename(reinterpret_cast<const unsigned short *>(u"grid"));
        // The scope lasts to the end of the method, so the model, its view, the root partition and
        // the lights are all put in under one write.
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        partition->Update();
        AppendModel(model);
        AddSceneInitialView(model);
        SetRootPartition(partition);
        model->ApplyToPartition(partition);
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
        AddDefaultSceneLights();
    }
};

// The viewpoint both programs draw from.
const LcLPos3f kEye(8.0, -30.0, 26.0);

// The benchmark library may call this several times while it settles the iteration count, so each
// call starts and ends the whole viewing system itself.
void BM_OffscreenViewer(benchmark::State &state)
{
    const int passes = int(state.range(0));
    TkStartViewing();
    LcOmWin32KernelEx::Initialise();
    LcOmDIBViewer::Initialise();
    {
        // This block destroys the viewer, the view and the kernel before the Terminate calls
        // below. The kernel is declared first and so goes last, after the viewer that was given
        // its address.
        GridKernel kernel;
        kernel.Show();
        LcOpAnonView view;
        *view.EditViewPoint() = *kernel.GetCurrentView();
        // The copied view keeps its other settings; the camera alone is moved, to the eye and
        // target that the bare program uses.
        view.EditViewPoint()->EditCamera()->SetPosition(kEye);
        view.EditViewPoint()->EditCamera()->PointAt(LcLPos3f(0, 0, 0));
        LcOmDIBViewer viewer(kWidth, kHeight, &kernel, nullptr);
        viewer.SetNumAAPasses(passes);
        if (!viewer.BeginImage()) {
            state.SkipWithError(viewer.GetErrorText());
        } else {
            viewer.SetView(&kernel, &view);
            // One picture is drawn untimed, so the cost of the first rendering stays out of the
            // mean.
            viewer.GLRender(static_cast<LcOpProgress *>(nullptr));
            double total = 0;
            for (auto _ : state) {
                const double t0 = Now();
                viewer.GLRender(static_cast<LcOpProgress *>(nullptr));
                benchmark::DoNotOptimize(viewer.GetBits()[0]);
                total += Now() - t0;
            }
            // A later call with the same pass count overwrites the entry, so the last run is the
            // one reported. A failed BeginImage stores nothing.
            s_ms[{"viewer", passes}] = total / double(state.iterations());
            state.counters["tris"] = double(viewer.GetFrameTriCount());
        }
        viewer.Detach();
    }
    LcOmDIBViewer::Terminate();
    LcOmWin32KernelEx::Terminate();
    TkEndViewing();
}
BENCHMARK(BM_OffscreenViewer)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare program: its own surfaceless EGL context, a framebuffer object
// and a display list of the cubes.
class BareProgram
{
public:
    // Must succeed before Draw, which replays the list in this context. Returns 0 when the surface
    // cannot be made or a GL error is pending.
    int Create()
    {
        if (!m_surface.Create(kWidth, kHeight))
            return 0;
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        m_list = glGenLists(1);
        // GL_COMPILE records the cubes without drawing them.
        glNewList(m_list, GL_COMPILE);
        glBegin(GL_QUADS);
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const double x = (i - kGrid / 2) * kStep, y = (j - kGrid / 2) * kStep;
                glColor3d(0.3 + 0.02 * i, 0.5, 0.9 - 0.02 * j);
                Cube(x, y);
            }
        glEnd();
        glEndList();
        return glGetError() == GL_NO_ERROR;
    }

    // One picture of passes jittered passes into bits (bitmap rows).
    void Draw(int passes, unsigned char *bits)
    {
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // Lets the glColor values in the list set the material; with lighting on they would
        // otherwise have no effect.
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_NORMALIZE);
        const GLfloat direction[4] = {0.3f, -0.5f, 0.8f, 0.0f};
        if (passes > 1)
            m_sum.assign(size_t(kWidth) * kHeight * 3, 0.0f);
        for (int pass = 0; pass < passes; ++pass) {
            double jx = 0, jy = 0;
            LcOmDIBViewer::GetJitter(passes, pass, &jx, &jy);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            // Jitter is in pixels and a pixel is 2 / 1024 of the clip width, so jx = 0.5 shifts by
            // about 0.00098. Being multiplied in before glFrustum, the shift applies after
            // projection and moves near and far points equally on the screen.
            glTranslated(2.0 * jx / kWidth, 2.0 * jy / kHeight, 0.0);
            const double aspect = double(kWidth) / kHeight, n = 1.0, f = 200.0, h = 0.4142 * n;
            glFrustum(-h * aspect, h * aspect, -h, h, n, f);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            // Looking from kEye at the origin, z up.
            gluLookAtLike(kEye[0], kEye[1], kEye[2]);
            // GL transforms a light's position by the modelview matrix current at this call, so it
            // has to follow the viewing transform for the light to stay fixed to the cubes. The
            // zero fourth component makes it a direction.
            glLightfv(GL_LIGHT0, GL_POSITION, direction);
            glClearColor(0.2f, 0.4f, 0.6f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glCallList(m_list);
            // A single pass needs no averaging: its bytes go straight into bits, and the float
            // buffers are left untouched.
            if (passes == 1) {
                glPixelStorei(GL_PACK_ALIGNMENT, 4);
                glReadPixels(0, 0, kWidth, kHeight, GL_BGR, GL_UNSIGNED_BYTE, bits);
                return;
            }
            m_pass.resize(m_sum.size());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, kWidth, kHeight, GL_BGR, GL_FLOAT, m_pass.data());
            for (size_t i = 0; i < m_sum.size(); ++i)
                m_sum[i] += m_pass[i];
        }
        // Turns a sum into a rounded mean byte: with 4 passes the scale is 63.75, so a channel
        // full in two of them sums to 2.0 and gives 127.5 + 0.5 = 128.
        const float scale = 255.0f / float(passes);
        // Bitmap rows are padded to 4 bytes while m_sum is packed, hence the two different row
        // strides below. At 1024 pixels both are 3072; 1023 would give 3072 against 3069. The
        // caller sizes bits with the same expression.
        const size_t row = size_t((kWidth * 3 + 3) & ~3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth * 3; ++x)
                bits[size_t(y) * row + size_t(x)] =
                    (unsigned char)(m_sum[size_t(y) * kWidth * 3 + size_t(x)] * scale + 0.5f);
    }

private:
    static void Cube(double x, double y)
    {
        const double lo[3] = {x, y, 0}, hi[3] = {x + kSide, y + kSide, kSide};
        // Bits 0, 1 and 2 of a corner number choose the high x, y and z: corner 5 is high x, low
        // y, high z.
        auto v = [&](int c) {
            glVertex3d((c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]);
        };
        // Row q pairs with row q of normals, and the corners run counter-clockwise seen from
        // outside.
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        static const double normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                             {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
        for (int q = 0; q < 6; ++q) {
            glNormal3dv(normals[q]);
            for (int k = 0; k < 4; ++k)
                v(quads[q][k]);
        }
    }
    // The viewing transform of an eye at (ex, ey, ez) looking at the origin
    // with z up.
    static void gluLookAtLike(double ex, double ey, double ez)
    {
        double f[3] = {-ex, -ey, -ez};
        const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (double &c : f)
            c /= fl;
        const double up[3] = {0, 0, 1};
        // Forward cross up gives the right-hand side vector. An eye on the z axis would make its
        // length zero and the division below invalid, so ex and ey must not both be zero.
        double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
        const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        for (double &c : s)
            c /= sl;
        const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
        // GL reads the array by columns, so side, up and reversed forward become the rows of the
        // rotation.
        const double m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
        glMultMatrixd(m);
        // Called last, so applied to vertices first: the eye moves to the origin before the
        // rotation.
        glTranslated(-ex, -ey, -ez);
    }

    BenchGLSurface m_surface;
    GLuint m_list = 0;
    // Kept between pictures so that their memory is reused.
    std::vector<float> m_sum, m_pass;
};

void BM_BareEglProgram(benchmark::State &state)
{
    const int passes = int(state.range(0));
    BareProgram program;
    if (!program.Create()) {
        state.SkipWithError("no surfaceless EGL context with framebuffer objects");
        return;
    }
    std::vector<unsigned char> bits(size_t((kWidth * 3 + 3) & ~3) * kHeight);
    // Untimed, as in the viewer's benchmark; it also gives the float buffers their size.
    program.Draw(passes, bits.data());
    double total = 0;
    for (auto _ : state) {
        const double t0 = Now();
        program.Draw(passes, bits.data());
        benchmark::DoNotOptimize(bits[0]);
        total += Now() - t0;
    }
    s_ms[{"bare", passes}] = total / double(state.iterations());
}
BENCHMARK(BM_BareEglProgram)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int passes : {1, 4, 16}) {
        auto viewer = s_ms.find({"viewer", passes});
        auto bare = s_ms.find({"bare", passes});
        // A pass count is skipped when either side has no time, as after a failure or a benchmark
        // filter.
        if (viewer != s_ms.end() && bare != s_ms.end() && bare->second > 0)
            std::printf(
                "%2d pass(es) at %dx%d: off-screen viewer %.1f ms, bare EGL/GL program %.1f ms, ratio %.2f\n",
                passes, kWidth, kHeight, viewer->second, bare->second, viewer->second / bare->second);
    }
    return 0;
}
