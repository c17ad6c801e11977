// Octrees from any bytes: triangle soups with coordinates that are not
// finite, huge (±1e30), degenerate or repeated ten thousand times, in
// primitives that are one- or two-sided, outside the tree, groups or
// instances of the primitives before them and of themselves, under
// random depth, leaf-limit, budget and finished-line controls; then random
// rays. The build answers 0, or 0x20000006 exactly when the depth is
// beyond the deepest grid; no query reads outside memory or hangs. On
// moderate finite input every hit equals the nearest of an exhaustive loop
// over the triangles, unless the two disagree only where the tests' own
// tolerances decide (a point within the edge tolerance of a boundary, a
// grazing ray, a triangle of next to no area).
#include "RayScene.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace raytest;

namespace
{

struct Bytes
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = (w << 8) | Next();
        return w;
    }
    // A coordinate: a quarter step from -16 to 15.75, or an extreme value.
    double Coordinate(bool *moderate)
    {
        const uint8_t c = Next();
        switch (c) {
        case 255:
            *moderate = false;
            return std::nan("");
        case 254:
            *moderate = false;
            return 1e30;
        case 253:
            *moderate = false;
            return -1e30;
        case 252:
            *moderate = false;
            return HUGE_VAL;
        default:
            return (int(c) - 128) * 0.125;
        }
    }
};

double Scale(const double *p)
{
    return std::fmax(std::fabs(p[0]), std::fmax(std::fabs(p[1]), std::fabs(p[2])));
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Whether the tests' own tolerances may decide the ray against this
// triangle: a grazing ray, a triangle of next to no area, or a hit point
// near its boundary.
bool ToleranceDecides(const Triangle &t, const double *o, const double *d)
{
    const double *a = t.v[0], *b = t.v[1], *c = t.v[2];
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    const double area = std::sqrt(Dot(n, n)), dl = std::sqrt(Dot(d, d));
    const double scale = 1.0 + std::fmax(Scale(a), std::fmax(Scale(b), Scale(c))) + Scale(o);
    if (area <= 1e-9 * scale * scale || std::fabs(Dot(n, d)) <= 1e-6 * area * dl)
        return true;
    const double s[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
    const double t0 = -Dot(n, s) / Dot(n, d);
    const double p[3] = {o[0] + t0 * d[0], o[1] + t0 * d[1], o[2] + t0 * d[2]};
    const double *corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const double *u = corners[i], *w = corners[(i + 1) % 3];
        const double edge[3] = {w[0] - u[0], w[1] - u[1], w[2] - u[2]};
        const double rel[3] = {p[0] - u[0], p[1] - u[1], p[2] - u[2]};
        const double length2 = Dot(edge, edge);
        double f = length2 > 0.0 ? Dot(rel, edge) / length2 : 0.0;
        f = std::fmin(std::fmax(f, 0.0), 1.0);
        const double q[3] = {rel[0] - f * edge[0], rel[1] - f * edge[1], rel[2] - f * edge[2]};
        if (std::sqrt(Dot(q, q)) <= 1e-7 * scale)
            return true;
    }
    return false;
}

Triangle TriangleOf(const RlRayPolygon *polygon)
{
    Triangle t{};
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            t.v[j][k] = polygon->positions[3 * j + k];
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size};
    RlRayTraceState state;
    const uint8_t depthByte = in.Next();
    state.controls.depth = depthByte < 240 ? depthByte % 11 : depthByte - 220;
    // Leaf limits below 4 (0 splits every leaf down to size 1) are rarer:
    // they make each input slow.
    const uint8_t leafByte = in.Next();
    state.controls.leafItems = leafByte < 200 ? 4 + leafByte % 16 : leafByte % 4;
    state.controls.budget = (in.Next() & 1) ? in.Word() : in.Word() & 0xFFFF;
    const LtNat32 lines = in.Next() % 8;
    const bool twoSided = in.Next() & 1;

    bool moderate = true;
    Scene scene;
    std::vector<Triangle> traced;
    std::vector<std::vector<const RlRayPrimitive *>> members;
    members.reserve(8);
    const int primitives = 1 + in.Next() % 6;
    for (int p = 0; p < primitives && in.More(); ++p) {
        const uint8_t kind = in.Next();
        const int count = 1 + in.Next() % 24;
        std::vector<Triangle> triangles;
        for (int i = 0; i < count && in.More(); ++i) {
            Triangle t{};
            for (auto &v : t.v)
                for (double &x : v)
                    x = in.Coordinate(&moderate);
            if (in.Next() % 8 == 0)
                std::memcpy(t.v[2], t.v[1], sizeof t.v[1]); // degenerate
            triangles.push_back(t);
        }
        if (triangles.empty())
            break;
        if ((kind & 0x30) == 0x30 && p == 0) // ten thousand coincident triangles
            triangles.assign(10000, triangles[0]);
        LtNat32 flags = twoSided ? LtNat32(kRlRayTwoSided) : 0u;
        if (kind & 1)
            flags |= kRlRayOutside;
        Mesh &mesh = scene.Add(triangles, flags, kind >> 6);
        if ((kind & 0x0E) == 0x0E) {
            mesh.primitive.flags = (mesh.primitive.flags & ~kRlRayKindMask) | kRlRayKindGroup;
            continue;
        }
        if ((kind & 0x0E) == 0x0A) {
            // An instance of every primitive so far, itself included.
            std::vector<const RlRayPrimitive *> &list = members.emplace_back();
            for (const auto &m : scene.meshes)
                list.push_back(&m->primitive);
            list.push_back(&mesh.primitive);
            mesh.primitive.flags = (mesh.primitive.flags & ~kRlRayKindMask) | kRlRayKindInstance;
            mesh.primitive.members = list.data();
            mesh.primitive.memberCount = LtNat32(list.size());
        }
        traced.insert(traced.end(), triangles.begin(), triangles.end());
    }

    const LtStatus built = RlRayTraceOctreeInitialise(&state, scene.List());
    if (state.controls.depth > kRlOctreeMostDepth) {
        if (built != kRlRayNoMemory)
            std::abort();
        RlRayTraceOctreeTerminate(&state);
        return 0;
    }
    if (built != 0)
        std::abort();
    state.linesFinished = lines;

    const double eps = state.controls.startTolerance;
    while (in.More()) {
        double o[3], d[3];
        bool finiteRay = true;
        for (double &x : o)
            x = in.Coordinate(&finiteRay);
        for (double &x : d)
            x = in.Coordinate(&finiteRay);
        RlRayQuery query;
        RlRayQueryInit(&query, &state, o, d, 0.0, 1e38);
        const RlRayHandle hit = RlOctreeIntersect(&query);
        if (state.status) {
            // Only a budget the rebuild could not cover stops the core.
            if (state.status != kRlRayNoMemory || hit)
                std::abort();
            break;
        }
        if (!moderate || !finiteRay || Dot(d, d) == 0.0)
            continue;
        const Nearest expected = ExhaustiveNearest(traced, o, d, 0.0, 1e38, eps, twoSided);
        const Triangle found = hit ? TriangleOf(RlRayItemGet(&state, hit)->polygon) : Triangle{};
        const double t = state.hitDistance;
        bool agree;
        if (hit && expected.hit)
            agree =
                std::fabs(t - expected.t) <= eps + 1e-9 * std::fabs(expected.t) ||
                (t < expected.t ? ToleranceDecides(found, o, d) : ToleranceDecides(*expected.triangle, o, d));
        else if (hit)
            agree = ToleranceDecides(found, o, d);
        else if (expected.hit)
            agree = ToleranceDecides(*expected.triangle, o, d) || std::fabs(expected.t) <= 2 * eps;
        else
            agree = true;
        if (!agree)
            std::abort();
    }
    RlRayTraceOctreeTerminate(&state);
    return 0;
}
