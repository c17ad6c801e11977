// Projection and polygon clipping through the current view beside their
// plain peers on the same data: 10^7 points through
// LiViewProjectWorldToScreen (evaluating the unchanged view each time)
// beside GLU's gluProject with the same camera, and 10^5 random triangles
// clipped by the view's homogeneous clipper beside a plain
// Sutherland-Hodgman loop on arrays against the same six planes. Times are
// per point or triangle; the ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "limemman.h"
#include "liview.h"
#include "vc_vars.h"

#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{

// kPoints has to stay a power of two, because the loops wrap their index with a mask: 4095 + 1 =
// 4096, and 4096 & 4095 = 0. With another count the mask would skip some points.
constexpr int kPoints = 4096, kProjections = 10000000, kTriangles = 100000;

// Filled on the first call and shared afterwards. The fixed seed gives both projection benchmarks
// the same points, three doubles each.
std::vector<double> &Points()
{
    static std::vector<double> points;
    if (points.empty()) {
        std::mt19937_64 random(103);
        std::uniform_real_distribution<double> place(-5, 5);
        points.resize(3 * kPoints);
        for (double &p : points)
            p = place(random);
    }
    return points;
}

std::vector<double> &Triangles()
{
    static std::vector<double> triangles;
    if (triangles.empty()) {
        std::mt19937_64 random(104);
        // With w = 1 the visible range is 0 to 1, so x and y from -0.5 to 1.5 make many triangles
        // cross the side planes, while the depths stay between near and far.
        std::uniform_real_distribution<double> place(-0.5, 1.5), depth(0.1, 0.9);
        triangles.resize(12 * kTriangles);
        for (int i = 0; i < 3 * kTriangles; ++i) {
            double *v = &triangles[4 * i];
            v[0] = place(random);
            v[1] = place(random);
            v[2] = depth(random);
            v[3] = 1;
        }
    }
    return triangles;
}

void BM_ViewProjectWorldToScreen(benchmark::State &state)
{
    const std::vector<double> &points = Points();
    double screen[4], sum = 0;
    int i = 0;
    for (auto _ : state) {
        LiViewProjectWorldToScreen(&points[3 * i], screen);
        sum += screen[0];
        i = (i + 1) & (kPoints - 1);
    }
    benchmark::DoNotOptimize(sum);
}

void BM_GluProject(benchmark::State &state)
{
    // The same camera for OpenGL: the view's model matrix and frustum.
    double model[16], projection[16];
    // Read before the timed loop, so fetching the matrices is not part of the time per point.
    LiViewGetOpenGLMatrices(nullptr, model, projection);
    // Must match the 640 by 480 resolution that main sets.
    const GLint viewport[4] = {0, 0, 640, 480};
    const std::vector<double> &points = Points();
    double x, y, z, sum = 0;
    int i = 0;
    for (auto _ : state) {
        gluProject(points[3 * i], points[3 * i + 1], points[3 * i + 2], model, projection, viewport, &x, &y,
                   &z);
        sum += x;
        i = (i + 1) & (kPoints - 1);
    }
    benchmark::DoNotOptimize(sum);
}

void BM_ViewPolygonClip(benchmark::State &state)
{
    const std::vector<double> &triangles = Triangles();
    // Each plane adds at most one corner to a convex polygon, so a triangle cut by six planes ends
    // with at most 9, well within 16.
    double out[16 * 4], scratch[16 * 4];
    LtNat32 count = 0, kept = 0;
    int i = 0;
    for (auto _ : state) {
        kept += RlViewClipHPolygon(3, 4, &triangles[12 * i], out, scratch, 16, &count);
        i = (i + 1) % kTriangles;
    }
    benchmark::DoNotOptimize(kept);
}

// Sutherland-Hodgman on plain arrays against the six planes of a full image.
void BM_PlainSutherlandHodgman(benchmark::State &state)
{
    // A point is inside a plane when the dot product is positive. The first row reads w - x > 0: x
    // = 1.5 with w = 1 gives -0.5, outside.
    static const double planes[6][4] = {{-1, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0},
                                        {0, -1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 1}};
    const std::vector<double> &triangles = Triangles();
    double a[16][4], b[16][4];
    int kept = 0, i = 0;
    for (auto _ : state) {
        std::memcpy(a, &triangles[12 * i], 12 * sizeof(double));
        int n = 3;
        for (int p = 0; p < 6 && n; ++p) {
            const double *f = planes[p];
            int m = 0;
            for (int k = 0; k < n; ++k) {
                const double *s = a[k], *e = a[(k + 1) % n];
                const double ds = f[0] * s[0] + f[1] * s[1] + f[2] * s[2] + f[3] * s[3];
                const double de = f[0] * e[0] + f[1] * e[1] + f[2] * e[2] + f[3] * e[3];
                // A corner exactly on the plane counts as outside, but an edge from it to an
                // inside corner puts it back: ds = 0 makes g = 0, which yields s itself.
                if (ds > 0)
                    std::memcpy(b[m++], s, sizeof b[0]);
                if ((ds > 0) != (de > 0)) {
                    // The signs differ here, so the divisor cannot be zero. For x from 0.5 to 1.5
                    // against x < w, ds = 0.5 and de = -0.5, so g = 0.5 and the cut lies at x = 1.
                    const double g = ds / (ds - de);
                    for (int c = 0; c < 4; ++c)
                        b[m][c] = (1 - g) * s[c] + g * e[c];
                    ++m;
                }
            }
            std::memcpy(a, b, sizeof(double) * 4 * m);
            n = m;
        }
        kept += n > 0;
        i = (i + 1) % kTriangles;
    }
    benchmark::DoNotOptimize(kept);
}

// A fixed iteration count becomes part of the benchmark's reported name, which main spells out for
// the ratios. Change a count and the names there must change too.
BENCHMARK(BM_ViewProjectWorldToScreen)->Iterations(kProjections);
BENCHMARK(BM_GluProject)->Iterations(kProjections);
BENCHMARK(BM_ViewPolygonClip)->Iterations(kTriangles);
BENCHMARK(BM_PlainSutherlandHodgman)->Iterations(kTriangles);

} // namespace

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiSystemStart();
    RlViewStateRegister();
    // The eye is about 10.8 from the origin and the farthest possible point about 8.7, so every
    // point lies in front of the camera.
    const double from[3] = {8, -6, 4}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    LiViewSetPinhole(nullptr, from, to, up, 2, 50);
    LiViewSetResolution(nullptr, 640, 480, 1);
    LiViewEvaluate(nullptr);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_ViewProjectWorldToScreen/iterations:10000000", "BM_GluProject/iterations:10000000"},
         {"BM_ViewPolygonClip/iterations:100000", "BM_PlainSutherlandHodgman/iterations:100000"}});
    benchmark::Shutdown();
    RlViewStateUnregister();
    LiSystemTerminate();
    return 0;
}
