// The initial meshing pass over small mesh copies: patches and elements
// made through the meshing call-backs, their areas and counts, and the
// vertex helpers (inverse face counts, vertices made by splitting).
#include "RadiosityFixture.h"
#include "RadiosityMesh.h"
#include "ligeops.h"
#include "rp_mesh.h"
#include "rp_state.h"

#include <cmath>
#include <set>

namespace
{

class RadiosityMeshing : public RadiosityModule
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry,
                                              LiEntryGeometryOperators, LiEntryRadiosity}));
    }

    // A w x h rectangle in the z = 0 plane as one quadrilateral polygon of a
    // mesh copy, entity made and linked.
    RlRadiosityEntity *Rectangle(double w, double h)
    {
        LtPrimitive p = RadiosityMeshCopy();
        std::vector<void *> v = RadiosityVertices(p, {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}});
        void *polygon = LiPolygonCreate(p);
        EXPECT_NE(polygon, nullptr);
        RlGenericReference *ring = nullptr;
        for (void *x : v)
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(x));
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_EQ(RlPolygonRingInsert(p, polygon, nullptr), 0u);
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, p);
        EXPECT_NE(e, nullptr);
        RlRadiosityEntityLink(e);
        return e;
    }

    static std::vector<void *> Polygons(LtPrimitive p)
    {
        std::vector<void *> out;
        for (void *q = RlModelFirst(p, LI_PROP_PRIM_POLYS), *entry = q; q;) {
            out.push_back(q);
            q = RlModelNext(p, q, LI_PROP_POLY_NEXT);
            if (q == entry)
                break;
        }
        return out;
    }

    // Every element a triangle with a patch, areas summing to the total,
    // and the patches' areas summing to the same.
    static void ExpectMeshSound(RlRadiosityEntity *e, double area)
    {
        double sum = 0;
        std::set<RlRadiosityPatch *> patches;
        for (void *q : Polygons(e->mesh)) {
            EXPECT_EQ(RlRadiosityElementCorners(e->mesh, q).size(), 3u);
            RlRadiosityPatch *patch = RlRadiosityElementPatch(e->mesh, q);
            EXPECT_NE(patch, nullptr);
            patches.insert(patch);
            sum += RlRadiosityElementArea(e->mesh, q);
        }
        EXPECT_NEAR(sum, area, 1e-9);
        double patchArea = 0;
        size_t n = 0;
        for (RlRadiosityPatch *p = e->patches; p; p = p->next, ++n)
            patchArea += p->area;
        EXPECT_EQ(n, patches.size());
        EXPECT_NEAR(patchArea, area, 1e-9);
    }

    static void SetMeshBits(LtNat32 bits)
    {
        RlRadiosityRefinement *g = State().global;
        g->bits = (g->bits & ~(0xFu << kRlRefMeshBitsShift)) | (bits << kRlRefMeshBitsShift);
    }
};

// With no mesh bit the outline is still triangulated and each triangle
// becomes a patch: a quadrilateral gives two.
TEST_F(RadiosityMeshing, NoMeshBitStillMakesPatches)
{
    SetMeshBits(0);
    RlRadiosityEntity *e = Rectangle(2, 1);
    ASSERT_EQ(RlRadiosityInitialMeshing(nullptr), 0u);
    EXPECT_EQ(Polygons(e->mesh).size(), 2u);
    EXPECT_EQ(e->elementCount, 2u);
    EXPECT_EQ(State().patches, 2u);
    EXPECT_EQ(State().meshingStage, 6u);
    EXPECT_EQ(State().solutionState, 2u);
    EXPECT_DOUBLE_EQ(State().initialMeshing, 100.0);
    EXPECT_TRUE(e->flags & kRlEntityKeep);
    EXPECT_TRUE(e->flags & kRlEntityVisibleVertex);
    ExpectMeshSound(e, 2.0);
}
} // namespace
