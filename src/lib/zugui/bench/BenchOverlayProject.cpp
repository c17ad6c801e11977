// Projection of labelled points for the overlay labels: every frame that
// shows links projects each labelled point to a window pixel and a depth
// (LcOm2dGLWndContext::ProjectPoint). Timed over 1000 points spread through
// and around the view of a perspective camera, each inside its item's box
// (3D mode, so each label is also pulled to the front of its item), beside
// GLU's gluProject with
// the same matrices, the function a user would reach for; the ratio of the
// two is printed at the end.
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <cstdio>
#include <random>
#include <vector>

#include "box/LcLBox3f.h"
#include "error/LcUError.h"
#include "frustum/LcLFrustum3f.h"
#include "text/LcOm2dGLWndContext.h"

namespace
{

constexpr int kPoints = 1000;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

double s_ns[2] = {0.0, 0.0};

LcNvCamera Camera()
{
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(4.0, 6.0, 40.0));
    camera.PointAt(LcLPos3f(0.0, 0.0, 0.0));
    camera.SetAspectRatio(double(kWidth) / kHeight);
    camera.SetNear(0.5);
    camera.SetFar(500.0);
    return camera;
}

std::vector<LcLPos3f> Points()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-30.0, 30.0);
    std::vector<LcLPos3f> points;
    for (int i = 0; i < kPoints; ++i)
        points.emplace_back(spread(random), spread(random), spread(random));
    return points;
}

void BM_ProjectPoint(benchmark::State &state)
{
    static int started = (LcUError::Initialise(), 1);
    (void)started;
    LcOpHyperlinkProps props;
    props.m_3d_mode = 1;
    LcOm2dGLWndContext context(Camera(), kWidth, kHeight, 0.0, props);
    const std::vector<LcLPos3f> points = Points();
    // Each point labels an item of 2 units around it, so in 3D mode every
    // label is pulled to the front of its item.
    std::vector<LcLBox3f> boxes;
    for (const LcLPos3f &p : points)
        boxes.emplace_back(p - LcLVec3f(1.0, 1.0, 1.0), p + LcLVec3f(1.0, 1.0, 1.0));
    for (auto _ : state) {
        int shown = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            int x = 0, y = 0;
            double depth = 0.0;
            shown += context.ProjectPoint(points[i], boxes[i], &x, &y, &depth);
            benchmark::DoNotOptimize(depth);
        }
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_GluProject(benchmark::State &state)
{
    // The same world-to-clip transform, split as GL keeps it: modelview
    // (the view) and projection, column-major doubles.
    LcLFrustum3f frustum;
    Camera().Frustum(&frustum, 0.0);
    LcLAffine3f view;
    LcLMatrix4f projection;
    frustum.GetMatrices(&view, &projection);
    LcLMatrix4f viewMatrix(view);
    double model[16], proj[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            model[r * 4 + c] = viewMatrix[r][c];
            proj[r * 4 + c] = projection[r][c];
        }
    const GLint viewport[4] = {0, 0, kWidth, kHeight};
    const std::vector<LcLPos3f> points = Points();
    for (auto _ : state) {
        int shown = 0;
        for (const LcLPos3f &p : points) {
            double x = 0.0, y = 0.0, z = 0.0;
            shown += gluProject(p[0], p[1], p[2], model, proj, viewport, &x, &y, &z) == GL_TRUE && x >= 0 &&
                     x <= kWidth && y >= 0 && y <= kHeight && z >= 0.0 && z <= 1.0;
            benchmark::DoNotOptimize(z);
        }
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

} // namespace

BENCHMARK(BM_ProjectPoint);
BENCHMARK(BM_GluProject);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    struct Recorder : benchmark::ConsoleReporter
    {
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &run : runs) {
                const double ns = run.GetAdjustedRealTime() / kPoints;
                if (run.benchmark_name().find("ProjectPoint") != std::string::npos)
                    s_ns[0] = ns;
                else if (run.benchmark_name().find("GluProject") != std::string::npos)
                    s_ns[1] = ns;
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (s_ns[0] > 0.0 && s_ns[1] > 0.0)
        std::printf("per point: ProjectPoint %.1f ns, gluProject %.1f ns, ratio %.2f\n", s_ns[0], s_ns[1],
                    s_ns[0] / s_ns[1]);
    benchmark::Shutdown();
    return 0;
}
