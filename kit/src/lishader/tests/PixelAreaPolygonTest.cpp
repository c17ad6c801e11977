// The pixel footprint's area polygon over real polygon primitives, seen
// through the identity view (screen (x, y) looks along +z) and an image
// plane that meets the samples' plane z = 5 where it does: a ring of four
// shade contexts on the corners A, B, 2C - A, 2C - B, whose normals are
// interpolated from the hit polygon's vertex normals; the vertex buffers
// reused for the same primitive and made again for a larger one; two
// corners only while the environment look-up asks so; a thread copy's ring
// of its own; and the calls that answer no polygon. Then a true
// perspective view: the corners and normals built from its image plane,
// agreeing with the view projection's; a displacement shader's normals at
// each corner of the ring; and which form answers the corner list.
#include "ImagePlaneView.h"
#include "MatrixViewScope.h"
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
#include <memory>
#include <vector>

namespace
{

using V3 = std::array<double, 3>;
constexpr double kExact = 1e-12;
constexpr LtStatus kBadValue = 0x2000000A;

class PixelAreaPolygonTest : public GeometryShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        // The current view projects by the identity until a test sets
        // another matrix.
        projection = std::make_unique<MatrixViewScope>();
        state = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(state, nullptr);
        std::memcpy(keptNormal, state->shadingNormal, sizeof keptNormal);
        keptHalf[0] = state->sampleHalfX, keptHalf[1] = state->sampleHalfY;

        // Screen samples of the perspective view take their corner rays
        // from its image plane, here the plane of the samples.
        view = std::make_unique<ImagePlaneViewScope>(context, globals, kImagePlaneAtFive);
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
        view.reset();
        projection.reset();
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
    std::unique_ptr<ImagePlaneViewScope> view;
    std::unique_ptr<MatrixViewScope> projection;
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

// A reflected ray's corner list in a perspective view without
// displacement still follows the recorded bounce: the flat mirror z = 5
// sends the corner rays straight back onto the floor z = 0 at the screen
// corners, with the floor's normal. The image plane's rays, which carry no
// bounce, would meet the floor only at the eye.
TEST_F(PixelAreaPolygonTest, AReflectedRaysCornerListFollowsItsBounce)
{
    const LtNat32 keptFlags = context->aaModeFlags;
    context->aaModeFlags = 0xF7F;
    const double h = 0.1;
    LiAAContext *aa = Make(2);
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, aa, 1, nullptr, 2), 0u);
    ASSERT_NE(Polygon(kSquare, std::vector<V3>(4, V3{0, 0, -1})), nullptr);
    At(0.5, 0.5, h);
    globals->unitI[0] = 0, globals->unitI[1] = 0, globals->unitI[2] = 1;
    double back[3] = {0, 0, -1};
    void *data[2] = {back, nullptr};
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, aa, 16, data, 2), 0u);
    const std::vector<V3> floor = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    ASSERT_NE(Polygon(floor, std::vector<V3>(4, V3{0, 0, 1})), nullptr);
    globals->Pw[2] = 0;
    globals->N[2] = globals->Ng[2] = 1;
    LtInt32 count = 0;
    double *points = nullptr, *normals = nullptr;
    ASSERT_EQ(LiAAContextGetSPPCoordsPwN(aa, &count, &points, &normals), 0u);
    ASSERT_EQ(count, 4);
    const double want[4][2] = {
        {0.5 + h, 0.5 + h}, {0.5 + h, 0.5 - h}, {0.5 - h, 0.5 - h}, {0.5 - h, 0.5 + h}};
    for (int k = 0; k < 4; ++k) {
        const double at[3] = {want[k][0], want[k][1], 0}, up[3] = {0, 0, 1};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(points[3 * k + i], at[i], kExact) << k << " " << i;
            EXPECT_NEAR(normals[3 * k + i], up[i], kExact) << k << " " << i;
        }
    }
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, aa, 17, nullptr, 2), 0u);
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, aa, 2, nullptr, 2), 0u);
    context->aaModeFlags = keptFlags;
}

// A perspective view: the eye at (0, 0, -5) looks along +z through the
// image plane z = -3, whose corner is (-1, -1, -3) and axes (2, 0, 0) and
// (0, 2, 0): screen (x, y) looks along (2x - 1, 2y - 1, 2). The view
// projection stand-in gets the same view, x = dx / dz + 1/2 and
// y = dy / dz + 1/2 of d = W - eye, depths 0 and 1 at dz = 1 and 2.
constexpr ImagePlaneView kPerspective = {{0, 0, -5}, {-1, -1, -3}, {2, 0, 0, 0, 2, 0}};
constexpr double kPerspectiveMatrix[16] = {1, 0, 0.5, 2.5, 0, 1, 0.5, 2.5, 0, 0, 2, 8, 0, 0, 1, 5};

V3 Normalised(const V3 &v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

class ImagePlaneFootprintTest : public PixelAreaPolygonTest
{
protected:
    void SetUp() override
    {
        PixelAreaPolygonTest::SetUp();
        view.reset();
        view = std::make_unique<ImagePlaneViewScope>(context, globals, kPerspective);
        ASSERT_EQ(projection->Set(kPerspectiveMatrix), 0u);
        keptFlags = context->aaModeFlags;
        context->aaModeFlags = 0xF7F;
        keptDisplacement = globals->stageEntry[kRlStageDisplacement];
        globals->stageEntry[kRlStageDisplacement] = nullptr;
    }
    void TearDown() override
    {
        globals->stageEntry[kRlStageDisplacement] = keptDisplacement;
        context->aaModeFlags = keptFlags;
        PixelAreaPolygonTest::TearDown();
    }
    // The sample at screen (x, y), hitting the surface at P with normal N.
    void Sample(double x, double y, double h, const V3 &P, const V3 &N)
    {
        globals->Pw = globals->storagePw;
        globals->N = globals->storageN;
        for (int i = 0; i < 3; ++i)
            globals->Pw[i] = P[i], globals->N[i] = globals->Ng[i] = N[i];
        globals->xi = x, globals->yi = y;
        globals->transform = nullptr;
        globals->reverse = 0;
        state->sampleHalfX = state->sampleHalfY = h;
        std::memcpy(state->shadingNormal, N.data(), sizeof(double) * 3);
    }
    static void ExpectRing(LtShadeContextReference *ring, const V3 (&points)[4], const V3 (&normals)[4])
    {
        ASSERT_NE(ring, nullptr);
        double pw[4][3], n[4][3];
        Read(ring, pw, n);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(pw[k][i], points[k][i], kExact) << k << " " << i;
                EXPECT_NEAR(n[k][i], normals[k][i], kExact) << k << " " << i;
            }
    }
    LtNat32 keptFlags = 0;
    LtFunc keptDisplacement = nullptr;
};

// On the polygon of the plane z = 5 + x, whose vertex normals run from
// (1 - a, 0, -1) at x = 0 to (1 + a, 0, -1) at x = 1, screen (x, y) meets
// the plane at t = 10 / (3 - 2x) along (2x - 1, 2y - 1, 2) from the eye;
// the normal at X is (1 + a (2 X.x - 1), 0, -1) normalised. The corners
// are A, B, 2C - A, 2C - B and the normals n(A), n(B), 2 n(C) - n(A),
// 2 n(C) - n(B). The image-plane form, the general form through the view
// projection and the corner list answer them alike; a thread's start
// gives screen samples the image-plane form, whose corners project back
// onto the sample's screen corners.
TEST_F(ImagePlaneFootprintTest, CornersAndNormalsOfATiltedPolygonThroughTheImagePlane)
{
    const double a = 0.5, xc = 0.525, yc = 0.55, h = 0.02;
    auto cut = [](double x, double y) {
        const double t = 10 / (3 - 2 * x);
        return V3{t * (2 * x - 1), t * (2 * y - 1), -5 + 2 * t};
    };
    auto normal = [a](const V3 &X) { return Normalised({1 + a * (2 * X[0] - 1), 0, -1}); };
    const V3 A = cut(xc + h, yc + h), B = cut(xc + h, yc - h), C = cut(xc, yc);
    V3 points[4] = {A, B, {}, {}}, normals[4] = {normal(A), normal(B), {}, {}};
    for (int i = 0; i < 3; ++i) {
        points[2][i] = 2 * C[i] - A[i];
        points[3][i] = 2 * C[i] - B[i];
        normals[2][i] = 2 * normal(C)[i] - normals[0][i];
        normals[3][i] = 2 * normal(C)[i] - normals[1][i];
    }
    ASSERT_NE(Polygon({{0, 0, 5}, {1, 0, 6}, {1, 1, 6}, {0, 1, 5}},
                      {{1 - a, 0, -1}, {1 + a, 0, -1}, {1 + a, 0, -1}, {1 - a, 0, -1}}),
              nullptr);
    const double r = 1 / std::sqrt(2.0);
    Sample(xc, yc, h, C, {r, 0, -r});
    LiAAContext *aa = Make(1);

    SCOPED_TRACE("image plane");
    ExpectRing(RlAAFootprintAreaPolyImagePlane(aa, 3), points, normals);
    {
        SCOPED_TRACE("view projection");
        ExpectRing(RlAAFootprintAreaPoly(aa, 3), points, normals);
    }
    LtInt32 count = 0;
    double *pw = nullptr, *n = nullptr;
    ASSERT_EQ(RlAAFootprintCoordsPwNImagePlane(aa, &count, &pw, &n), 0u);
    ASSERT_EQ(count, 4);
    count = 0;
    ASSERT_EQ(LiAAContextGetSPPCoordsPwN(aa, &count, &pw, &n), 0u);
    ASSERT_EQ(count, 4);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pw[3 * k + i], points[k][i], kExact) << k << " " << i;
            EXPECT_NEAR(n[3 * k + i], normals[k][i], kExact) << k << " " << i;
        }
    // The corner list answers them from the image plane alone: a view
    // projection that fails does not matter.
    ASSERT_EQ(projection->Fail(), 0u);
    ASSERT_EQ(LiAAContextGetSPPCoordsPwN(aa, &count, &pw, &n), 0u);
    EXPECT_NEAR(pw[0], A[0], kExact);
    ExpectRing(RlAAFootprintAreaPolyImagePlane(aa, 3), points, normals);
    EXPECT_EQ(RlAAFootprintAreaPoly(aa, 3), nullptr);
    ASSERT_EQ(projection->Set(kPerspectiveMatrix), 0u);

    ASSERT_EQ(aa->update(context, aa, 1, nullptr, 1), 0u);
    EXPECT_EQ(aa->ppAreaPoly, RlAAFootprintAreaPolyImagePlane);
    const double screen[2][2] = {{xc + h, yc + h}, {xc + h, yc - h}};
    for (int k = 0; k < 2; ++k) {
        double back[2] = {};
        ASSERT_EQ(RlAAProjectImagePlane(points[k].data(), back, aa->privateData), 0u);
        EXPECT_NEAR(back[0], screen[k][0], kExact) << k;
        EXPECT_NEAR(back[1], screen[k][1], kExact) << k;
    }
    ExpectRing(LiAAContextGetPPAreaPoly(aa, 3), points, normals);
    ASSERT_EQ(aa->update(context, aa, 2, nullptr, 1), 0u);
    EXPECT_EQ(aa->ppAreaPoly, RlAAFootprintAreaPoly);

    // A parallel view keeps the general form.
    context->perspectiveView = 0;
    ASSERT_EQ(aa->update(context, aa, 1, nullptr, 1), 0u);
    EXPECT_EQ(aa->ppAreaPoly, RlAAFootprintAreaPoly);
    ASSERT_EQ(aa->update(context, aa, 2, nullptr, 1), 0u);

    // A shading context without image axes has the view's projection to
    // go by.
    context->imageAxisX = context->imageAxisY = nullptr;
    ExpectRing(RlAAFootprintAreaPolyImagePlane(aa, 3), points, normals);
    ASSERT_EQ(projection->Fail(), 0u);
    EXPECT_EQ(RlAAFootprintAreaPolyImagePlane(aa, 3), nullptr);
    ASSERT_EQ(projection->Set(kPerspectiveMatrix), 0u);
}

// A displacement shader that pushes the plane z = 5 (facing the eye,
// normal (0, 0, -1)) along its normal by the height
// h = p x + q y + c (x^2 + y^2) / 2 makes the surface z = 5 - h, whose
// normal towards the eye is (-h_x, -h_y, -1) normalised, h_x = p + c x and
// h_y = q + c y. Screen (0.55, 0.55) meets the plane at (0.5, 0.5, 5) and
// the screen corners 0.02 away at 0.2 from it, so the area polygon is
// (0.7, 0.7), (0.7, 0.3), (0.3, 0.3), (0.3, 0.7) on z = 5. The corner list
// answers those points with the displaced normal of each: a linear height
// tilts all four alike, a curved one differently at each.
struct Height
{
    double p, q, c;
};
Height g_height{};

LtStatus DisplaceByHeight(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    const V3 n =
        Normalised({-(g_height.p + g_height.c * g->Pw[0]), -(g_height.q + g_height.c * g->Pw[1]), -1});
    for (int i = 0; i < 3; ++i)
        g->N[i] = n[i];
    return 0;
}

TEST_F(ImagePlaneFootprintTest, ADisplacementShaderGivesEachCornerItsDisplacedNormal)
{
    const V3 points[4] = {{0.7, 0.7, 5}, {0.7, 0.3, 5}, {0.3, 0.3, 5}, {0.3, 0.7, 5}};
    struct Case
    {
        const char *what;
        Height height;
    };
    const Case cases[] = {{"linear height", {0.3, -0.2, 0}}, {"curved height", {0, 0, 0.5}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_height = c.height;
        ASSERT_NE(Polygon(kSquare, std::vector<V3>(4, V3{0, 0, -1})), nullptr);
        Sample(0.55, 0.55, 0.02, {0.5, 0.5, 5}, {0, 0, -1});
        LiAAContext *aa = Make(1);
        ASSERT_EQ(aa->update(context, aa, 1, nullptr, 1), 0u);
        globals->stageEntry[kRlStageDisplacement] = reinterpret_cast<LtFunc>(DisplaceByHeight);
        LtInt32 count = 0;
        double *pw = nullptr, *n = nullptr;
        ASSERT_EQ(LiAAContextGetSPPCoordsPwN(aa, &count, &pw, &n), 0u);
        ASSERT_EQ(count, 4);
        for (int k = 0; k < 4; ++k) {
            const V3 &X = points[k];
            const V3 want =
                Normalised({-(c.height.p + c.height.c * X[0]), -(c.height.q + c.height.c * X[1]), -1});
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(pw[3 * k + i], X[i], kExact) << k << " " << i;
                EXPECT_NEAR(n[3 * k + i], want[i], kExact) << k << " " << i;
            }
        }
        // The ring's own normals stay the undisplaced ones, and two
        // corners only are two.
        double pw4[4][3], n4[4][3];
        Read(LiAAContextGetPPAreaPoly(aa, 3), pw4, n4);
        EXPECT_EQ(n4[2][2], -1);
        RlAAFootprintOf(aa)->twoCornersOnly = 1;
        ASSERT_EQ(LiAAContextGetSPPCoordsPwN(aa, &count, &pw, &n), 0u);
        EXPECT_EQ(count, 2);
        RlAAFootprintOf(aa)->twoCornersOnly = 0;
        globals->stageEntry[kRlStageDisplacement] = nullptr;
        ASSERT_EQ(aa->update(context, aa, 2, nullptr, 1), 0u);
    }
}

// Which form answers the corner list: the image-plane one (which needs no
// primitive) only in a perspective view whose globals carry no
// displacement shader or the one named "none" that a thread's start looks
// up; else the area polygon's ring, which without a current primitive is
// not available.
TEST_F(ImagePlaneFootprintTest, OnlyUndisplacedPerspectiveSamplesTakeTheImagePlaneForm)
{
    LtShaderPrototype none = LiShaderPrototypeFindFromName(kRlDisplacementClass, "none");
    ASSERT_NE(none, nullptr);
    LtData entry{};
    entry.type = LtTypeFunc;
    entry.value.func = reinterpret_cast<LtFunc>(DisplaceByHeight);
    ASSERT_EQ(LiShaderPrototypeSetEntryCode(none, 3, 0, &entry), 0u);
    const LtFunc noneEntry = entry.value.func;
    const LtFunc other =
        reinterpret_cast<LtFunc>(+[](LtShaderPrototype, RlShaderGlobals *, void *) -> LtStatus { return 0; });
    constexpr LtStatus kNotAvailable = 0x20000102;
    struct Case
    {
        const char *what;
        LtFunc displacement;
        LtInt32 perspective;
        LtStatus status;
    };
    const Case cases[] = {
        {"no displacement, perspective", nullptr, 1, 0},
        {"no displacement, parallel", nullptr, 0, kNotAvailable},
        {"the none shader, perspective", noneEntry, 1, 0},
        {"the none shader, parallel", noneEntry, 0, kNotAvailable},
        {"another shader, perspective", other, 1, kNotAvailable},
    };
    LiAAContext *aa = Make(1);
    ASSERT_EQ(aa->update(context, aa, 1, nullptr, 1), 0u);
    EXPECT_EQ(RlAAFootprintOf(aa)->noDisplacementEntry, noneEntry);
    globals->prim = globals->poly = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Sample(0.55, 0.55, 0.02, {0.5, 0.5, 5}, {0, 0, -1});
        context->perspectiveView = c.perspective;
        globals->stageEntry[kRlStageDisplacement] = c.displacement;
        LtInt32 count = 0;
        double *pw = nullptr, *n = nullptr;
        ASSERT_EQ(LiAAContextGetSPPCoordsPwN(aa, &count, &pw, &n), c.status);
        if (c.status == 0) {
            ASSERT_EQ(count, 4);
            EXPECT_NEAR(pw[0], 0.7, kExact);
            EXPECT_NEAR(pw[4], 0.3, kExact);
            EXPECT_EQ(n[2], -1);
        }
    }
    globals->stageEntry[kRlStageDisplacement] = nullptr;
    context->perspectiveView = 1;
    ASSERT_EQ(aa->update(context, aa, 2, nullptr, 1), 0u);
}

} // namespace
