// Meshes for the area-light tests: polygons over world positions, built
// through the geometry and polygon modules, which the test has started.
#pragma once

#include "ge_model.h"
#include "ligeom.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using AreaPoint = std::array<double, 3>;

// A mesh of the polygons over the positions; flags 0x80 keeps its
// polygons as they are. The caller destroys it.
inline LtPrimitive AreaMesh(const std::vector<AreaPoint> &at, const std::vector<std::vector<int>> &faces,
                            LtNat32 flags = 0)
{
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS,
                                   LI_PROP_POLY_NEXT,  LI_PROP_POLY_PLANE, LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT};
    LtContents contents = LiContentsMatch(7, kIds);
    EXPECT_NE(contents, nullptr);
    LtPrimitive p = LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH | flags);
    EXPECT_NE(p, nullptr);
    if (!p)
        return nullptr;
    std::vector<void *> v;
    for (const AreaPoint &point : at) {
        void *vertex = LiVertexCreate(p);
        std::memcpy(RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD), point.data(), sizeof point);
        EXPECT_EQ(RlVertexRingInsert(p, vertex), 0u);
        v.push_back(vertex);
    }
    for (const auto &face : faces) {
        void *polygon = LiPolygonCreate(p);
        RlGenericReference *ring = nullptr;
        for (int i : face)
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v[size_t(i)]));
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_EQ(RlPolygonRingInsert(p, polygon, nullptr), 0u);
    }
    return p;
}
