// A radiosity entity for benchmarks: a mesh copy of k x k squares, each
// cut into two triangle elements with a patch of its own.
#pragma once

#include "ge_model.h"
#include "rp_entity.h"

#include <array>
#include <cstring>
#include <iterator>
#include <vector>

// A k x k grid of squares (two triangles each) at height z facing up or
// down, every triangle an element with its own patch of reflectance 0.5.
inline RlRadiosityEntity *Grid(int k, double z, bool up)
{
    // Every property written or linked below has to be listed here, since the mesh is created with
    // just these contents.
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS,   LI_PROP_PRIM_VERTS,    LI_PROP_POLY_VREFS,
                                   LI_PROP_POLY_NEXT,    LI_PROP_POLY_PLANE,    LI_PROP_POLY_AREA,
                                   LI_PROP_POLY_CENTRE,  LI_PROP_POLY_FLAGS,    kRlPropElementEdges,
                                   kRlPropMaxEdgeLength, kRlPropPatch,          LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT,    LI_PROP_VERT_COLOUR,   kRlPropInverseFaceCount,
                                   kRlPropDeltaRad,      kRlPropDeltaVradIndex, kRlPropDeltaPradIndex};
    LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
    LtPrimitive mesh = LiPrimitiveCreate(contents, LtNat32{LI_PRIM_TYPE_MESH} | kRlRadiosityMeshCopy);
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    RlRadiosityEntityLink(e);
    std::vector<void *> v;
    // Makes (k + 1) * (k + 1) shared vertices, row by row. Dividing by k keeps the grid on the
    // unit square whatever its fineness, so k must be at least 1.
    for (int y = 0; y <= k; ++y)
        for (int x = 0; x <= k; ++x) {
            void *vertex = LiVertexCreate(mesh);
            const double p[3] = {double(x) / k, double(y) / k, z};
            std::memcpy(RlModelDoubles(mesh, vertex, LI_PROP_VERT_WORLD), p, sizeof p);
            RlVertexRingInsert(mesh, vertex);
            v.push_back(vertex);
        }
    // Rows are k + 1 long: for k = 2, at(1, 2) is v[7].
    auto at = [&](int x, int y) { return v[size_t(y * (k + 1) + x)]; };
    void *last = nullptr;
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            void *a = at(x, y), *b = at(x + 1, y), *c = at(x, y + 1), *d = at(x + 1, y + 1);
            // Both triangles share the diagonal a to d. The order a, b, d runs counter-clockwise
            // from above and faces up; the second table swaps the last two corners to face down.
            const std::array<std::array<void *, 3>, 2> up2 = {{{a, b, d}, {a, d, c}}};
            const std::array<std::array<void *, 3>, 2> down2 = {{{a, d, b}, {a, c, d}}};
            for (const auto &t : up ? up2 : down2) {
                void *polygon = LiPolygonCreate(mesh);
                RlGenericReference *ring = nullptr;
                for (void *corner : t)
                    ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(corner));
                RlModelSetLink(mesh, polygon, LI_PROP_POLY_VREFS, ring);
                // Passing the previous polygon keeps the ring in creation order; the first one is
                // inserted with null.
                RlPolygonRingInsert(mesh, polygon, last);
                last = polygon;
                RlRadiosityElementAdd(e, polygon, true);
                // The patch is looked up only after the element has been added with its corners
                // already linked.
                RlRadiosityPatch *patch = RlRadiosityPatchOfElement(e, polygon);
                for (double &r : patch->reflectance)
                    r = 0.5;
                // Set once the reflectance is filled in, to mark the 0.5 values as already cached.
                patch->reflectanceCached = 1;
                // The count is kept by hand here and ends at 2 * k * k.
                ++e->elementCount;
            }
        }
    return e;
}
