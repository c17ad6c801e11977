// The pixel footprint's area polygon over real polygon primitives, seen
// through the identity view (screen (x, y) looks along +z): a ring of four
// shade contexts on the corners A, B, 2C - A, 2C - B, whose normals are
// interpolated from the hit polygon's vertex normals; the vertex buffers
// reused for the same primitive and made again for a larger one; two
// corners only while the environment look-up asks so; a thread copy's ring
// of its own; and the calls that answer no polygon.
#include "FakeViewProjection.h"
#include "ShadingFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "si_aaobj.h"
#include "si_aaply.h"
#include "si_aaspp.h"
#include "si_aautl.h"
#include "si_contx.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using V3 = std::array<double, 3>;
constexpr double kExact = 1e-12;
constexpr LtStatus kBadValue = 0x2000000A;

class PixelAreaPolygonTest : public ShadingTest
{
protected:
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ShadingTest::InstallMore();
    }
    void SetUp() override
    {
        ShadingTest::SetUp();
        FakeViewProjectionReset();
        state = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(state, nullptr);
        std::memcpy(keptNormal, state->shadingNormal, sizeof keptNormal);
        keptHalf[0] = state->sampleHalfX, keptHalf[1] = state->sampleHalfY;
    }
    void TearDown() override
    {
        for (LiAAContext *c : made)
            LiAAContextDestroy(c);
        globals->prim = globals->poly = nullptr;
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        std::memcpy(state->shadingNormal, keptNormal, sizeof keptNormal);
        state->sampleHalfX = keptHalf[0], state->sampleHalfY = keptHalf[1];
        ShadingTest::TearDown();
    }
    LiAAContext *Make(LtInt32 kind)
    {
        LiAAContext *c = LiAAContextCreate();
        made.push_back(c);
        EXPECT_EQ(LiAAContextPPConfigure(c, 2, kind), 0u);
        return c;
    }
    // A polygon primitive with one polygon over the corners (with the
    // vertex normals when given, and the extra vertex properties), made
    // current in the globals.
    void *Polygon(const std::vector<V3> &corners, const std::vector<V3> &normals,
                  std::vector<LtNat32> extra = {})
    {
        std::vector<LtNat32> ids = extra;
        if (!normals.empty())
            ids.push_back(LI_PROP_VERT_NORMAL);
        LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON),
                                              static_cast<LtNat32>(ids.size()), ids.data());
        LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYGON) : nullptr;
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        primitives.push_back(p);
        LtReference *ring = nullptr;
        for (size_t i = 0; i < corners.size(); ++i) {
            void *v = LiVertexCreate(p);
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
            LtData position = RlDataPointer(corners[i].data());
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &position), 0u);
            if (!normals.empty()) {
                LtData n = RlDataPointer(normals[i].data());
                EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_NORMAL, &n), 0u);
            }
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
        }
        void *polygon = LiPolygonCreate(p);
        EXPECT_NE(polygon, nullptr);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
        globals->prim = p;
        globals->poly = polygon;
        return polygon;
    }
    // The sample at screen (x, y) on the plane z = 5 facing the eye.
    void At(double x, double y, double h)
    {
        const double N[3] = {0, 0, -1};
        globals->Pw = globals->storagePw;
        globals->N = globals->storageN;
        globals->Pw[0] = x, globals->Pw[1] = y, globals->Pw[2] = 5;
        for (int i = 0; i < 3; ++i)
            globals->N[i] = globals->Ng[i] = N[i];
        globals->xi = x, globals->yi = y;
        globals->transform = nullptr;
        globals->reverse = 0;
        state->sampleHalfX = state->sampleHalfY = h;
        std::memcpy(state->shadingNormal, N, sizeof N);
    }
    // The ring's four members' world positions and normals.
    static void Read(LtShadeContextReference *ring, double pw[4][3], double n[4][3])
    {
        LtShadeContextReference *r = ring;
        for (int k = 0; k < 4; ++k, r = r->next) {
            ASSERT_NE(r, nullptr);
            ASSERT_EQ(LiShadeContextGetPw(r->context, pw[k]), 0u);
            ASSERT_EQ(LiShadeContextGetN(r->context, n[k]), 0u);
        }
        EXPECT_EQ(r, ring) << "a ring of four";
    }
    RlAAState *state = nullptr;
    std::vector<LiAAContext *> made;
    std::vector<LtPrimitive> primitives;
    double keptNormal[3] = {}, keptHalf[2] = {};
};

const std::vector<V3> kSquare = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};

// Vertex normals (-a, 0, -1) on the square's left edge and (a, 0, -1) on
// its right interpolate to (a (2x - 1), 0, -1) across it. At (0.5, 0.5)
// with half size h: A and B at x = 0.5 + h get (2ah, 0, -1) / L with
// L = sqrt(1 + 4a^2h^2), C the face normal, and the mirrored corners
// 2 n(C) - n(A), not normalised again.
TEST_F(PixelAreaPolygonTest, CornersCarryNormalsInterpolatedOverThePolygon)
{
    const double a = 1, h = 0.1;
    struct Case
    {
        const char *what;
        std::vector<V3> normals;
        V3 nA, nMirror;
    };
    const double L = std::sqrt(1 + 4 * a * a * h * h);
    const Case cases[] = {
        {"flat face", {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, {0, 0, -1}, {0, 0, -1}},
        {"normals turning across x",
         {{-a, 0, -1}, {a, 0, -1}, {a, 0, -1}, {-a, 0, -1}},
         {2 * a * h / L, 0, -1 / L},
         {-2 * a * h / L, 0, -2 + 1 / L}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LiAAContext *aa = Make(1);
        ASSERT_NE(Polygon(kSquare, c.normals), nullptr);
        At(0.5, 0.5, h);
        LtShadeContextReference *ring = LiAAContextGetPPAreaPoly(aa, 3);
        ASSERT_NE(ring, nullptr);
        double pw[4][3], n[4][3];
        Read(ring, pw, n);
        const double corners[4][2] = {
            {0.5 + h, 0.5 + h}, {0.5 + h, 0.5 - h}, {0.5 - h, 0.5 - h}, {0.5 - h, 0.5 + h}};
        const V3 want[4] = {c.nA, c.nA, c.nMirror, c.nMirror};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(pw[k][0], corners[k][0], kExact) << k;
            EXPECT_NEAR(pw[k][1], corners[k][1], kExact) << k;
            EXPECT_NEAR(pw[k][2], 5, kExact) << k;
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(n[k][i], want[k][i], kExact) << k << " " << i;
        }
        // The corner lists answer the same normals.
        LtInt32 count = 0;
        double *points = nullptr, *normals = nullptr;
        ASSERT_EQ(LiAAContextGetSPPCoordsPwN(aa, &count, &points, &normals), 0u);
        ASSERT_EQ(count, 4);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(points[3 * k + i], pw[k][i], kExact) << k << " " << i;
                EXPECT_NEAR(normals[3 * k + i], want[k][i], kExact) << k << " " << i;
            }
    }
}

// The buffers stay with the primitive from call to call (only the shade
// contexts' cached point data is marked stale); a primitive of larger
// vertex records gets new ones; two corners only rewrites the first two.
TEST_F(PixelAreaPolygonTest, BuffersAreReusedAndTwoCornersRewriteTwo)
{
    LiAAContext *aa = Make(1);
    RlAAFootprint *f = RlAAFootprintOf(aa);
    ASSERT_NE(f, nullptr);
    const std::vector<V3> flat(4, V3{0, 0, -1});
    ASSERT_NE(Polygon(kSquare, flat), nullptr);
    At(0.5, 0.5, 0.1);
    LtShadeContextReference *ring = LiAAContextGetPPAreaPoly(aa, 3);
    ASSERT_NE(ring, nullptr);
    void *buffers[4];
    std::memcpy(buffers, f->polygonRing.vertexBuffers, sizeof buffers);
    const LtNat32 size = f->polygonRing.vertexSize;
    ring->context->pointValid = 1;
    At(0.25, 0.75, 0.1);
    ASSERT_EQ(LiAAContextGetPPAreaPoly(aa, 3), ring);
    EXPECT_EQ(std::memcmp(buffers, f->polygonRing.vertexBuffers, sizeof buffers), 0);
    EXPECT_EQ(ring->context->pointValid, 0);

    f->twoCornersOnly = 1;
    At(0.5, 0.25, 0.05);
    ASSERT_EQ(LiAAContextGetPPAreaPoly(aa, 3), ring);
    double pw[4][3], n[4][3];
    Read(ring, pw, n);
    const double want[4][2] = {{0.55, 0.3}, {0.55, 0.2}, {0.15, 0.65}, {0.15, 0.85}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(pw[k][0], want[k][0], kExact) << k;
        EXPECT_NEAR(pw[k][1], want[k][1], kExact) << k;
    }
    LtInt32 count = 0;
    double *points = nullptr, *normals = nullptr;
    ASSERT_EQ(LiAAContextGetSPPCoordsPwN(aa, &count, &points, &normals), 0u);
    EXPECT_EQ(count, 2);
    f->twoCornersOnly = 0;

    // Vertices carrying colours and texture coordinates are larger.
    ASSERT_NE(Polygon(kSquare, flat, {LI_PROP_VERT_COLOUR, LI_PROP_VERT_TEXCOORDS}), nullptr);
    At(0.5, 0.5, 0.1);
    ASSERT_EQ(LiAAContextGetPPAreaPoly(aa, 3), ring);
    EXPECT_GT(f->polygonRing.vertexSize, size);
    EXPECT_EQ(f->polygonRing.primitive, globals->prim);
}

// A primitive without vertex normals leaves the corners with the state's
// shading normal; a point outside every span of the polygon too.
TEST_F(PixelAreaPolygonTest, WithoutVertexNormalsOrSpanTheShadingNormalStays)
{
    LiAAContext *aa = Make(1);
    const std::vector<V3> turning = {{-1, 0, -1}, {1, 0, -1}, {1, 0, -1}, {-1, 0, -1}};
    struct Case
    {
        const char *what;
        bool normals;
        double x, y;
    };
    const Case cases[] = {{"no vertex normals", false, 0.5, 0.5}, {"outside the polygon", true, 3, 0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Polygon(kSquare, c.normals ? turning : std::vector<V3>{}), nullptr);
        At(c.x, c.y, 0.1);
        const double shading[3] = {0, 0.6, -0.8};
        std::memcpy(state->shadingNormal, shading, sizeof shading);
        LtInt32 count = 0;
        double *points = nullptr, *normals = nullptr;
        ASSERT_EQ(LiAAContextGetSPPCoordsPwN(aa, &count, &points, &normals), 0u);
        ASSERT_EQ(count, 4);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(normals[3 * k + i], shading[i]) << k << " " << i;
    }
}

// Calls that answer no polygon, and the ring routines' refusals.
TEST_F(PixelAreaPolygonTest, NoPolygonWithoutPrimitiveOrForOtherCodes)
{
    LiAAContext *aa = Make(1);
    ASSERT_NE(Polygon(kSquare, {}), nullptr);
    At(0.5, 0.5, 0.1);
    EXPECT_EQ(LiAAContextGetPPAreaPoly(aa, 2), nullptr);
    EXPECT_EQ(LiAAContextGetPPAreaPoly(aa, 4), nullptr);
    EXPECT_NE(LiAAContextGetPPAreaPoly(aa, 3), nullptr);
    globals->prim = nullptr;
    EXPECT_EQ(LiAAContextGetPPAreaPoly(aa, 3), nullptr);

    RlAAPolygonRing ring{};
    EXPECT_EQ(RlAAVertexBuffersPrepare(nullptr, primitives[0]), kBadValue);
    EXPECT_EQ(RlAAVertexBuffersPrepare(&ring, nullptr), kBadValue);
    EXPECT_EQ(RlAAPolygonSetVertices(nullptr, ring.vertexBuffers, 4), kBadValue);
    ASSERT_EQ(RlAAPolygonCreate(&ring), 0u);
    EXPECT_EQ(ring.polygonReady, 1);
    ASSERT_EQ(RlAAVertexBuffersPrepare(&ring, primitives[0]), 0u);
    EXPECT_NE(ring.vertexBuffers[3], nullptr);
    RlAAPolygonFree(&ring);
    EXPECT_EQ(ring.polygon, nullptr);
    EXPECT_EQ(ring.vertexBuffers[0], nullptr);
}

// A thread copy of a record with a ring gets a ring of its own; a thread's
// start makes the ring and its end frees it.
TEST_F(PixelAreaPolygonTest, ThreadCopiesHaveTheirOwnRing)
{
    LiAAContext *aa = Make(1);
    ASSERT_NE(Polygon(kSquare, {}), nullptr);
    At(0.5, 0.5, 0.1);
    LtShadeContextReference *ring = LiAAContextGetPPAreaPoly(aa, 3);
    ASSERT_NE(ring, nullptr);
    auto *copy = static_cast<RlAAFootprint *>(RlAAFootprintCopy(aa->privateData));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->polygonRing.polygonReady, 1);
    EXPECT_NE(copy->polygonRing.polygon, nullptr);
    EXPECT_NE(copy->polygonRing.polygon, ring);
    EXPECT_EQ(copy->polygonRing.vertexBuffers[0], nullptr);
    LiAAContext holder{};
    holder.samplerType = 5;
    holder.privateData = copy;
    EXPECT_EQ(RlAAFootprintDestroy(&holder), 0u);

    LiAAContext *secondary = Make(2);
    RlAAFootprint *f = RlAAFootprintOf(secondary);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->polygonRing.polygonReady, 0);
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, secondary, 1, nullptr, 2), 0u);
    EXPECT_EQ(f->polygonRing.polygonReady, 1);
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, secondary, 2, nullptr, 2), 0u);
    EXPECT_EQ(f->polygonRing.polygon, nullptr);
}

// A mirror on z = 5 whose vertex normals turn across x, (-a, 0, -1) to
// (a, 0, -1): the corner rays at x = 0.5 + h leave along the reflection
// about (2ah, 0, -1) / L, L^2 = 1 + 4a^2h^2, and land on the floor z = 0 at
// x = 0.5 + h + 5 (4ah) / (2 - L^2) instead of straight below; the centre
// ray comes straight back. A flat mirror sends every corner straight back.
TEST_F(PixelAreaPolygonTest, CornerRaysLeaveAMirrorAlongItsInterpolatedNormals)
{
    const double a = 1, h = 0.1, L2 = 1 + 4 * a * a * h * h;
    struct Case
    {
        const char *what;
        std::vector<V3> normals;
        double x;
    };
    const Case cases[] = {
        {"turning normals",
         {{-a, 0, -1}, {a, 0, -1}, {a, 0, -1}, {-a, 0, -1}},
         0.5 + h + 5 * 4 * a * h / (2 - L2)},
        {"flat mirror", std::vector<V3>(4, V3{0, 0, -1}), 0.5 + h},
        {"no vertex normals", {}, 0.5 + h},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LiAAContext *aa = Make(2);
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, aa, 1, nullptr, 2), 0u);
        ASSERT_NE(Polygon(kSquare, c.normals), nullptr);
        At(0.5, 0.5, h);
        globals->unitI[0] = 0, globals->unitI[1] = 0, globals->unitI[2] = 1;
        double back[3] = {0, 0, -1};
        void *data[2] = {back, nullptr};
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, aa, 16, data, 2), 0u);
        // On the floor, facing up, under the centre ray.
        globals->prim = globals->poly = nullptr;
        globals->Pw[2] = 0;
        globals->N[2] = globals->Ng[2] = 1;
        LtInt32 count = 0;
        double *points = nullptr;
        ASSERT_EQ(LiAAContextGetSPPCoordsPw(aa, &count, &points), 0u);
        ASSERT_EQ(count, 4);
        const double want[4][2] = {{c.x, 0.5 + h}, {c.x, 0.5 - h}, {1 - c.x, 0.5 - h}, {1 - c.x, 0.5 + h}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(points[3 * k], want[k][0], 1e-12) << k;
            EXPECT_NEAR(points[3 * k + 1], want[k][1], 1e-12) << k;
            EXPECT_NEAR(points[3 * k + 2], 0, 1e-12) << k;
        }
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, aa, 17, nullptr, 2), 0u);
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, aa, 2, nullptr, 2), 0u);
    }
}

} // namespace
