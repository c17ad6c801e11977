// The pixel footprint's corner lists over the view projection stand-in
// (eye rays along +z): a flat polygon seen straight on gives a square of
// the pixel's size with the face normal, two corners only while the
// environment look-up asks so, a mirror moves the corners onto the wall it
// shows, and the object anti-aliasing switch takes a thread's reflected
// rays' footprint away when mode bit 0x40 is clear and gives it back at
// the thread's end.
#include "ImagePlaneView.h"
#include "MatrixViewScope.h"
#include "ShadingFixture.h"
#include "sh_pipe.h"
#include "si_aaobj.h"
#include "si_aaspp.h"
#include "si_aautl.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr double kExact = 1e-12;
constexpr LtStatus kNotAvailable = 0x20000102;

class PixelFootprintTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        // The current view projects by the identity.
        projection = std::make_unique<MatrixViewScope>();
        state = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(state, nullptr);
        std::memcpy(keptNormal, state->shadingNormal, sizeof keptNormal);
        keptHalf[0] = state->sampleHalfX, keptHalf[1] = state->sampleHalfY;
        keptFlags = context->aaModeFlags;

        // Screen samples of the perspective view take their corner rays
        // from its image plane, here the plane of the samples.
        view = std::make_unique<ImagePlaneViewScope>(context, globals, kImagePlaneAtFive);
    }
    void TearDown() override
    {
        for (LiAAContext *c : made)
            LiAAContextDestroy(c);
        std::memcpy(state->shadingNormal, keptNormal, sizeof keptNormal);
        state->sampleHalfX = keptHalf[0], state->sampleHalfY = keptHalf[1];
        context->aaModeFlags = keptFlags;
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
    void At(const double *P, const double *N, double x, double y)
    {
        globals->Pw = globals->storagePw;
        globals->N = globals->storageN;
        for (int i = 0; i < 3; ++i)
            globals->Pw[i] = P[i], globals->N[i] = globals->Ng[i] = N[i];
        globals->xi = x, globals->yi = y;
        globals->transform = nullptr;
    }
    RlAAState *state = nullptr;
    std::unique_ptr<ImagePlaneViewScope> view;
    std::unique_ptr<MatrixViewScope> projection;
    std::vector<LiAAContext *> made;
    double keptNormal[3] = {}, keptHalf[2] = {};
    LtNat32 keptFlags = 0;
};

// Straight on at (0.3, -0.2) on the plane z = 5: A, B, 2C - A, 2C - B of
// the pixel's half size, each with the face normal; two while only two are
// wanted.
TEST_F(PixelFootprintTest, AFlatPolygonSeenStraightOnGivesAPixelSizedSquare)
{
    LiAAContext *c = Make(1);
    const double h = 0.01, P[3] = {0.3, -0.2, 5}, N[3] = {0, 0, -1};
    state->sampleHalfX = state->sampleHalfY = h;
    std::memcpy(state->shadingNormal, N, sizeof N);
    At(P, N, 0.3, -0.2);
    LtInt32 count = 0;
    double *points = nullptr, *normals = nullptr;
    ASSERT_EQ(LiAAContextGetSPPCoordsPwN(c, &count, &points, &normals), 0u);
    ASSERT_EQ(count, 4);
    const double want[4][3] = {
        {0.3 + h, -0.2 + h, 5}, {0.3 + h, -0.2 - h, 5}, {0.3 - h, -0.2 - h, 5}, {0.3 - h, -0.2 + h, 5}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(points[3 * k + i], want[k][i], kExact) << k << " " << i;
            EXPECT_EQ(normals[3 * k + i], N[i]) << k << " " << i;
        }
    ASSERT_EQ(LiAAContextGetSPPCoordsPw(c, &count, &points), 0u);
    ASSERT_EQ(count, 4);
    EXPECT_NEAR(points[6], 0.3 - h, kExact);
    RlAAFootprintOf(c)->twoCornersOnly = 1;
    ASSERT_EQ(LiAAContextGetSPPCoordsPwN(c, &count, &points, &normals), 0u);
    EXPECT_EQ(count, 2);
    // The corner list always has four.
    ASSERT_EQ(LiAAContextGetSPPCoordsPw(c, &count, &points), 0u);
    EXPECT_EQ(count, 4);
}

// Through the mirror z = x + 5 the corners land on the wall x = 10 at
// (10, y, x + 5) of each corner's screen position.
TEST_F(PixelFootprintTest, AMirrorBounceMovesTheCornersOntoTheMirroredSurface)
{
    LiAAContext *c = Make(2);
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, c, 1, nullptr, 2), 0u);
    const double hx = 0.02, hy = 0.005, px = 0.4, py = -0.3, r = 1 / std::sqrt(2.0);
    state->sampleHalfX = hx, state->sampleHalfY = hy;
    const double M[3] = {px, py, px + 5}, mirrorN[3] = {r, 0, -r};
    At(M, mirrorN, px, py);
    globals->unitI[0] = 0, globals->unitI[1] = 0, globals->unitI[2] = 1;
    double reflected[3] = {1, 0, 0};
    void *data[2] = {reflected, nullptr};
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, c, 16, data, 2), 0u);
    const double W[3] = {10, py, px + 5}, wallN[3] = {-1, 0, 0};
    At(W, wallN, px, py);
    LtInt32 count = 0;
    double *points = nullptr;
    ASSERT_EQ(LiAAContextGetSPPCoordsPw(c, &count, &points), 0u);
    ASSERT_EQ(count, 4);
    const double screen[4][2] = {
        {px + hx, py + hy}, {px + hx, py - hy}, {px - hx, py - hy}, {px - hx, py + hy}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(points[3 * k], 10, kExact) << k;
        EXPECT_NEAR(points[3 * k + 1], screen[k][1], kExact) << k;
        EXPECT_NEAR(points[3 * k + 2], screen[k][0] + 5, kExact) << k;
    }
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, c, 2, nullptr, 2), 0u);
}

// At a thread's start a reflected ray keeps its footprint with bit 0x40
// and loses it without; the thread's end puts the callbacks back, and an
// end without a start changes nothing.
TEST_F(PixelFootprintTest, ModeBit40ClearGivesReflectedRaysNoFootprint)
{
    const double h = 0.01, P[3] = {0, 0, 5}, N[3] = {0, 0, -1};
    for (LtNat32 flags : {0xF7Fu, 0xF7Fu & ~0x40u}) {
        LiAAContext *c = Make(2);
        context->aaModeFlags = flags;
        state->sampleHalfX = state->sampleHalfY = h;
        At(P, N, 0, 0);
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, c, 1, nullptr, 2), 0u);
        LtInt32 count = 0;
        double *points = nullptr;
        EXPECT_EQ(LiAAContextGetPPAreaPoly(c, 3), nullptr);
        EXPECT_EQ(LiAAContextGetSPPCoordsPw(c, &count, &points), flags & 0x40 ? 0u : kNotAvailable) << flags;
        EXPECT_EQ(LiAAContextGetSPPCoordsP(c, &count, &points), flags & 0x40 ? 0u : kNotAvailable) << flags;
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, c, 2, nullptr, 2), 0u);
        EXPECT_EQ(c->sppCoordsPw, RlAAFootprintCoordsPw) << flags;
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, c, 2, nullptr, 2), 0u);
        EXPECT_EQ(c->sppCoordsPw, RlAAFootprintCoordsPw) << flags;
        EXPECT_EQ(LiAAContextGetSPPCoordsPw(c, &count, &points), 0u) << flags;
    }
}

} // namespace
