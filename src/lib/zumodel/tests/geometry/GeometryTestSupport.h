// Helpers of the geometry store tests: an independent decoder of the
// store's triangle-strip results back into model-space triangles, and
// comparison of triangle sets with their winding.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "geometry/LcOaGeometryImpl.h"
#include "paged/ZuglGeomRef.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglCoordSet3f.h"

namespace geomtest
{

using Point = std::array<double, 3>;
using Tri = std::array<Point, 3>;

// A corner rounded to a grid fine enough for the float vertex arrays.
using Key = std::array<long long, 3>;
using TriKey = std::array<Key, 3>;

inline Key KeyOf(const Point &p)
{
    return {std::llround(p[0] * 1e4), std::llround(p[1] * 1e4), std::llround(p[2] * 1e4)};
}

// The triangle turned so that its least corner comes first: the winding
// (cyclic order) is kept, so a reversed triangle gets another key.
inline TriKey KeyOf(const Tri &t)
{
    TriKey k = {KeyOf(t[0]), KeyOf(t[1]), KeyOf(t[2])};
    int first = (int)(std::min_element(k.begin(), k.end()) - k.begin());
    return {k[first], k[(first + 1) % 3], k[(first + 2) % 3]};
}

inline std::multiset<TriKey> KeysOf(const std::vector<Tri> &tris)
{
    std::multiset<TriKey> keys;
    for (const Tri &t : tris)
        keys.insert(KeyOf(t));
    return keys;
}

// The triangles of one strip-set result in model coordinates, decoded
// straight from its tables: strip positions p0, p1, ... give (p_k, p_k+1,
// p_k+2) with the first two swapped for odd k.
inline std::vector<Tri> DecodeResult(const LcOaGeometryResult &result)
{
    std::vector<Tri> tris;
    const ZuglGeomRef *ref = result.GetGeomRef();
    const ZuglTriStripSet *set = dynamic_cast<const ZuglTriStripSet *>(ref->LoadedGeometry());
    if (!set)
        return tris;
    const ZuglCoordSet3f *coords = dynamic_cast<const ZuglCoordSet3f *>(set->GetCoordSet());
    if (!coords)
        return tris;
    const LcLVec3f &off = ref->GetUserOffset();
    auto point = [&](int v) {
        const ZuglVec3f &c = coords->Coord().Get(v);
        return Point{c.x + off[0], c.y + off[1], c.z + off[2]};
    };
    const int numIndices = set->StripIndices().GetNum();
    int pos = 0;
    for (int s = 0; s < set->StripLength().GetNum(); ++s) {
        const int n = set->StripLength().Get(s);
        auto vertex = [&](int p) { return numIndices ? set->StripIndices().Get(p) : p; };
        for (int k = 0; k + 2 < n; ++k) {
            int a = vertex(pos + k), b = vertex(pos + k + 1), c = vertex(pos + k + 2);
            if (k % 2)
                std::swap(a, b);
            tris.push_back({point(a), point(b), point(c)});
        }
        pos += n;
    }
    return tris;
}

inline std::vector<Tri> DecodeAll(const LcOaGeometryImpl &store)
{
    std::vector<Tri> all;
    for (LcOaGeometryResult *const *r = store.GetResult().Begin(); r != store.GetResult().End(); ++r) {
        std::vector<Tri> t = DecodeResult(**r);
        all.insert(all.end(), t.begin(), t.end());
    }
    return all;
}

inline double Area(const Tri &t)
{
    const double u[3] = {t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
    const double v[3] = {t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

inline double TotalArea(const std::vector<Tri> &tris)
{
    double a = 0.0;
    for (const Tri &t : tris)
        a += Area(t);
    return a;
}

// z of the normal of a triangle in the xy plane (twice its signed area).
inline double SignedZ(const Tri &t)
{
    return (t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[1][1] - t[0][1]) * (t[2][0] - t[0][0]);
}

inline LcLPos3f Pos(const Point &p)
{
    return LcLPos3f(p[0], p[1], p[2]);
}

} // namespace geomtest
