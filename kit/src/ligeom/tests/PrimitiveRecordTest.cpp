// Entity records of a primitive: a small primitive of the test's own (its
// contents and vertex records) stands in for the primitive model, so the
// hooks that find their offsets through the primitive run: vertex init
// values, the covert's key of its own vertex, setting a property the
// contents lack (every vertex moves, and only the record handed back is
// used after, which AddressSanitizer checks), the parametric derivatives
// and interpolation between two vertex layouts.
#include "GeometryTestFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

struct _LtPrimitive
{
    LtContents contents;
    std::vector<void *> vertices;
};

LtContents LiPrimitiveGetContents(LtPrimitive primitive)
{
    return primitive ? primitive->contents : nullptr;
}

// The contents change of the primitive model, for vertices: each vertex gets
// a record of the new layout with the values of the properties both hold,
// and its old record is freed.
LtStatus RlPrimitiveContentsChange(LtPrimitive p, void *entity, LtContents contents, void **moved)
{
    *moved = nullptr;
    LtContents old = p->contents;
    RlLayout *from = RlContentsLayout(old, 3), *to = RlContentsLayout(contents, 3);
    std::vector<void *> made;
    for (void *v : p->vertices) {
        void *record = nullptr;
        p->contents = contents;
        RlEntityRecordCreate(p, 3, to, &record);
        RlEntityCopyProperties(3, p, p, from, v, to, record);
        p->contents = old;
        RlEntityRecordDestroy(p, 3, from, v);
        if (v == entity)
            *moved = record;
        made.push_back(record);
    }
    p->vertices = made;
    p->contents = contents;
    return 0;
}

namespace
{

using PrimitiveRecords = GeometryTest;

double *Doubles(LtPrimitive p, void *record, LtNat32 id)
{
    const int32_t at = LiContentsFindOffset(p->contents, id);
    return at < 0 ? nullptr : reinterpret_cast<double *>(static_cast<unsigned char *>(record) + at);
}

void AddVertices(LtPrimitive p, int count)
{
    for (int i = 0; i < count; ++i) {
        void *v = nullptr;
        ASSERT_EQ(RlEntityRecordCreate(p, 3, RlContentsLayout(p->contents, 3), &v), 0u);
        const double world[3] = {double(i), 2.0 * i, -1};
        std::memcpy(Doubles(p, v, LI_PROP_VERT_WORLD), world, sizeof world);
        p->vertices.push_back(v);
    }
}

void DestroyVertices(LtPrimitive p)
{
    for (void *v : p->vertices)
        EXPECT_EQ(RlEntityRecordDestroy(p, 3, RlContentsLayout(p->contents, 3), v), 0u);
    p->vertices.clear();
}

TEST_F(PrimitiveRecords, VertexHooksInitialiseThroughThePrimitive)
{
    const LtNat32 ids[] = {LI_PROP_VERT_SCREEN, LI_PROP_VERT_NORMAL, LI_PROP_VERT_COLOUR,
                           LI_PROP_VERT_COVERT};
    _LtPrimitive p{LiContentsMatch(4, ids), {}};
    AddVertices(&p, 3);
    for (void *v : p.vertices) {
        EXPECT_EQ(
            std::vector<double>(Doubles(&p, v, LI_PROP_VERT_NORMAL), Doubles(&p, v, LI_PROP_VERT_NORMAL) + 3),
            (std::vector<double>{0, 0, 1}));
        EXPECT_EQ(Doubles(&p, v, LI_PROP_VERT_SCREEN)[3], 0.0);
        LtNat32 key = 0;
        std::memcpy(&key,
                    static_cast<unsigned char *>(v) + LiContentsFindOffset(p.contents, LI_PROP_VERT_COVERT),
                    sizeof key);
        EXPECT_EQ(RlGeomKeyFind(key, kRlKeyVertex), v) << "the covert names its own vertex";
    }
    LtNat32 first = 0;
    std::memcpy(&first,
                static_cast<unsigned char *>(p.vertices[0]) +
                    LiContentsFindOffset(p.contents, LI_PROP_VERT_COVERT),
                sizeof first);
    DestroyVertices(&p);
    EXPECT_EQ(RlGeomKeyFind(first, kRlKeyVertex), nullptr) << "destroying the vertex drops its key";
}

TEST_F(PrimitiveRecords, SettingAMissingPropertyMovesEveryVertex)
{
    _LtPrimitive p{LiContentsGetDefault(), {}};
    AddVertices(&p, 4);
    const std::vector<void *> before = p.vertices;
    void *held = p.vertices[2];
    const double colour[3] = {0.25, 0.5, 1};
    LtData value = RlDataPointer(colour);
    ASSERT_EQ(RlEntitySetProperty(RlContentsLayout(p.contents, 3), &p, &held, LI_PROP_VERT_COLOUR, &value),
              0u);
    const LtNat32 id = LI_PROP_VERT_COLOUR;
    EXPECT_EQ(p.contents, LiContentsMatch(1, &id));
    EXPECT_EQ(held, p.vertices[2]) << "the handle given back is the vertex's new record";
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NE(p.vertices[i], before[i]) << i;
    // Only the new records are read from here on.
    EXPECT_EQ(std::vector<double>(Doubles(&p, held, id), Doubles(&p, held, id) + 3),
              (std::vector<double>{0.25, 0.5, 1}));
    for (size_t i = 0; i < p.vertices.size(); ++i) {
        EXPECT_EQ(Doubles(&p, p.vertices[i], LI_PROP_VERT_WORLD)[1], 2.0 * double(i));
        if (i != 2) {
            EXPECT_EQ(Doubles(&p, p.vertices[i], id)[2], 0.0) << "the others start from the init value";
        }
    }
    // A property the layout stores is written in place.
    void *same = held;
    const double again[3] = {1, 1, 1};
    value = RlDataPointer(again);
    ASSERT_EQ(RlEntitySetProperty(RlContentsLayout(p.contents, 3), &p, &same, id, &value), 0u);
    EXPECT_EQ(same, held);
    EXPECT_EQ(Doubles(&p, held, id)[0], 1.0);
    DestroyVertices(&p);
}

TEST_F(PrimitiveRecords, ParametricDerivativesAreRebuiltFromTheWeightedChanges)
{
    const LtNat32 ids[] = {LI_PROP_VERT_PARAMETRICDERIVS, LI_PROP_VERT_PARAMETRICCHANGE};
    _LtPrimitive p{LiContentsMatch(2, ids), {}};
    AddVertices(&p, 3);
    const double derivs[2][6] = {{1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 1}};
    const double change[2][2] = {{2, 1e-12}, {4, 1e-12}};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(Doubles(&p, p.vertices[i], LI_PROP_VERT_PARAMETRICDERIVS), derivs[i], sizeof derivs[i]);
        std::memcpy(Doubles(&p, p.vertices[i], LI_PROP_VERT_PARAMETRICCHANGE), change[i], sizeof change[i]);
    }
    void *sources[] = {p.vertices[0], p.vertices[1]};
    const double weights[] = {0.5, 0.5};
    ASSERT_EQ(LiContentsGetVertexInterpolateFunc(p.contents), LiVertexInterpolate);
    ASSERT_EQ(LiVertexInterpolate(&p, nullptr, 2, sources, weights, p.vertices[2]), 0u);
    const double *d = Doubles(&p, p.vertices[2], LI_PROP_VERT_PARAMETRICDERIVS);
    const double *c = Doubles(&p, p.vertices[2], LI_PROP_VERT_PARAMETRICCHANGE);
    // u: 0.5 * 2 * (1, 0, 0) + 0.5 * 4 * (0, 1, 0) = (1, 2, 0), length sqrt 5.
    EXPECT_NEAR(c[0], std::sqrt(5.0), 1e-15);
    EXPECT_NEAR(d[0], 1 / std::sqrt(5.0), 1e-15);
    EXPECT_NEAR(d[1], 2 / std::sqrt(5.0), 1e-15);
    // v: a sum shorter than 1e-10 keeps its length and is not normalised.
    EXPECT_NEAR(c[1], std::sqrt(0.25e-24 + 0.25e-24), 1e-27);
    EXPECT_NEAR(d[4], 0.5e-12, 1e-27);
    EXPECT_NEAR(d[5], 0.5e-12, 1e-27);
    EXPECT_EQ(Doubles(&p, p.vertices[2], LI_PROP_VERT_WORLD)[0], 0.5) << "the world is still linear";
    DestroyVertices(&p);
}

TEST_F(PrimitiveRecords, SourcesOfAnotherLayoutGiveOnlyWhatBothStore)
{
    // A double at index 0 moves the sources' world to offset 8.
    const LtNat32 first = LiVertexDeclareProperty("app:first:1024", LtTypeFloat, 1);
    ASSERT_EQ(first, 1024u);
    const LtNat32 normal = LI_PROP_VERT_NORMAL, theirs[] = {LI_PROP_VERT_COLOUR, first};
    _LtPrimitive p{LiContentsMatch(1, &normal), {}};
    _LtPrimitive q{LiContentsMatch(2, theirs), {}};
    ASSERT_EQ(LiContentsFindOffset(q.contents, LI_PROP_VERT_WORLD), 8);
    AddVertices(&p, 1);
    AddVertices(&q, 2);
    void *sources[] = {q.vertices[0], q.vertices[1]};
    const double weights[] = {0.25, 0.75};
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(LiVertexInterpolate(&p, q.contents, 2, sources, weights, p.vertices[0]), 0u);
        const double *world = Doubles(&p, p.vertices[0], LI_PROP_VERT_WORLD);
        EXPECT_EQ(std::vector<double>(world, world + 3), (std::vector<double>{0.75, 1.5, -1}));
        EXPECT_EQ(Doubles(&p, p.vertices[0], normal)[2], 1.0) << "the sources have no normal";
    }
    DestroyVertices(&p);
    DestroyVertices(&q);
}

} // namespace
