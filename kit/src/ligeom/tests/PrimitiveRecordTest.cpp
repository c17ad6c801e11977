// Entity records of a primitive: the hooks that find their offsets through
// the primitive run on the primitive model's records: vertex init values,
// the covert's key of its own vertex, setting a property the contents lack
// (every vertex moves, and only the record handed back is used after, which
// AddressSanitizer checks), the parametric derivatives and interpolation
// between two vertex layouts.
#include "PrimitiveModelFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using PrimitiveRecords = PrimitiveModelTest;

// Finds a property's values in a record through the primitive's current contents. The offset is
// looked up on each call, so a pointer from here must not outlive a change of contents. Null when
// the contents do not store the property.
double *Doubles(LtPrimitive p, void *record, LtNat32 id)
{
    const int32_t at = LiContentsFindOffset(p->contents, id);
    return at < 0 ? nullptr : reinterpret_cast<double *>(static_cast<unsigned char *>(record) + at);
}

// Vertices at (i, 2i, -1), not linked into the primitive's ring.
std::vector<void *> NewVertices(LtPrimitive p, int count)
{
    // Positions are linear in i, so an interpolated world can be worked out by hand from the
    // weights. As the ring does not hold these vertices, each test hands them to DestroyVertices
    // itself.
    std::vector<void *> made;
    for (int i = 0; i < count; ++i) {
        void *v = LiVertexCreate(p);
        EXPECT_NE(v, nullptr);
        const double world[3] = {double(i), 2.0 * i, -1};
        std::memcpy(Doubles(p, v, LI_PROP_VERT_WORLD), world, sizeof world);
        made.push_back(v);
    }
    return made;
}

// Needs the primitive still alive, so it runs in the test body, before the fixture's TearDown
// destroys the primitive. The list is emptied so that no destroyed record stays reachable through
// it.
void DestroyVertices(LtPrimitive p, std::vector<void *> &vertices)
{
    for (void *v : vertices)
        EXPECT_EQ(LiVertexDestroy(p, v), 0u);
    vertices.clear();
}

TEST_F(PrimitiveRecords, VertexHooksInitialiseThroughThePrimitive)
{
    const LtNat32 ids[] = {LI_PROP_VERT_SCREEN, LI_PROP_VERT_NORMAL, LI_PROP_VERT_COLOUR,
                           LI_PROP_VERT_COVERT};
    LtPrimitive p = Make(LiContentsMatch(4, ids), 0);
    ASSERT_NE(p, nullptr);
    std::vector<void *> vertices = NewVertices(p, 3);
    for (void *v : vertices) {
        EXPECT_EQ(
            std::vector<double>(Doubles(p, v, LI_PROP_VERT_NORMAL), Doubles(p, v, LI_PROP_VERT_NORMAL) + 3),
            (std::vector<double>{0, 0, 1}));
        EXPECT_EQ(Doubles(p, v, LI_PROP_VERT_SCREEN)[3], 0.0);
        // The record holds the covert as a 32-bit key, not as a pointer, so its bytes are copied
        // out and the key is looked up to get the vertex back.
        LtNat32 key = 0;
        std::memcpy(&key,
                    static_cast<unsigned char *>(v) + LiContentsFindOffset(p->contents, LI_PROP_VERT_COVERT),
                    sizeof key);
        EXPECT_EQ(RlGeomKeyFind(key, kRlKeyVertex), v) << "the covert names its own vertex";
    }
    // The key has to be copied out while the vertex exists; once it is destroyed its record may
    // not be read.
    LtNat32 first = 0;
    std::memcpy(&first,
                static_cast<unsigned char *>(vertices[0]) +
                    LiContentsFindOffset(p->contents, LI_PROP_VERT_COVERT),
                sizeof first);
    DestroyVertices(p, vertices);
    EXPECT_EQ(RlGeomKeyFind(first, kRlKeyVertex), nullptr) << "destroying the vertex drops its key";
}

TEST_F(PrimitiveRecords, SettingAMissingPropertyMovesEveryVertex)
{
    const LtNat32 ring = LI_PROP_PRIM_VERTS;
    LtPrimitive p = Make(LiContentsMatch(1, &ring), 0);
    ASSERT_NE(p, nullptr);
    AddVertices(p, {{0, 0, -1}, {1, 2, -1}, {2, 4, -1}, {3, 6, -1}});
    const std::vector<void *> before = Ring(p);
    ASSERT_EQ(before.size(), 4u);
    // The handle is passed by address: the call replaces it with the address of the same vertex's
    // moved record.
    void *held = before[2];
    const double colour[3] = {0.25, 0.5, 1};
    LtData value = RlDataPointer(colour);
    ASSERT_EQ(RlEntitySetProperty(RlContentsLayout(p->contents, 3), p, &held, LI_PROP_VERT_COLOUR, &value),
              0u);
    const LtNat32 id = LI_PROP_VERT_COLOUR, both[] = {ring, id};
    EXPECT_EQ(p->contents, LiContentsMatch(2, both));
    // The ring is walked again because the addresses in before are stale from here on; they are
    // only compared, never followed.
    const std::vector<void *> after = Ring(p);
    ASSERT_EQ(after.size(), 4u) << "the ring's links follow the moved records";
    EXPECT_EQ(held, after[2]) << "the handle given back is the vertex's new record";
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NE(after[i], before[i]) << i;
    // Only the new records are read from here on.
    EXPECT_EQ(std::vector<double>(Doubles(p, held, id), Doubles(p, held, id) + 3),
              (std::vector<double>{0.25, 0.5, 1}));
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(Doubles(p, after[i], LI_PROP_VERT_WORLD)[1], 2.0 * double(i));
        if (i != 2) {
            EXPECT_EQ(Doubles(p, after[i], id)[2], 0.0) << "the others start from the init value";
        }
    }
    // A property the layout stores is written in place.
    void *same = held;
    const double again[3] = {1, 1, 1};
    value = RlDataPointer(again);
    // The layout is fetched again, since the first call gave the primitive other contents. The
    // property is now stored, so no record moves and the handle stays the same.
    ASSERT_EQ(RlEntitySetProperty(RlContentsLayout(p->contents, 3), p, &same, id, &value), 0u);
    EXPECT_EQ(same, held);
    EXPECT_EQ(Doubles(p, held, id)[0], 1.0);
}

TEST_F(PrimitiveRecords, ParametricDerivativesAreRebuiltFromTheWeightedChanges)
{
    const LtNat32 ids[] = {LI_PROP_VERT_PARAMETRICDERIVS, LI_PROP_VERT_PARAMETRICCHANGE};
    LtPrimitive p = Make(LiContentsMatch(2, ids), 0);
    ASSERT_NE(p, nullptr);
    std::vector<void *> vertices = NewVertices(p, 3);
    // Each row holds the u derivative in its first three values and the v derivative in its last
    // three; each change row holds the u length, then the v length.
    const double derivs[2][6] = {{1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 1}};
    const double change[2][2] = {{2, 1e-12}, {4, 1e-12}};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(Doubles(p, vertices[i], LI_PROP_VERT_PARAMETRICDERIVS), derivs[i], sizeof derivs[i]);
        std::memcpy(Doubles(p, vertices[i], LI_PROP_VERT_PARAMETRICCHANGE), change[i], sizeof change[i]);
    }
    // The third vertex is the destination. It starts at world (2, 4, -1), so the 0.5 expected
    // below cannot be a leftover.
    void *sources[] = {vertices[0], vertices[1]};
    const double weights[] = {0.5, 0.5};
    ASSERT_EQ(LiContentsGetVertexInterpolateFunc(p->contents), LiVertexInterpolate);
    ASSERT_EQ(LiVertexInterpolate(p, nullptr, 2, sources, weights, vertices[2]), 0u);
    const double *d = Doubles(p, vertices[2], LI_PROP_VERT_PARAMETRICDERIVS);
    const double *c = Doubles(p, vertices[2], LI_PROP_VERT_PARAMETRICCHANGE);
    // u: 0.5 * 2 * (1, 0, 0) + 0.5 * 4 * (0, 1, 0) = (1, 2, 0), length sqrt 5.
    EXPECT_NEAR(c[0], std::sqrt(5.0), 1e-15);
    EXPECT_NEAR(d[0], 1 / std::sqrt(5.0), 1e-15);
    EXPECT_NEAR(d[1], 2 / std::sqrt(5.0), 1e-15);
    // v: a sum shorter than 1e-10 keeps its length and is not normalised.
    EXPECT_NEAR(c[1], std::sqrt(0.25e-24 + 0.25e-24), 1e-27);
    // v: 0.5 * 1e-12 * (0, 1, 0) + 0.5 * 1e-12 * (0, 0, 1) = (0, 0.5e-12, 0.5e-12), stored as it
    // is in d[3] to d[5].
    EXPECT_NEAR(d[4], 0.5e-12, 1e-27);
    EXPECT_NEAR(d[5], 0.5e-12, 1e-27);
    EXPECT_EQ(Doubles(p, vertices[2], LI_PROP_VERT_WORLD)[0], 0.5) << "the world is still linear";
    DestroyVertices(p, vertices);
}

TEST_F(PrimitiveRecords, SourcesOfAnotherLayoutGiveOnlyWhatBothStore)
{
    // A double at index 0 moves the sources' world to offset 8.
    const LtNat32 first = LiVertexDeclareProperty("app:first:1024", LtTypeFloat, 1);
    ASSERT_EQ(first, 1024u);
    const LtNat32 normal = LI_PROP_VERT_NORMAL, theirs[] = {LI_PROP_VERT_COLOUR, first};
    LtPrimitive p = Make(LiContentsMatch(1, &normal), 0);
    LtPrimitive q = Make(LiContentsMatch(2, theirs), 0);
    ASSERT_TRUE(p && q);
    ASSERT_EQ(LiContentsFindOffset(q->contents, LI_PROP_VERT_WORLD), 8);
    std::vector<void *> mine = NewVertices(p, 1), theirsMade = NewVertices(q, 2);
    void *sources[] = {theirsMade[0], theirsMade[1]};
    const double weights[] = {0.25, 0.75};
    // The second round writes over the first one's result, so equal numbers show that the
    // destination's old values do not enter the sum.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(LiVertexInterpolate(p, q->contents, 2, sources, weights, mine[0]), 0u);
        const double *world = Doubles(p, mine[0], LI_PROP_VERT_WORLD);
        // 0.25 * (0, 0, -1) + 0.75 * (1, 2, -1) = (0.75, 1.5, -1). Reading the sources at the
        // destination's offsets would give other numbers.
        EXPECT_EQ(std::vector<double>(world, world + 3), (std::vector<double>{0.75, 1.5, -1}));
        // The normal keeps its init value (0, 0, 1) from the vertex's creation.
        EXPECT_EQ(Doubles(p, mine[0], normal)[2], 1.0) << "the sources have no normal";
    }
    // Each list goes back with the primitive that made it, as the two have different record
    // layouts.
    DestroyVertices(p, mine);
    DestroyVertices(q, theirsMade);
}

} // namespace
