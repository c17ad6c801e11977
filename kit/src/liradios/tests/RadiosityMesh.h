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

// The entity's elements in ring order.
inline std::vector<void *> RadiosityElements(const RlRadiosityEntity *e)
{
    std::vector<void *> out;
    for (void *q = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS), *entry = q; q;) {
        out.push_back(q);
        q = RlModelNext(e->mesh, q, LI_PROP_POLY_NEXT);
        if (q == entry)
            break;
    }
    return out;
}

// Every element a triangle whose three edge records join its corners in
// ring order with it on its side; an edge with a second element is one of
// that element's edges too (the mesh conforms), and the areas add up to
// the total.
inline void RadiosityExpectSound(const RlRadiosityEntity *e, double area)
{
    double sum = 0;
    for (void *q : RadiosityElements(e)) {
        const std::vector<void *> c = RlRadiosityElementCorners(e->mesh, q);
        ASSERT_EQ(c.size(), 3u);
        for (LtNat32 i = 0; i < 3; ++i) {
            RlRadiosityEdge *edge = RlRadiosityElementEdge(e->mesh, q, i);
            ASSERT_NE(edge, nullptr);
            void *u = c[i], *w = c[(i + 1) % 3];
            const bool forward = edge->vertex1 == u && edge->vertex2 == w;
            const bool backward = edge->vertex1 == w && edge->vertex2 == u;
            ASSERT_TRUE(forward || backward) << i;
            EXPECT_EQ(edge->polygon[forward ? 0 : 1], q);
            if (void *other = edge->polygon[forward ? 1 : 0]) {
                bool found = false;
                for (LtNat32 k = 0; k < 3; ++k)
                    found = found || RlRadiosityElementEdge(e->mesh, other, k) == edge;
                EXPECT_TRUE(found);
            }
        }
        sum += RlRadiosityElementArea(e->mesh, q);
    }
    EXPECT_NEAR(sum, area, 1e-12);
}
