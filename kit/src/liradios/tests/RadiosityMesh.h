// Small mesh copies for the radiosity tests: a primitive marked as a
// radiosity mesh copy carrying the element and vertex properties meshing
// keeps, vertices at given positions and triangles over them.
#pragma once

#include "ge_model.h"
#include "rp_entity.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

using RadiosityPoint = std::array<double, 3>;

inline LtPrimitive RadiosityMeshCopy()
{
    static const LtNat32 kIds[] = {
        LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS,  LI_PROP_PRIM_MATERIAL, LI_PROP_POLY_VREFS,
        LI_PROP_POLY_NEXT,  LI_PROP_POLY_PLANE,  LI_PROP_POLY_AREA,     LI_PROP_POLY_CENTRE,
        LI_PROP_POLY_FLAGS, kRlPropElementEdges, kRlPropMaxEdgeLength,  kRlPropPatch,
        LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT,   LI_PROP_VERT_COLOUR,   kRlPropInverseFaceCount};
    LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
    EXPECT_NE(contents, nullptr);
    LtPrimitive p = LiPrimitiveCreate(contents, LtNat32{LI_PRIM_TYPE_MESH} | kRlRadiosityMeshCopy);
    EXPECT_NE(p, nullptr);
    return p;
}

inline std::vector<void *> RadiosityVertices(LtPrimitive p, const std::vector<RadiosityPoint> &at)
{
    std::vector<void *> made;
    for (const RadiosityPoint &point : at) {
        void *v = LiVertexCreate(p);
        EXPECT_NE(v, nullptr);
        std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_WORLD), point.data(), sizeof point);
        EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
        made.push_back(v);
    }
    return made;
}

inline void *RadiosityTriangle(LtPrimitive p, void *a, void *b, void *c)
{
    void *polygon = LiPolygonCreate(p);
    EXPECT_NE(polygon, nullptr);
    RlGenericReference *ring = nullptr;
    for (void *v : {a, b, c})
        ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v));
    EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
    EXPECT_EQ(RlPolygonRingInsert(p, polygon, nullptr), 0u);
    return polygon;
}

// Adds the element as meshing does: its edges, measures and patch.
inline RlRadiosityPatch *RadiosityAddElement(RlRadiosityEntity *e, void *element)
{
    EXPECT_EQ(RlRadiosityElementAdd(e, element, true), 0u);
    RlRadiosityPatch *patch = RlRadiosityPatchOfElement(e, element);
    EXPECT_NE(patch, nullptr);
    ++e->elementCount;
    return patch;
}
