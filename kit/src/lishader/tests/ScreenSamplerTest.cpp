// The screen-sample s-t sampler over the view projection stand-in (the
// identity: screen x and y are world x and y, eye rays run along +z): a
// sample seen head-on on a plane whose s and t run along x and y, the
// footprint kept for the sample, derivatives that vanish, a mirror that
// turns the pixel's corner rays onto a wall, the fast one-box estimate,
// and the bounce list staying within its array.
#include "MatrixViewScope.h"
#include "ShadingFixture.h"
#include "sh_pipe.h"
#include "si_aaobj.h"
#include "si_aautl.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double kExact = 1e-12;
constexpr LtStatus kBadValue = 0x2000000A;

class ScreenSamplerTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        // The current view projects by the identity.
        projection = std::make_unique<MatrixViewScope>();
        state = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(state, nullptr);
        keptArea = state->areaValid;
        keptHalf[0] = state->sampleHalfX, keptHalf[1] = state->sampleHalfY;
        state->areaValid = 0;
    }
    void TearDown() override
    {
        for (LiAAContext *c : made)
            LiAAContextDestroy(c);
        state->areaValid = keptArea;
        state->sampleHalfX = keptHalf[0], state->sampleHalfY = keptHalf[1];
        projection.reset();
        ShadingTest::TearDown();
    }
    LiAAContext *Sampler(LtInt32 kind)
    {
        LiAAContext *c = LiAAContextCreate();
        EXPECT_NE(c, nullptr);
        if (!c)
            return nullptr;
        made.push_back(c);
        EXPECT_EQ(LiAAContextSTConfigure(c, 5, kind), 0u);
        // The view's own projection, whatever the test view is.
        if (kind == 1)
            c->project = RlAAProjectView;
        // As a thread start leaves them.
        c->workingSoftness = 1;
        c->workingEpsilon = 0.0005;
        return c;
    }
    // The shading point P with normal N, derivatives dPds and dPdt, seen
    // at screen position (x, y), with s and t.
    void At(const double *P, const double *N, const double *dPds, const double *dPdt, double x, double y,
            double s, double t)
    {
        globals->Pw = globals->storagePw;
        globals->N = globals->storageN;
        globals->dPds = globals->storageDPds;
        globals->dPdt = globals->storageDPdt;
        for (int i = 0; i < 3; ++i) {
            globals->Pw[i] = P[i];
            globals->N[i] = N[i];
            globals->Ng[i] = N[i];
            globals->dPds[i] = dPds[i];
            globals->dPdt[i] = dPdt[i];
        }
        globals->xi = x, globals->yi = y;
        globals->s = s, globals->t = t;
        globals->ds = globals->dt = 1;
    }
    std::vector<std::array<double, 2>> AreaPoly(LiAAContext *c)
    {
        LtInt32 count = -7;
        double *v = nullptr;
        status = LiAAContextGetSTAreaPoly(c, 3, &count, &v);
        std::vector<std::array<double, 2>> out;
        if (status == 0)
            for (LtInt32 k = 0; k < count; ++k)
                out.push_back({v[3 * k], v[3 * k + 1]});
        return out;
    }

    RlAAState *state = nullptr;
    std::unique_ptr<MatrixViewScope> projection;
    std::vector<LiAAContext *> made;
    LtInt32 keptArea = 0;
    double keptHalf[2] = {};
    LtStatus status = -1;
};

void ExpectRectangle(const std::vector<std::array<double, 2>> &v, double s, double t, double hs, double ht,
                     const std::string &what)
{
    ASSERT_EQ(v.size(), 4u) << what;
    const double want[4][2] = {{s + hs, t + ht}, {s + hs, t - ht}, {s - hs, t - ht}, {s - hs, t + ht}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(v[k][0], want[k][0], kExact) << what << " vertex " << k;
        EXPECT_NEAR(v[k][1], want[k][1], kExact) << what << " vertex " << k;
    }
}

const double kPlaneN[3] = {0, 0, -1}, kAlongX[3] = {1, 0, 0}, kAlongY[3] = {0, 1, 0}, kNone[3] = {0, 0, 0};

// Head-on on the plane z = 5 with s = x and t = y: the area polygon is the
// sample's screen rectangle around (s, t), a square for a square sample;
// a second query for the same sample answers the same vertices though
// the derivatives changed.
TEST_F(ScreenSamplerTest, AHeadOnSampleGivesItsScreenRectangleAroundST)
{
    struct Case
    {
        double hx, hy;
        LtInt32 kind;
    } cases[] = {{0.01, 0.01, 2}, {0.02, 0.005, 2}, {0.01, 0.01, 4}, {0.003, 0.04, 3}};
    for (const Case &c : cases) {
        const std::string what =
            "half " + std::to_string(c.hx) + " x " + std::to_string(c.hy) + " kind " + std::to_string(c.kind);
        LiAAContext *sampler = Sampler(c.kind);
        ASSERT_NE(sampler, nullptr);
        state->sampleHalfX = c.hx, state->sampleHalfY = c.hy;
        state->areaValid = 0;
        const double P[3] = {0.3, -0.2, 5};
        At(P, kPlaneN, kAlongX, kAlongY, 0.3, -0.2, 0.3, -0.2);
        ExpectRectangle(AreaPoly(sampler), 0.3, -0.2, c.hx, c.hy, what);
        EXPECT_EQ(state->areaValid, 1) << what;
        const double doubled[3] = {2, 0, 0};
        At(P, kPlaneN, doubled, kAlongY, 0.3, -0.2, 0.3, -0.2);
        ExpectRectangle(AreaPoly(sampler), 0.3, -0.2, c.hx, c.hy, what + ", kept");
        // A new sample works it out again: s now runs twice as fast.
        state->areaValid = 0;
        ExpectRectangle(AreaPoly(sampler), 0.3, -0.2, c.hx / 2, c.hy, what + ", new sample");
    }
}

// The screen kind decomposes the projected footprint: one box of the
// sample's extent in s and t.
TEST_F(ScreenSamplerTest, TheScreenKindDecomposesTheProjectedFootprint)
{
    LiAAContext *sampler = Sampler(1);
    ASSERT_NE(sampler, nullptr);
    state->sampleHalfX = 0.02, state->sampleHalfY = 0.01;
    const double P[3] = {1, 2, 5};
    At(P, kPlaneN, kAlongX, kAlongY, 1, 2, 0.5, 0.25);
    LtInt32 count = 1;
    double *boxes = nullptr;
    ASSERT_EQ(LiAAContextGetDecomposedSTArea(sampler, 1, 0.45, 0, &count, &boxes), 0u);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(boxes[0], 0.48, kExact);
    EXPECT_NEAR(boxes[1], 0.52, kExact);
    EXPECT_NEAR(boxes[2], 0.24, kExact);
    EXPECT_NEAR(boxes[3], 0.26, kExact);
    // A projection that fails answers its status and makes no boxes: the
    // current view is one the view module cannot evaluate.
    state->areaValid = 0;
    ASSERT_EQ(projection->Fail(), 0u);
    count = 5;
    boxes = nullptr;
    EXPECT_EQ(LiAAContextGetDecomposedSTArea(sampler, 1, 0.45, 0, &count, &boxes), 0x20000012u);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(boxes, nullptr);
}

// Derivatives that both vanish answer 0x2000000A with no area polygon and
// no boxes, for the corner rays and for the projection; the half-axes are
// left at the small fixed ones.
TEST_F(ScreenSamplerTest, VanishingDerivativesAnswerBadValue)
{
    for (LtInt32 kind : {1, 2}) {
        LiAAContext *sampler = Sampler(kind);
        ASSERT_NE(sampler, nullptr);
        state->sampleHalfX = state->sampleHalfY = 0.01;
        state->areaValid = 0;
        const double P[3] = {0, 0, 5};
        At(P, kPlaneN, kNone, kNone, 0, 0, 0, 0);
        LtInt32 count = 3;
        double *out = nullptr;
        EXPECT_EQ(LiAAContextGetSTAreaPoly(sampler, 3, &count, &out), kBadValue) << kind;
        EXPECT_EQ(count, 3) << kind;
        EXPECT_EQ(out, nullptr) << kind;
        EXPECT_EQ(LiAAContextGetDecomposedSTArea(sampler, 1, 0.45, 0, &count, &out), kBadValue) << kind;
        EXPECT_EQ(count, 3) << kind;
        EXPECT_EQ(state->areaValid, 0) << kind;
        const RlAAFootprint *f = RlAAFootprintOf(sampler);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->axisA[0], 1e-5);
        EXPECT_EQ(f->axisA[1], 1e-5);
        EXPECT_EQ(f->axisB[0], 1e-5);
        EXPECT_EQ(f->axisB[1], -1e-5);
    }
}

// A mirror z = x + 5 (normal (1, 0, -1) / sqrt 2) turns the eye rays from
// +z to +x onto the wall x = 10, where s runs along z and t along y: the
// pixel's x extent becomes the footprint's s extent. Without the bounce
// the rays run along the wall and the footprint has no s extent.
TEST_F(ScreenSamplerTest, AMirrorBounceMirrorsTheFootprint)
{
    LiAAContext *sampler = Sampler(2);
    ASSERT_NE(sampler, nullptr);
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, sampler, 1, nullptr, 2), 0u);
    sampler->workingSoftness = 1;
    const double hx = 0.02, hy = 0.005, px = 0.4, py = -0.3;
    state->sampleHalfX = hx, state->sampleHalfY = hy;
    // At the mirror, where the eye ray through (px, py) meets it.
    const double r = 1 / std::sqrt(2.0);
    const double M[3] = {px, py, px + 5}, mirrorN[3] = {r, 0, -r};
    At(M, mirrorN, kAlongX, kAlongY, px, py, 0, 0);
    globals->unitI[0] = 0, globals->unitI[1] = 0, globals->unitI[2] = 1;
    double reflected[3] = {1, 0, 0};
    void *data[2] = {reflected, nullptr};
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, sampler, 16, data, 2), 0u);
    const RlAAFootprint *f = RlAAFootprintOf(sampler);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->bounceCount, 1);
    EXPECT_EQ(f->bounces[0].type, kRlAAReflection);

    const double W[3] = {10, py, px + 5}, wallN[3] = {-1, 0, 0}, alongZ[3] = {0, 0, 1};
    At(W, wallN, alongZ, kAlongY, px, py, 0.7, 0.1);
    state->areaValid = 0;
    ExpectRectangle(AreaPoly(sampler), 0.7, 0.1, hx, hy, "through the mirror");

    // The ray ends: no bounce is left and the rays miss the wall's plane.
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, sampler, 17, nullptr, 2), 0u);
    EXPECT_EQ(f->bounceCount, 0);
    state->areaValid = 0;
    ExpectRectangle(AreaPoly(sampler), 0.7, 0.1, 0, hy, "without the mirror");
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, sampler, 2, nullptr, 2), 0u);
    EXPECT_EQ(f->bounces, nullptr);
}

// Nesting deeper than the bounce list counts on without writing past its
// end, and every end takes one back.
TEST_F(ScreenSamplerTest, DeeperNestingStopsRecording)
{
    LiAAContext *sampler = Sampler(2);
    ASSERT_NE(sampler, nullptr);
    ASSERT_EQ(RlAASecondarySamplerUpdate(context, sampler, 1, nullptr, 2), 0u);
    const RlAAFootprint *f = RlAAFootprintOf(sampler);
    ASSERT_NE(f, nullptr);
    const LtInt32 capacity = f->bounceCapacity;
    ASSERT_GT(capacity, 0);
    const double P[3] = {0, 0, 5};
    At(P, kPlaneN, kAlongX, kAlongY, 0, 0, 0, 0);
    double direction[3] = {0, 0, -1};
    void *data[2] = {direction, nullptr};
    for (LtInt32 i = 0; i < capacity + 5; ++i)
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, sampler, i % 2 ? 14 : 18, data, 2), 0u);
    EXPECT_EQ(f->bounceCount, capacity + 5);
    EXPECT_EQ(f->bounceCapacity, capacity);
    // The footprint walks only the recorded bounces.
    state->sampleHalfX = state->sampleHalfY = 0.01;
    EXPECT_EQ(AreaPoly(sampler).size(), 4u);
    EXPECT_EQ(status, 0u);
    for (LtInt32 i = 0; i < capacity + 10; ++i)
        RlAASecondarySamplerUpdate(context, sampler, 15, nullptr, 2);
    EXPECT_EQ(f->bounceCount, 0);
}

// Seen head-on (the geometric normal along the incident direction) the
// fast estimate is (V . I) pixelAngle r on both axes.
TEST_F(ScreenSamplerTest, TheFastEstimateHeadOnIsTheViewAnglePerPixel)
{
    LiAAContext *sampler = Sampler(1);
    ASSERT_NE(sampler, nullptr);
    RlAAFootprint *f = RlAAFootprintOf(sampler);
    ASSERT_NE(f, nullptr);
    f->pixelAngle = 0.002;
    double V[3] = {0, 0.6, 0.8};
    void *keptOrigin = context->viewOrigin;
    context->viewOrigin = V;
    const double P[3] = {0, 0, 5};
    At(P, kPlaneN, kAlongX, kAlongY, 0, 0, 0.5, 0.5);
    globals->unitI[0] = 0, globals->unitI[1] = 0, globals->unitI[2] = 1;
    globals->accumulatedDepth = 5;
    LtInt32 count = 1;
    double *boxes = nullptr;
    const LtStatus got = RlAADecomposedAreaFast(sampler, 1, 0.45, 0, &count, &boxes);
    context->viewOrigin = keptOrigin;
    ASSERT_EQ(got, 0u);
    ASSERT_EQ(count, 1);
    const double e = 0.8 * 0.002 * 5;
    EXPECT_NEAR(boxes[0], 0.5 - e, kExact);
    EXPECT_NEAR(boxes[1], 0.5 + e, kExact);
    EXPECT_NEAR(boxes[2], 0.5 - e, kExact);
    EXPECT_NEAR(boxes[3], 0.5 + e, kExact);
    EXPECT_EQ(state->areaValid, 0) << "the fast estimate works out no footprint";
}

// A thread's refracted and other secondary rays record their bounces in
// the reflected kind's record: whichever context goes first, the record is
// freed once (the sanitizers see a second free or a leak), and a copy of a
// sharing context has a record of its own.
TEST_F(ScreenSamplerTest, SecondaryKindsShareOneRecordFreedOnce)
{
    for (bool reflectedFirst : {true, false}) {
        LiAAContext *reflected = LiAAContextCreate(), *refracted = LiAAContextCreate();
        ASSERT_EQ(LiAAContextSTConfigure(reflected, 5, 2), 0u);
        ASSERT_EQ(LiAAContextSTConfigure(refracted, 5, 3), 0u);
        LiAAContext *kept[2] = {state->contexts[2], state->contexts[3]};
        state->contexts[2] = reflected, state->contexts[3] = refracted;
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, reflected, 1, nullptr, 2), 0u);
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, refracted, 1, nullptr, 3), 0u);
        state->contexts[2] = kept[0], state->contexts[3] = kept[1];
        ASSERT_EQ(refracted->privateData, reflected->privateData);
        // A bounce recorded by the refracted kind is seen by the reflected.
        const double P[3] = {0, 0, 5};
        At(P, kPlaneN, kAlongX, kAlongY, 0, 0, 0, 0);
        double direction[3] = {0, 0, 1};
        void *data[2] = {direction, nullptr};
        ASSERT_EQ(RlAASecondarySamplerUpdate(context, refracted, 14, data, 3), 0u);
        EXPECT_EQ(RlAAFootprintOf(reflected)->bounceCount, 1);
        LiAAContext *copy = LiAAContextCopy(refracted);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->privateData, refracted->privateData);
        LiAAContextDestroy(copy);
        LiAAContextDestroy(reflectedFirst ? reflected : refracted);
        LiAAContextDestroy(reflectedFirst ? refracted : reflected);
    }
}

} // namespace
