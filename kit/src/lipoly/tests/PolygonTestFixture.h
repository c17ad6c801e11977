// A kit with the memory, geometry and polygon construction modules
// installed and started, and helpers that read what a construction made:
// the polygons in chain order, a polygon's corners, positions.
#pragma once

#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"
#include "lipoly.h"

#include <array>
#include <vector>

class PolygonTest : public PrimitiveKitTest
{
protected:
    PolygonTest() : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons}) {}

    static LtStatus SetControl(LtNat32 code, LtNat32 word)
    {
        LtData d{};
        d.type = LtTypeBitfield;
        d.value.n32 = word;
        return LiControlSet(code, &d);
    }

public:
    static std::vector<void *> Polygons(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    }
    static std::vector<void *> Vertices(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    }
    // The vertices a polygon's ring names, in corner order.
    static std::vector<void *> Corners(LtPrimitive p, void *polygon) { return PolygonCorners(p, polygon); }
    static std::array<double, 3> At(LtPrimitive p, void *vertex)
    {
        const double *w = RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD);
        return w ? std::array<double, 3>{w[0], w[1], w[2]} : std::array<double, 3>{};
    }
    // The creation indices (places in the vertex chain) of a polygon's corners.
    static std::vector<int> CornerIndices(LtPrimitive p, void *polygon)
    {
        const std::vector<void *> all = Vertices(p);
        std::vector<int> out;
        for (void *v : Corners(p, polygon)) {
            int at = -1;
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i] == v)
                    at = int(i);
            out.push_back(at);
        }
        return out;
    }
    static std::vector<void *> Edges(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
    }
};
