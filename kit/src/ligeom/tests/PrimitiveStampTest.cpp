// The change stamp of a primitive: every call of the model that changes a
// primitive's records, flags, tag, contents or bounds gives it a new one,
// an edit of a vertex reference ring (which names no primitive) moves every
// primitive's on, and reads and the model's own bookkeeping leave it as it
// was. Stamps never repeat: a primitive made later, even in the record of
// one destroyed, has a later stamp.
#include "PrimitiveModelFixture.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

using PrimitiveStamp = PrimitiveModelTest;

struct Scene
{
    LtPrimitive p = nullptr;
    std::vector<void *> vertices;
    std::vector<void *> polygons;
};

void *PlaneOf(LtPrimitive p, void *polygon)
{
    LtData value{};
    return LiPolygonGetProperty(p, polygon, LI_PROP_POLY_PLANE, &value) == 0 ? value.value.ptr : nullptr;
}

TEST_F(PrimitiveStamp, EveryChangeGivesANewStampAndNothingElseDoes)
{
    struct Case
    {
        const char *name;
        bool changes;
        std::function<void(Scene &)> run;
    };
    const double moved[3] = {0.5, 0.25, 2};
    const Case cases[] = {
        {"a vertex's position set", true,
         [&](Scene &s) {
             const LtData value = RlDataPointer(const_cast<double *>(moved));
             ASSERT_EQ(LiVertexSetProperty(s.p, s.vertices[1], LI_PROP_VERT_WORLD, &value), 0u);
         }},
        {"a vertex's normal reset", true,
         [&](Scene &s) { ASSERT_EQ(LiVertexResetProperty(s.p, s.vertices[1], LI_PROP_VERT_NORMAL), 0u); }},
        {"every vertex normal generated", true,
         [&](Scene &s) { LiVertexResetProperty(s.p, nullptr, LI_PROP_VERT_NORMAL); }},
        {"a vertex made", true, [&](Scene &s) { ASSERT_NE(LiVertexCreate(s.p), nullptr); }},
        {"a vertex destroyed", true,
         [&](Scene &s) {
             void *v = LiVertexCreate(s.p);
             ASSERT_NE(v, nullptr);
             // The stamp after the make is the one the destroy must move.
             const uint64_t made = RlPrimitiveGetStamp(s.p);
             ASSERT_EQ(LiVertexDestroy(s.p, v), 0u);
             EXPECT_NE(RlPrimitiveGetStamp(s.p), made);
         }},
        {"a vertex assigned another's values", true,
         [&](Scene &s) { ASSERT_EQ(LiVertexAssign(s.p, s.vertices[0], s.vertices[3]), 0u); }},
        {"a polygon's plane set", true,
         [&](Scene &s) {
             const double plane[4] = {0, 0, -1, 0};
             const LtData value = RlDataPointer(const_cast<double *>(plane));
             ASSERT_EQ(LiPolygonSetProperty(s.p, s.polygons[0], LI_PROP_POLY_PLANE, &value), 0u);
         }},
        {"a polygon's plane reset", true,
         [&](Scene &s) { ASSERT_EQ(LiPolygonResetProperty(s.p, s.polygons[0], LI_PROP_POLY_PLANE), 0u); }},
        {"a polygon made", true, [&](Scene &s) { ASSERT_NE(LiPolygonCreate(s.p), nullptr); }},
        {"a polygon destroyed", true, [&](Scene &s) { ASSERT_EQ(LiPolygonDestroy(s.p, s.polygons[1]), 0u); }},
        {"a corner taken out of a polygon's ring", true,
         [&](Scene &s) {
             LtData ring{};
             ASSERT_EQ(LiPolygonGetProperty(s.p, s.polygons[0], LI_PROP_POLY_VREFS, &ring), 0u);
             auto *entry = static_cast<LtReference *>(RlGeomKeyObjectAt(ring.value.ptr, kRlKeyReferenceRing));
             ASSERT_NE(entry, nullptr);
             LtReference *node = nullptr;
             LiVertexReferenceRemove(entry, &node);
             ASSERT_NE(node, nullptr);
             LiVertexReferenceAppend(entry, node);
         }},
        {"the edges built", true,
         [&](Scene &s) { ASSERT_EQ(LiPrimitiveResetProperty(s.p, LI_PROP_PRIM_EDGES), 0u); }},
        {"the polygons turned round", true, [&](Scene &s) { ASSERT_EQ(RlPolygonalReverse(s.p), 0u); }},
        {"the flags set", true, [&](Scene &s) { ASSERT_EQ(LiPrimitiveSetFlags(s.p, 3 | 0x40), 0u); }},
        {"two-sided", true, [&](Scene &s) { ASSERT_EQ(LiPrimitiveSetSidedness(s.p, 1), 0u); }},
        {"casting no shadow", true, [&](Scene &s) { ASSERT_EQ(LiPrimitiveSetShadowCast(s.p, 0), 0u); }},
        {"the tag set", true, [&](Scene &s) { ASSERT_EQ(LiPrimitiveSetTag(s.p, 77), 0u); }},
        {"a material set", true,
         [&](Scene &s) {
             // The shading module declares the property; this test has none.
             ASSERT_EQ(LiPrimitiveDeclareProperty("lishader:material:271", LtTypeGenericPtr, 1), 271u);
             static int material;
             LtData value{};
             value.type = LtTypeGenericPtr;
             value.value.ptr = &material;
             ASSERT_EQ(LiPrimitiveSetProperty(s.p, LI_PROP_PRIM_MATERIAL, &value), 0u);
         }},
        {"the bounds set", true,
         [&](Scene &s) {
             const double box[6] = {-1, 2, -1, 2, -1, 2};
             ASSERT_EQ(LiPrimitiveSetBounds(s.p, box), 0u);
         }},
        {"the contents widened", true,
         [&](Scene &s) {
             const LtNat32 id = LI_PROP_VERT_TEXCOORDS;
             ASSERT_EQ(LiPrimitiveSetContents(s.p, LiContentsUnion(LiPrimitiveGetContents(s.p), 1, &id)), 0u);
         }},
        {"properties read", false,
         [&](Scene &s) {
             LtData value{};
             EXPECT_EQ(LiVertexGetProperty(s.p, s.vertices[0], LI_PROP_VERT_WORLD, &value), 0u);
             EXPECT_NE(PlaneOf(s.p, s.polygons[0]), nullptr);
             double box[6];
             EXPECT_EQ(LiPrimitiveGetBounds(s.p, box), 0u);
             EXPECT_EQ(LiPrimitiveGetFlags(s.p) & 0xF, 3u);
         }},
        {"the model's own marks", false,
         [&](Scene &s) {
             // The first marks widen the contents, which moves the records
             // (a change); later ones are bookkeeping.
             ASSERT_EQ(RlPrimitiveSetMarks(s.p, 0x10), 0u);
             const uint64_t widened = RlPrimitiveGetStamp(s.p);
             ASSERT_EQ(RlPrimitiveSetMarks(s.p, 0x20), 0u);
             EXPECT_EQ(RlPrimitiveGetStamp(s.p), widened);
         }},
        {"a base expansion of the mesh", false,
         [&](Scene &s) {
             LtReference *ring = LiPrimitiveExpandBase(s.p, LiPrimitiveGetContents(s.p), 118);
             ASSERT_NE(ring, nullptr);
             LiPrimitiveReferenceDestroy(ring, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.p = MakeMesh(LiPrimTypeGetDefaultContents(3), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                       {{0, 1, 2}, {1, 3, 2}}, &s.vertices);
        ASSERT_NE(s.p, nullptr);
        s.polygons = PolygonsOf(s.p);
        ASSERT_EQ(s.polygons.size(), 2u);
        LtPrimitive other =
            MakeMesh(LiPrimTypeGetDefaultContents(3), {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {{0, 1, 2}});
        ASSERT_NE(other, nullptr);
        const uint64_t before = RlPrimitiveGetStamp(s.p), otherBefore = RlPrimitiveGetStamp(other);
        ASSERT_NE(before, 0u);
        ASSERT_NO_FATAL_FAILURE(c.run(s));
        const uint64_t after = RlPrimitiveGetStamp(s.p);
        if (c.name != std::string("the model's own marks")) {
            EXPECT_EQ(after != before, c.changes);
        }
        if (c.changes) {
            EXPECT_GT(after, before);
        }
        // Only a ring edit, which names no primitive, moves another's.
        EXPECT_EQ(RlPrimitiveGetStamp(other) != otherBefore, c.name == cases[10].name);
    }
}

// A primitive made after another has a later stamp than any the other had;
// one made in a destroyed primitive's record does not take its stamp.
TEST_F(PrimitiveStamp, StampsNeverRepeat)
{
    std::set<uint64_t> seen;
    for (int round = 0; round < 4; ++round) {
        LtPrimitive p = Make(LiPrimTypeGetDefaultContents(3), 3);
        ASSERT_NE(p, nullptr);
        AddVertices(p, {{0, 0, 0}});
        const uint64_t stamp = RlPrimitiveGetStamp(p);
        EXPECT_TRUE(seen.insert(stamp).second) << stamp;
        EXPECT_EQ(stamp, *seen.rbegin());
        Forget(p);
        ASSERT_EQ(LiPrimitiveDestroy(p), 0u);
    }
    EXPECT_EQ(RlPrimitiveGetStamp(nullptr), 0u);
}

} // namespace
