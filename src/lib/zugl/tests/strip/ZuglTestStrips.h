// Helpers of the strip-set tests: sets over fresh data sets, a sink that
// records the primitives a generator emits, and a lit cube of six strips.
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "geometry/ZuglSimplePrimitives.h"
#include "strip/ZuglTriStripSet.h"
#include "value/ZuglVec3f.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"

// Records indexed primitives as index triples (unused entries -1).
class ZuglTestRecordingSink : public ZuglSimplePrimitives
{
public:
    std::vector<std::array<int, 3>> m_prims;
    int m_begins = 0;
    void BeginIndexed(ZuglContext::PrimitiveFlags kind, const ZuglVertexArrayContext *arrays, int first,
                      int last) override
    {
        ++m_begins;
        ZuglSimplePrimitives::BeginIndexed(kind, arrays, first, last);
    }
    void IndexedTriangle(int a, int b, int c) override { m_prims.push_back({a, b, c}); }
    void IndexedLine(int a, int b) override { m_prims.push_back({a, b, -1}); }
    void IndexedPoint(int a) override { m_prims.push_back({a, -1, -1}); }
    void IndexedSnapPoint(int a) override { m_prims.push_back({a, -2, -2}); }
};

// n coordinates (i, 0, 0) in a new set.
inline ZuglCoordSet3f *MakeCoords(int n)
{
    ZuglCoordSet3f *set = new ZuglCoordSet3f;
    set->Coord().SetNum(n);
    for (int i = 0; i < n; ++i)
        set->Coord().Set(i, ZuglVec3f((float)i, (float)(i % 2), 0.0f));
    return set;
}

inline void SetInts(ZuglArrayi &array, std::initializer_list<int> values)
{
    array.SetNum((int)values.size());
    int i = 0;
    for (int v : values)
        array.Set(i++, v);
}

// A unit cube centred at the origin: six strips of four vertices, one per
// face, each face with its own normal.
inline ZuglTriStripSet *MakeCube(float half = 0.5f)
{
    static const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    ZuglNormalSet3f *normals = new ZuglNormalSet3f;
    coords->Coord().SetNum(24);
    normals->Normal().SetNum(24);
    ZuglTriStripSet *cube = new ZuglTriStripSet;
    cube->StripLength().SetNum(6);
    for (int f = 0; f < 6; ++f) {
        const ZuglVec3f n(faces[f][0], faces[f][1], faces[f][2]);
        // Two axes in the face, u × v = n, so the strip winds counter-clockwise seen from outside.
        const ZuglVec3f u = std::abs(n.x) > 0   ? ZuglVec3f(0, n.x, 0)
                            : std::abs(n.y) > 0 ? ZuglVec3f(0, 0, n.y)
                                                : ZuglVec3f(n.z, 0, 0);
        const ZuglVec3f v(n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x);
        const float su[4] = {-1, 1, -1, 1};
        const float sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            const ZuglVec3f p(half * (n.x + su[k] * u.x + sv[k] * v.x),
                              half * (n.y + su[k] * u.y + sv[k] * v.y),
                              half * (n.z + su[k] * u.z + sv[k] * v.z));
            coords->Coord().Set(f * 4 + k, p);
            normals->Normal().Set(f * 4 + k, n);
        }
        cube->StripLength().Set(f, 4);
    }
    cube->SetCoordSet(coords);
    cube->SetNormalSet(normals);
    return cube;
}
