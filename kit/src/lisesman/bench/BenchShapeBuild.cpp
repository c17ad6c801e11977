// Simple shapes: nanoseconds per sphere and torus built by the session
// manager's shape builder at levels 3, 4 and 5 (each level doubles the
// rows and the columns), beside a hand-written UV loop that fills the same
// vertex arrays (position, normal, parameters, derivatives) and the same
// quadrilaterals and pole triangles and makes the mesh with the same
// one-shot call. The builder does more: parameter windows, the reversed
// and outline forms, and the seam and pole vertices' "covert" links, which
// widen the mesh's contents once it is made.
#include "BenchRatio.h"
#include "lipoly.h"
#include "sn_geom.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = std::numbers::pi;

void Modules()
{
    static const bool ready = [] {
        LiInstallModule(LiEntryGeometry);
        LiInstallModule(LiEntryPolygons);
        return LiSystemStart() == 0 && RlGeometryInitialise() == 0;
    }();
    if (!ready)
        std::abort();
}

// The peer: a sphere of radius 1 or a torus of tube 0.25 and ring 1, as a
// grid of 2n columns and n rows (the torus 2n of both).
LtPrimitive HandWritten(LtNat32 kind, LtNat32 level)
{
    const LtNat32 n = 1u << level, columns = 2 * n, rows = kind == kRlShapeTorus ? 2 * n : n;
    std::vector<double> world, normal, uv, derivs;
    world.reserve(3 * columns * rows);
    normal.reserve(3 * columns * rows);
    uv.reserve(2 * columns * rows);
    derivs.reserve(6 * columns * rows);
    for (LtNat32 j = 0; j < rows; ++j) {
        const double v = j + 1 == rows ? 1.0 : double(j) / (rows - 1);
        for (LtNat32 i = 0; i < columns; ++i) {
            const double u = i + 1 == columns ? 1.0 : double(i) / (columns - 1);
            const double c = std::cos(2 * kPi * u), s = std::sin(2 * kPi * u);
            double p[3], nn[3], dv[3];
            if (kind == kRlShapeSphere) {
                const double sv = std::sin(kPi * v), cv = std::cos(kPi * v);
                p[0] = sv * c, p[1] = sv * s, p[2] = -cv;
                nn[0] = p[0], nn[1] = p[1], nn[2] = p[2];
                dv[0] = kPi * cv * c, dv[1] = kPi * cv * s, dv[2] = kPi * sv;
            } else {
                const double sv = std::sin(2 * kPi * v), cv = std::cos(2 * kPi * v), r = 1 + 0.25 * cv;
                p[0] = r * c, p[1] = r * s, p[2] = 0.25 * sv;
                nn[0] = cv * c, nn[1] = cv * s, nn[2] = sv;
                dv[0] = -2 * kPi * 0.25 * sv * c, dv[1] = -2 * kPi * 0.25 * sv * s,
                dv[2] = 2 * kPi * 0.25 * cv;
            }
            world.insert(world.end(), p, p + 3);
            normal.insert(normal.end(), nn, nn + 3);
            uv.push_back(u);
            uv.push_back(v);
            const double du[3] = {-2 * kPi * p[1], 2 * kPi * p[0], 0};
            derivs.insert(derivs.end(), du, du + 3);
            derivs.insert(derivs.end(), dv, dv + 3);
        }
    }
    std::vector<LtNat32> counts, corners;
    auto at = [&](LtNat32 j, LtNat32 k) { return j * columns + k; };
    for (LtNat32 j = 0; j + 1 < rows; ++j)
        for (LtNat32 k = 0; k + 1 < columns; ++k) {
            if (kind == kRlShapeSphere && j == 0) {
                corners.insert(corners.end(), {at(0, k + 1), at(1, k + 1), at(1, k)});
                counts.push_back(3);
            } else if (kind == kRlShapeSphere && j + 2 == rows) {
                corners.insert(corners.end(), {at(j + 1, k + 1), at(j, k), at(j, k + 1)});
                counts.push_back(3);
            } else {
                corners.insert(corners.end(), {at(j, k), at(j, k + 1), at(j + 1, k + 1), at(j + 1, k)});
                counts.push_back(4);
            }
        }
    const LtNat32 ids[] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_NORMAL, LI_PROP_VERT_PARAMETRICCOORDS,
                           LI_PROP_VERT_PARAMETRICDERIVS};
    const double *data[] = {world.data(), normal.data(), uv.data(), derivs.data()};
    return LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), corners.data(), 4, ids,
                                 data);
}

LtPrimitive Builder(LtNat32 kind, LtNat32 level)
{
    static const double kSphere[4] = {1, 0, 0, 0}, kTorus[4] = {0.25, 1, 0, 0};
    RlGeometrySetLevel(level);
    return RlGeometryCreateShape(kind, 0, kind == kRlShapeSphere ? kSphere : kTorus, nullptr);
}

template <LtPrimitive (*Make)(LtNat32, LtNat32)>
void Build(benchmark::State &state)
{
    Modules();
    const auto kind = LtNat32(state.range(0)), level = LtNat32(state.range(1));
    for (auto _ : state) {
        LtPrimitive p = Make(kind, level);
        if (!p)
            std::abort();
        benchmark::DoNotOptimize(p);
        LiPrimitiveDestroy(p);
    }
    const LtNat32 n = 1u << level;
    state.counters["vertices"] = double(2 * n * (kind == kRlShapeTorus ? 2 * n : n));
}

void BM_ShapeBuilder(benchmark::State &state)
{
    Build<Builder>(state);
}

void BM_HandWrittenUvLoop(benchmark::State &state)
{
    Build<HandWritten>(state);
}

void Sizes(benchmark::internal::Benchmark *b)
{
    for (int kind : {int(kRlShapeSphere), int(kRlShapeTorus)})
        for (int level : {3, 4, 5})
            b->Args({kind, level});
}

} // namespace

BENCHMARK(BM_ShapeBuilder)->Apply(Sizes)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HandWrittenUvLoop)->Apply(Sizes)->Unit(benchmark::kNanosecond);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int kind : {int(kRlShapeSphere), int(kRlShapeTorus)})
        for (int level : {3, 4, 5}) {
            const std::string args = "/" + std::to_string(kind) + "/" + std::to_string(level);
            pairs.push_back({"BM_ShapeBuilder" + args, "BM_HandWrittenUvLoop" + args});
        }
    return pairs;
}
