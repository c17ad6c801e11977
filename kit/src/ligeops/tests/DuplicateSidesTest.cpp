// Duplicated sides: a two-sided quadrilateral becomes a one-sided mesh of
// itself and a back-facing copy over copied vertices with turned normals,
// one-sided primitives are duplicated after a diagnostic, groups are left
// alone, the ring form picks the two-sided ones unless told all, and a
// copy that cannot be made leaves the primitive as it was.
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"
#include "ligeops.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD, kNormal = LI_PROP_VERT_NORMAL;

class DuplicateSides : public PrimitiveKitTest
{
protected:
    DuplicateSides()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}

    // The unit square in z = 0 with normals (0, 0, 1), two-sided or not.
    LtPrimitive Quad(bool twoSided)
    {
        const double world[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        const double normal[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
        const LtNat32 ids[] = {kWorld, kNormal};
        const double *data[] = {world, normal};
        LtPrimitive p = Keep(LiPrimitiveCreatePolygon(4, 2, ids, data));
        EXPECT_NE(p, nullptr);
        if (p) {
            EXPECT_EQ(LiPrimitiveSetSidedness(p, twoSided ? 1 : 0), 0u);
        }
        return p;
    }
    static std::vector<void *> Polygons(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    }
    static std::vector<void *> Vertices(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    }
    static std::array<double, 3> Get(LtPrimitive p, void *v, LtNat32 id)
    {
        const double *w = RlModelDoubles(p, v, id);
        return {w[0], w[1], w[2]};
    }
    static std::array<double, 4> Plane(LtPrimitive p, void *polygon)
    {
        double plane[4] = {};
        EXPECT_TRUE(RlPolygonPlaneRead(p, polygon, plane));
        return {plane[0], plane[1], plane[2], plane[3]};
    }
};

// The quad: kind 3, one-sided, its own polygon first, then the copy whose
// plane is negated and whose ring runs first corner, then the others
// backwards, over eight vertices; the copies' normals are turned, the old
// ones kept.
TEST_F(DuplicateSides, TwoSidedQuadGetsABackFacingCopy)
{
    LtPrimitive p = Quad(true);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveGetFlags(p) & 0xF, 1u);
    // Records move when the contents widen: the old vertices are known by
    // their positions.
    std::vector<std::array<double, 3>> oldPositions;
    for (void *v : Vertices(p))
        oldPositions.push_back(Get(p, v, kWorld));
    ASSERT_EQ(oldPositions.size(), 4u);
    const std::array<double, 4> plane = Plane(p, Polygons(p)[0]);
    ASSERT_EQ(LiPrimitiveDuplicateSides(p), 0u);
    EXPECT_TRUE(RecordedWith(1323).empty());
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0xF, 3u);
    EXPECT_EQ(LiPrimitiveGetSidedness(p), 0u);
    const std::vector<void *> polygons = Polygons(p);
    ASSERT_EQ(polygons.size(), 2u);
    const std::vector<void *> vertices = Vertices(p);
    ASSERT_EQ(vertices.size(), 8u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Get(p, vertices[i], kWorld), oldPositions[i]) << i;
    const std::vector<void *> front = PolygonCorners(p, polygons[0]), back = PolygonCorners(p, polygons[1]);
    ASSERT_EQ(front, std::vector<void *>(vertices.begin(), vertices.begin() + 4));
    // The copies follow in the reverse order of their making.
    EXPECT_EQ(back[0], vertices[7]);
    ASSERT_EQ(back.size(), 4u);
    const size_t order[] = {0, 3, 2, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NE(back[i], front[order[i]]);
        EXPECT_EQ(Get(p, back[i], kWorld), Get(p, front[order[i]], kWorld)) << i;
        EXPECT_EQ(Get(p, back[i], kNormal), (std::array<double, 3>{0, 0, -1})) << i;
        EXPECT_EQ(Get(p, front[i], kNormal), (std::array<double, 3>{0, 0, 1})) << i;
    }
    const std::array<double, 4> turned = Plane(p, polygons[1]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(turned[size_t(i)], -plane[size_t(i)] + 0.0) << i;
    EXPECT_EQ(Plane(p, polygons[0]), plane);
}

// A one-sided quad is duplicated after 1323; a second call doubles again
// with 1323 once more; a group is left alone with 0.
TEST_F(DuplicateSides, OneSidedTwiceAndGroup)
{
    LtPrimitive p = Quad(false);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveDuplicateSides(p), 0u);
    ASSERT_EQ(RecordedWith(1323).size(), 1u);
    EXPECT_EQ(RecordedWith(1323)[0].status, 0x20000000u);
    ASSERT_EQ(RecordedWith(1323)[0].arguments.size(), 1u);
    EXPECT_EQ(RecordedWith(1323)[0].arguments[0].value.ptr, p);
    EXPECT_EQ(Polygons(p).size(), 2u);
    ASSERT_EQ(LiPrimitiveDuplicateSides(p), 0u);
    EXPECT_EQ(RecordedWith(1323).size(), 2u);
    EXPECT_EQ(Polygons(p).size(), 4u);
    EXPECT_EQ(Vertices(p).size(), 16u);

    LtPrimitive member = Quad(true);
    LtReference *ring = LiPrimitiveListCreate(1, &member);
    LtPrimitive group = LiPrimitiveCreateGroup(ring);
    ASSERT_NE(group, nullptr);
    Keep(group);
    const LtNat32 flags = LiPrimitiveGetFlags(group);
    Recorded().clear();
    EXPECT_EQ(LiPrimitiveDuplicateSides(group), 0u);
    EXPECT_EQ(LiPrimitiveGetFlags(group), flags);
    EXPECT_EQ(Polygons(member).size(), 1u);
    EXPECT_EQ(LiPrimitiveDuplicateSides(nullptr), 0u);
}

// The ring form: with all 0 the one-sided member is skipped silently, with
// all 1 it is duplicated after 1323; the action runs over the current list.
TEST_F(DuplicateSides, RingFormAndAction)
{
    LtPrimitive two = Quad(true), one = Quad(false);
    LtPrimitive both[] = {two, one};
    LtReference *ring = LiPrimitiveListCreate(2, both);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(LiPrimitiveReferenceDuplicateSides(ring, 0), 0u);
    EXPECT_EQ(Polygons(two).size(), 2u);
    EXPECT_EQ(Polygons(one).size(), 1u);
    EXPECT_TRUE(RecordedWith(1323).empty());
    EXPECT_EQ(LiPrimitiveReferenceDuplicateSides(ring, 1), 0u);
    EXPECT_EQ(Polygons(two).size(), 4u);
    EXPECT_EQ(Polygons(one).size(), 2u);
    EXPECT_EQ(RecordedWith(1323).size(), 2u);
    EXPECT_EQ(LiPrimitiveReferenceDuplicateSides(nullptr, 1), 0u);
    LiPrimitiveReferenceDestroy(ring, 0);

    LtPrimitive listed = Quad(true);
    LtReference *list = LiPrimitiveListCreate(1, &listed);
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    EXPECT_EQ(LiExecute(0x160003), 0u);
    EXPECT_EQ(Polygons(listed).size(), 2u);
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(list, 0);
}

void *(*g_allocate)(RlFreeList *) = nullptr;
int g_allowed = 0;
void *FailAfter(RlFreeList *list)
{
    if (g_allowed-- <= 0)
        return nullptr;
    return g_allocate(list);
}

// Memory that runs out at each step in turn: the call reports 0x20000006
// and the quad is as it was (kind, sidedness, one polygon on its four
// vertices), or the call succeeds.
TEST_F(DuplicateSides, MemoryFailureLeavesThePrimitiveAsItWas)
{
    g_allocate = reinterpret_cast<void *(*)(RlFreeList *)>(LiCallBackGet(0x10004));
    ASSERT_NE(g_allocate, nullptr);
    bool failed = false, succeeded = false;
    for (int allowed = 0; allowed < 64 && !succeeded; ++allowed) {
        LtPrimitive p = Quad(true);
        ASSERT_NE(p, nullptr);
        const std::vector<void *> polygons = Polygons(p);
        const std::vector<void *> vertices = Vertices(p);
        const std::vector<void *> corners = PolygonCorners(p, polygons[0]);
        g_allowed = allowed;
        ASSERT_EQ(LiCallBackSet(0x10004, reinterpret_cast<LtFunc>(FailAfter)), 0u);
        const LtStatus status = LiPrimitiveDuplicateSides(p);
        ASSERT_EQ(LiCallBackSet(0x10004, reinterpret_cast<LtFunc>(g_allocate)), 0u);
        if (status == 0) {
            succeeded = true;
            EXPECT_EQ(Polygons(p).size(), 2u);
            continue;
        }
        failed = true;
        EXPECT_EQ(status, 0x20000006u) << allowed;
        EXPECT_EQ(LiPrimitiveGetFlags(p) & 0xF, 1u) << allowed;
        EXPECT_EQ(LiPrimitiveGetSidedness(p), 1u) << allowed;
        ASSERT_EQ(Polygons(p).size(), 1u) << allowed;
        EXPECT_EQ(Vertices(p).size(), 4u) << allowed;
        EXPECT_EQ(PolygonCorners(p, Polygons(p)[0]).size(), 4u) << allowed;
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(succeeded);
}

} // namespace
