// Loop triangulation at three doubling sizes beside GLU's tessellator on the
// same loops, in the same run: random stars (concave everywhere) of 2,000,
// 4,000 and 8,000 points and combs of as many. Points per second are
// printed as counters; the ratio of times per iteration after the runs.
#include "BenchRatio.h"
#include "ligeops.h"

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Times LiSegmentLoopTriangulate and GLU's tessellator on equal loops and names the pairs of runs
// to be compared. The shapes are deterministic, so Kit and Glu build the same outline when they
// ask Shape for the same kind and size. Kit links its segments into a ring once, before the clock
// starts, while Glu feeds the corners again in every iteration. Each side counts its output in a
// global that a callback raises and every iteration resets, so the triangles counter describes the
// last iteration alone. The pair names must match the registered benchmarks, "/real_time"
// included, which UseRealTime appends.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *shape : {"Star", "Comb"})
        for (int n : {2000, 4000, 8000})
            pairs.push_back({std::string("BM_Kit") + shape + "/" + std::to_string(n) + "/real_time",
                             std::string("BM_Glu") + shape + "/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

using Loop = std::vector<std::array<double, 3>>;

Loop Star(int n)
{
    // The fixed seed gives the same radii on every call, which is what makes the two sides' stars
    // equal.
    std::mt19937 random(133);
    std::uniform_real_distribution<double> radius(200, 1000);
    Loop loop;
    for (int i = 0; i < n; ++i) {
        // The angle only grows, so the star runs counter-clockwise and never crosses itself,
        // whatever radii are drawn.
        const double a = 2 * M_PI * i / n, r = radius(random);
        loop.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    return loop;
}

Loop Comb(int n)
{
    // Two base points and three per tooth: 2000 gives 666 teeth and 2000 points, but 4000 gives
    // 1332 teeth and 3998 points. The rates therefore use loop.size(), not n.
    const int teeth = (n - 2) / 3;
    Loop loop = {{0, 0, 0}, {double(3 * teeth), 0, 0}};
    // The base runs left to right, so the teeth are added right to left to keep the outline
    // counter-clockwise. Each notch drops to one unit above the base.
    for (int i = teeth - 1; i >= 0; --i) {
        loop.push_back({double(3 * i + 2), 50, 0});
        loop.push_back({double(3 * i + 1.5), 1, 0});
        loop.push_back({double(3 * i + 1), 50, 0});
    }
    return loop;
}

Loop Shape(bool star, int n)
{
    return star ? Star(n) : Comb(n);
}

size_t g_triangles = 0;
void Emit(void *, void *, void *)
{
    ++g_triangles;
}

void Kit(benchmark::State &state, bool star)
{
    const Loop loop = Shape(star, int(state.range(0)));
    // Sized in full at once: the segments hold each other's addresses, so the vector must not grow
    // afterwards.
    std::vector<_LtSegment> segments(loop.size());
    for (size_t i = 0; i < loop.size(); ++i)
        segments[i] = {loop[i][0], loop[i][1], nullptr, &segments[(i + 1) % loop.size()]};
    _LtSegmentLoop l{0x800, &segments.front(), &segments.back(), nullptr};
    for (auto _ : state) {
        g_triangles = 0;
        if (LiSegmentLoopTriangulate(&l, Emit, nullptr))
            state.SkipWithError("triangulation failed");
    }
    state.counters["triangles"] = double(g_triangles);
    state.counters["points_per_s"] =
        benchmark::Counter(double(loop.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

size_t g_gluVertices = 0;
void GLAPIENTRY GluVertex(void *)
{
    ++g_gluVertices;
}
void GLAPIENTRY GluBegin(GLenum) {}
void GLAPIENTRY GluEnd() {}

void Glu(benchmark::State &state, bool star)
{
    Loop loop = Shape(star, int(state.range(0)));
    GLUtesselator *tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(GluVertex));
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(GluBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(GluEnd));
    gluTessNormal(tess, 0, 0, 1);
    for (auto _ : state) {
        g_gluVertices = 0;
        gluTessBeginPolygon(tess, nullptr);
        gluTessBeginContour(tess);
        // The corner serves as both position and vertex data. GLU holds these pointers until the
        // polygon ends, so the loop must stay in place until then.
        for (auto &corner : loop)
            gluTessVertex(tess, corner.data(), corner.data());
        gluTessEndContour(tess);
        gluTessEndPolygon(tess);
    }
    gluDeleteTess(tess);
    state.counters["triangles"] = double(g_gluVertices) / 3;
    state.counters["points_per_s"] =
        benchmark::Counter(double(loop.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_KitStar(benchmark::State &state)
{
    Kit(state, true);
}
void BM_GluStar(benchmark::State &state)
{
    Glu(state, true);
}
void BM_KitComb(benchmark::State &state)
{
    Kit(state, false);
}
void BM_GluComb(benchmark::State &state)
{
    Glu(state, false);
}

BENCHMARK(BM_KitStar)->Arg(2000)->Arg(4000)->Arg(8000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GluStar)->Arg(2000)->Arg(4000)->Arg(8000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitComb)->Arg(2000)->Arg(4000)->Arg(8000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GluComb)->Arg(2000)->Arg(4000)->Arg(8000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
