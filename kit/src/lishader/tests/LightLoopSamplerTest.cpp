// The light-loop sampler over an outer context that records what the
// shader globals held when it was asked: mode bit 0x400 clear leaves the
// loop without a footprint, outside a shadow test the outer answer passes
// unchanged, and in a shadow test the derivatives are re-expressed on the
// saved tangent plane as seen from the light (a light along that plane
// keeps them) while the globals stand at the saved point; everything is
// put back afterwards.
#include "ShadingFixture.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "si_aaobj.h"
#include "si_aashd.h"
#include "si_aautl.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr double kExact = 1e-12;
constexpr LtStatus kNotAvailable = 0x20000102;

// What the outer context saw, and what it answers.
struct OuterSeen
{
    int calls = 0;
    LtInt32 mode = 0, clamp = 0, count = 0;
    double threshold = 0;
    double P[3] = {}, dPds[3] = {}, ds = 0, dt = 0;
    double boxes[6] = {-1, 1, -2, 2, 0, 0};
    double points[4][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
};
OuterSeen g_seen;

LtStatus OuterDecomposed(LiAAContext *, LtInt32 mode, double threshold, LtInt32 clamp, LtInt32 *count,
                         double **boxes)
{
    RlShaderGlobals *g = RlShadingContextGet()->shaderGlobals;
    ++g_seen.calls;
    g_seen.mode = mode, g_seen.threshold = threshold, g_seen.clamp = clamp, g_seen.count = *count;
    std::memcpy(g_seen.P, g->Pw, sizeof g_seen.P);
    std::memcpy(g_seen.dPds, g->dPds, sizeof g_seen.dPds);
    g_seen.ds = g->ds, g_seen.dt = g->dt;
    *count = 1;
    *boxes = g_seen.boxes;
    return 0;
}

LtStatus OuterCoords(LiAAContext *, LtInt32 *count, double **points)
{
    *count = 4;
    *points = &g_seen.points[0][0];
    return 0;
}

class LightLoopSamplerTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        g_seen = OuterSeen{};
        state = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(state, nullptr);
        kept.stack = state->kindStack, kept.depth = state->kindDepth, kept.slot1 = state->contexts[1];
        kept.light = state->shadowLight, kept.flags = context->aaModeFlags;
        outer = LiAAContextCreate();
        outer->decomposedSTArea = OuterDecomposed;
        outer->sppCoordsPw = OuterCoords;
        loop = LiAAContextCreate();
        ASSERT_EQ(LiAAContextSTConfigure(loop, 5, 5), 0u);
        // The loop begins at the origin of the plane z = 0 during a screen
        // sample (kind 1 on the stack).
        stack[0] = 1;
        state->kindStack = stack, state->kindDepth = 1, state->contexts[1] = outer;
        At(kOrigin, kUp);
        ASSERT_EQ(RlAALightLoopUpdate(context, loop, 7, nullptr, 5), 0u);
    }
    void TearDown() override
    {
        state->kindStack = kept.stack, state->kindDepth = kept.depth, state->contexts[1] = kept.slot1;
        state->shadowLight = kept.light;
        context->aaModeFlags = kept.flags;
        LiAAContextDestroy(loop);
        LiAAContextDestroy(outer);
        ShadingTest::TearDown();
    }
    void At(const double *P, const double *N)
    {
        globals->Pw = globals->storagePw;
        globals->N = globals->storageN;
        globals->dPds = globals->storageDPds;
        globals->dPdt = globals->storageDPdt;
        for (int i = 0; i < 3; ++i) {
            globals->Pw[i] = P[i];
            globals->N[i] = globals->Ng[i] = N[i];
            globals->dPds[i] = i == 0;
            globals->dPdt[i] = i == 1;
        }
        globals->ds = globals->dt = 1;
    }
    LtStatus Decompose()
    {
        LtInt32 count = 3;
        double *boxes = nullptr;
        return LiAAContextGetDecomposedSTArea(loop, 2, 0.7, 1, &count, &boxes);
    }

    static constexpr double kOrigin[3] = {0, 0, 0}, kUp[3] = {0, 0, 1};
    RlAAState *state = nullptr;
    LiAAContext *outer = nullptr, *loop = nullptr;
    LtInt32 stack[4] = {};
    struct
    {
        LtInt32 *stack;
        LtInt32 depth;
        LiAAContext *slot1;
        void *light;
        LtNat32 flags;
    } kept{};
};

// With bit 0x400 the loop's point lists ask the outer context (outside a
// shadow test unprojected); with the bit clear a thread gets no footprint;
// the thread end puts the callbacks back.
TEST_F(LightLoopSamplerTest, ModeBit400ClearGivesTheLoopNoFootprint)
{
    for (LtNat32 flags : {0xF7Fu, 0xF7Fu & ~0x400u}) {
        context->aaModeFlags = flags;
        ASSERT_EQ(RlAALightLoopUpdate(context, loop, 1, nullptr, 5), 0u);
        LtInt32 count = 0;
        double *points = nullptr, *normals = nullptr;
        const LtStatus status = LiAAContextGetSPPCoordsPw(loop, &count, &points);
        if (flags & 0x400) {
            ASSERT_EQ(status, 0u);
            ASSERT_EQ(count, 4);
            EXPECT_EQ(points[0], 1);
            EXPECT_EQ(points[4], 1);
        } else {
            EXPECT_EQ(status, kNotAvailable);
            EXPECT_EQ(LiAAContextGetSPPCoordsP(loop, &count, &points), kNotAvailable);
            EXPECT_EQ(LiAAContextGetSPPCoordsPwN(loop, &count, &points, &normals), kNotAvailable);
        }
        EXPECT_EQ(LiAAContextGetPPAreaPoly(loop, 3), nullptr) << flags;
        ASSERT_EQ(RlAALightLoopUpdate(context, loop, 2, nullptr, 5), 0u);
        EXPECT_EQ(loop->sppCoordsPw, RlAALightCoordsPw) << flags;
    }
}

// Outside a shadow test the outer context answers with the same
// arguments and the globals as they are.
TEST_F(LightLoopSamplerTest, OutsideAShadowTestTheOuterAnswerPassesUnchanged)
{
    const double occluder[3] = {0.5, 0.5, 3};
    At(occluder, kUp);
    LtInt32 count = 3;
    double *boxes = nullptr;
    ASSERT_EQ(LiAAContextGetDecomposedSTArea(loop, 2, 0.7, 1, &count, &boxes), 0u);
    EXPECT_EQ(boxes, g_seen.boxes);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(g_seen.mode, 2);
    EXPECT_EQ(g_seen.threshold, 0.7);
    EXPECT_EQ(g_seen.clamp, 1);
    EXPECT_EQ(g_seen.count, 3);
    EXPECT_EQ(g_seen.P[2], 3) << "the globals stay at the current point";
    EXPECT_EQ(g_seen.ds, 1);
}

// In a shadow test the outer context is asked at the saved point with the
// derivatives seen from the light: an occluder halfway to a light above
// doubles the s filter scale; a light level with the occluder (its ray
// along the saved plane) keeps factor 1. The occluder's globals come back.
TEST_F(LightLoopSamplerTest, InAShadowTestTheDerivativesAreSeenFromTheLight)
{
    struct Case
    {
        double light[3];
        double occluder[3];
        double ds;
    } cases[] = {{{0, 0, 10}, {0, 0, 5}, 2}, {{0, 0, 10}, {0, 0, 2.5}, 4.0 / 3}, {{10, 0, 5}, {0, 0, 5}, 1}};
    for (const Case &c : cases) {
        _LtLightSample sample{};
        const double length =
            std::sqrt(c.light[0] * c.light[0] + c.light[1] * c.light[1] + c.light[2] * c.light[2]);
        for (int i = 0; i < 3; ++i)
            sample.direction[i] = c.light[i] / length;
        sample.distance[0] = length;
        state->shadowLight = &sample;
        At(c.occluder, kUp);
        g_seen.calls = 0;
        ASSERT_EQ(Decompose(), 0u);
        ASSERT_EQ(g_seen.calls, 1);
        EXPECT_NEAR(g_seen.ds, c.ds, kExact) << c.occluder[2];
        EXPECT_NEAR(g_seen.dt, c.ds, kExact) << c.occluder[2];
        EXPECT_NEAR(g_seen.dPds[0], 1, kExact);
        EXPECT_EQ(g_seen.P[2], 0) << "asked at the saved point";
        EXPECT_EQ(globals->Pw[2], c.occluder[2]) << "the occluder's point is back";
        EXPECT_EQ(globals->ds, 1);
        EXPECT_EQ(globals->dPds[0], 1);
        const RlAAFootprint *f = RlAAFootprintOf(loop);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->lightPointValid, 1);
        EXPECT_NEAR(f->lightPoint[0], c.light[0], kExact);
        EXPECT_NEAR(f->lightPoint[2], c.light[2], kExact);
        state->shadowLight = nullptr;
    }
}

// The loop asks the context its outer kind's slot holds when asked: after
// the slot's context is replaced (and the old one freed) the new one
// answers, and a slot that now holds the loop itself answers nothing.
TEST_F(LightLoopSamplerTest, TheOuterSlotIsReadWhenAsked)
{
    LiAAContext *replacement = LiAAContextCreate();
    replacement->decomposedSTArea = OuterDecomposed;
    LiAAContext *old = outer;
    state->contexts[1] = replacement;
    LiAAContextDestroy(old);
    outer = replacement;
    ASSERT_EQ(Decompose(), 0u);
    EXPECT_EQ(g_seen.calls, 1);
    state->contexts[1] = loop;
    EXPECT_EQ(Decompose(), kNotAvailable);
    state->contexts[1] = outer;
    EXPECT_EQ(g_seen.calls, 1);
}

// Without a context active before the loop there is nothing to ask.
TEST_F(LightLoopSamplerTest, WithoutAnOuterContextNothingIsAnswered)
{
    state->kindDepth = 0;
    ASSERT_EQ(RlAALightLoopUpdate(context, loop, 7, nullptr, 5), 0u);
    EXPECT_EQ(Decompose(), kNotAvailable);
    LtInt32 count = 0;
    double *v = nullptr;
    EXPECT_EQ(LiAAContextGetSTAreaPoly(loop, 3, &count, &v), kNotAvailable);
    EXPECT_EQ(g_seen.calls, 0);
}

} // namespace
