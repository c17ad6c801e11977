// Anti-aliasing quality and modes: each quality level's sample counts as a
// render thread starts (other levels keep the counts), a quality set during
// a render reaching only later threads, the s-t range methods each mode
// flag installs per purpose, the change counter, and the s-t ranges of the
// context methods over a test sampler.
#include "ShadingFixture.h"
#include "si_aautl.h"
#include "si_tex.h"

#include <array>
#include <cmath>

namespace
{

constexpr LtStatus kNotAvailable = 0x20000102;

using Counts = std::array<LtInt32, 3>;

// A test sampler's answers and what it was asked.
struct TestSampler
{
    std::vector<double> boxes;    // six reals each
    std::vector<double> vertices; // three reals each
    LtStatus status = 0;
    LtInt32 mode = -1, clamp = -1, countIn = -1, code = -1;
    double threshold = -1;
};
TestSampler &Sampler()
{
    static TestSampler sampler;
    return sampler;
}

LtStatus Decomposed(LiAAContext *, LtInt32 mode, double threshold, LtInt32 clamp, LtInt32 *count,
                    double **boxes)
{
    TestSampler &s = Sampler();
    s.mode = mode, s.threshold = threshold, s.clamp = clamp, s.countIn = *count;
    *count = LtInt32(s.boxes.size() / 6);
    *boxes = s.boxes.data();
    return s.status;
}

LtStatus AreaPoly(LiAAContext *, LtInt32 code, LtInt32 *count, double **vertices)
{
    TestSampler &s = Sampler();
    s.code = code;
    *count = LtInt32(s.vertices.size() / 3);
    *vertices = s.vertices.data();
    return s.status;
}

class AAModeTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        Sampler() = TestSampler{};
        ShadingTest::SetUp();
        context = RlShadingContextGet();
        ASSERT_NE(context, nullptr);
        state = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override
    {
        if (active) {
            state->contexts[kRlAAKindLightLoop] = saved;
            LiAAContextDestroy(active);
        }
        ShadingTest::TearDown();
    }
    static void Set(LtNat32 code, LtNat32 value, LtNat32 type)
    {
        const LtData data = RlDataNat32(value, type);
        ASSERT_EQ(LiControlSet(code, &data), 0u);
    }
    // The counts a render thread started now works with.
    Counts ThreadCounts()
    {
        void *copy = nullptr;
        EXPECT_EQ(RlShadingContextCopy(context, &copy), 0u);
        return StartedCounts(static_cast<RlShadingContext *>(copy));
    }
    static Counts StartedCounts(RlShadingContext *copy)
    {
        EXPECT_EQ(LiAAContextInitThread(copy, 1, nullptr), 0u);
        auto *s = static_cast<RlAAState *>(copy->aaState);
        const Counts counts{s->sampleCounts[0], s->sampleCounts[1], s->sampleCounts[2]};
        EXPECT_EQ(LiAAContextTermThread(copy, 2, nullptr), 0u);
        EXPECT_EQ(RlShadingContextFree(copy), 0u);
        return counts;
    }
    // A context of the test sampler, active in the light-loop slot.
    LiAAContext *Activate()
    {
        active = LiAAContextCreate();
        active->decomposedSTArea = Decomposed;
        active->stAreaPoly = AreaPoly;
        saved = state->contexts[kRlAAKindLightLoop];
        state->contexts[kRlAAKindLightLoop] = active;
        state->activeKind = kRlAAKindLightLoop;
        state->contextsOn = 1;
        return active;
    }
    RlShadingContext *context = nullptr;
    RlAAState *state = nullptr;
    LiAAContext *active = nullptr, *saved = nullptr;
};

} // namespace

TEST_F(AAModeTest, EachQualityGivesItsSampleCountsAndOthersKeepThem)
{
    LtData value{};
    ASSERT_EQ(LiControlGet(0x5001B, &value), 0u);
    EXPECT_EQ(value.type, LtTypeEnum);
    EXPECT_EQ(value.value.i32, 2);
    EXPECT_EQ(ThreadCounts(), (Counts{1, 6, 2}));
    // Each row starts from the counts the row before left.
    struct Case
    {
        LtInt32 quality;
        Counts counts;
    } const cases[] = {{1, {1, 3, 1}},   {5, {8, 18, 9}}, {3, {8, 18, 9}}, {0, {8, 18, 9}},
                       {-1, {8, 18, 9}}, {4, {3, 9, 5}},  {6, {3, 9, 5}},  {2, {1, 6, 2}}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.quality);
        Set(0x5001B, LtNat32(k.quality), LtTypeEnum);
        ASSERT_EQ(LiControlGet(0x5001B, &value), 0u);
        // The value is kept as set, whatever it is.
        EXPECT_EQ(value.value.i32, k.quality);
        EXPECT_EQ(ThreadCounts(), k.counts);
        // The main state's counts follow when its own thread starts.
        ASSERT_EQ(LiAAContextInitThread(context, 1, nullptr), 0u);
        EXPECT_EQ((Counts{state->sampleCounts[0], state->sampleCounts[1], state->sampleCounts[2]}), k.counts);
        ASSERT_EQ(LiAAContextTermThread(context, 2, nullptr), 0u);
    }
}

TEST_F(AAModeTest, AQualitySetDuringARenderReachesOnlyLaterThreads)
{
    void *earlier = nullptr;
    ASSERT_EQ(RlShadingContextCopy(context, &earlier), 0u);
    Set(0x5001B, 5, LtTypeEnum);
    void *later = nullptr;
    ASSERT_EQ(RlShadingContextCopy(context, &later), 0u);
    EXPECT_EQ(StartedCounts(static_cast<RlShadingContext *>(earlier)), (Counts{1, 6, 2}));
    EXPECT_EQ(StartedCounts(static_cast<RlShadingContext *>(later)), (Counts{8, 18, 9}));
}

TEST_F(AAModeTest, ModeFlagsChooseTheRangeMethodOfEachPurpose)
{
    LtData value{};
    ASSERT_EQ(LiControlGet(0x5001C, &value), 0u);
    EXPECT_EQ(value.type, LtTypeBitfield);
    EXPECT_EQ(value.value.n32, 0xF7Fu);
    // Purposes: pixel polygon, default, light loop, baking and patches.
    struct Case
    {
        LtNat32 flags;
        std::array<bool, 4> context;
    } const cases[] = {
        {0xF7F, {true, true, true, true}},          {0, {false, false, false, false}},
        {0x8, {true, false, false, false}},         {0x10, {false, true, false, false}},
        {0x200, {false, false, true, false}},       {0x800, {false, false, false, true}},
        {0xFFFFF5E7, {false, false, false, false}}, {0xFFFFFFFF, {true, true, true, true}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.flags);
        Set(0x5001C, k.flags, LtTypeBitfield);
        ASSERT_EQ(LiControlGet(0x5001C, &value), 0u);
        EXPECT_EQ(value.value.n32, k.flags);
        for (int purpose = 0; purpose < 4; ++purpose) {
            EXPECT_EQ(state->stRange[purpose],
                      k.context[purpose] ? RlAASTRangeFromContext : RlAASTRangeFromPixelPolygon)
                << purpose;
            EXPECT_EQ(state->stRangeExtended[purpose], k.context[purpose]
                                                           ? RlAASTRangeExtendedFromContext
                                                           : RlAASTRangeExtendedFromPixelPolygon)
                << purpose;
        }
    }
}

TEST_F(AAModeTest, OnlyChangedFlagsAdvanceTheChangeCounter)
{
    struct Case
    {
        LtNat32 flags;
        LtNat32 advance;
    } const cases[] = {{0xF7F, 0}, {0x7F, 1}, {0x7F, 0}, {0, 1}, {0, 0}, {0xF7F, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.flags);
        const LtNat32 before = RlShaderChangeCountGet();
        Set(0x5001C, k.flags, LtTypeBitfield);
        EXPECT_EQ(RlShaderChangeCountGet() - before, k.advance);
    }
}

TEST_F(AAModeTest, TheFlagsBit0ChoosesTheStorageOfTexturesBuiltLater)
{
    unsigned char texels[12] = {};
    struct Case
    {
        LtNat32 flags;
        LtInt32 bytes, floats;
    } const cases[] = {{0xF7F, kRlTextureByteTable, kRlTextureFloatTable},
                       {0xF7E, kRlTextureBytePyramid, kRlTextureFloatPyramid},
                       {0x1, kRlTextureByteTable, kRlTextureFloatTable}};
    for (const Case &k : cases) {
        Set(0x5001C, k.flags, LtTypeBitfield);
        RlTexture *bytes = RlTextureBuild(0, 0, texels, 0, 3, 2, 2, 0, nullptr);
        RlTexture *floats = RlTextureBuild(0, 0, texels, 3, 1, 1, 3, 0, nullptr);
        ASSERT_NE(bytes, nullptr);
        ASSERT_NE(floats, nullptr);
        EXPECT_EQ(bytes->storage, k.bytes) << k.flags;
        EXPECT_EQ(floats->storage, k.floats) << k.flags;
        RlTextureRelease(bytes, 0);
        RlTextureRelease(floats, 0);
    }
}

TEST_F(AAModeTest, TheContextRangeIsTheFirstBoxOfItsDecomposition)
{
    double range[4] = {9, 9, 9, 9};
    EXPECT_EQ(RlAASTRangeFromContext(context, range), kNotAvailable);
    LiAAContext *c = Activate();
    Sampler().boxes = {0.25, 0.5, -1, 0.75, 7, 7, 0, 1, 0, 1, 0, 0};
    ASSERT_EQ(RlAASTRangeFromContext(context, range), 0u);
    EXPECT_EQ(std::vector<double>(range, range + 4), (std::vector<double>{0.25, 0.5, -1, 0.75}));
    EXPECT_EQ(Sampler().mode, 1);
    EXPECT_EQ(Sampler().threshold, 0.45);
    EXPECT_EQ(Sampler().clamp, 0);
    EXPECT_EQ(Sampler().countIn, 1);
    // The sampler's failure passes on; no box, a disabled context, or
    // contexts off give no range.
    Sampler().status = 0x20000002;
    EXPECT_EQ(RlAASTRangeFromContext(context, range), 0x20000002u);
    Sampler().status = 0;
    Sampler().boxes.clear();
    EXPECT_EQ(RlAASTRangeFromContext(context, range), kNotAvailable);
    Sampler().boxes = {0, 1, 0, 1, 0, 0};
    c->enabled = 0;
    EXPECT_EQ(RlAASTRangeFromContext(context, range), kNotAvailable);
    c->enabled = 1;
    state->contextsOn = 0;
    EXPECT_EQ(RlAASTRangeFromContext(context, range), kNotAvailable);
    state->contextsOn = 1;
    state->activeKind = 0;
    EXPECT_EQ(RlAASTRangeFromContext(context, range), kNotAvailable);
}

TEST_F(AAModeTest, TheExtendedContextRangeBoundsTheAreaAlongBothDiagonals)
{
    Activate();
    const double h = std::sqrt(0.5);
    struct Case
    {
        const char *name;
        std::vector<double> vertices;
        std::array<double, 4> range, diagonal;
    } const cases[] = {
        {"one vertex", {0.3, 0.6, 5}, {0.3, 0.3, 0.6, 0.6}, {0.3, 0.3, 0.9, 0.9}},
        {"square turned 45 degrees", {h, 0, 0, 0, h, 0, -h, 0, 0, 0, -h, 0}, {-h, h, -h, h}, {-h, h, -h, h}},
        {"unit square", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 0, 1}, {-1, 1, 0, 2}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Sampler().vertices = k.vertices;
        std::array<double, 4> range{}, diagonal{};
        ASSERT_EQ(RlAASTRangeExtendedFromContext(context, range.data(), diagonal.data()), 0u);
        EXPECT_EQ(Sampler().code, 3);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(range[i], k.range[i], 1e-15) << i;
            EXPECT_NEAR(diagonal[i], k.diagonal[i], 1e-15) << i;
        }
    }
    Sampler().vertices.clear();
    std::array<double, 4> range{}, diagonal{};
    EXPECT_EQ(RlAASTRangeExtendedFromContext(context, range.data(), diagonal.data()), kNotAvailable);
}

TEST_F(AAModeTest, WithoutAPixelPolygonThePixelPolygonMethodsGiveNoRange)
{
    // This module's kit holds no filter module: the renderer has no pixel
    // polygon to give.
    double range[4] = {}, diagonal[4] = {};
    EXPECT_EQ(RlAASTRangeFromPixelPolygon(context, range), kNotAvailable);
    EXPECT_EQ(RlAASTRangeExtendedFromPixelPolygon(context, range, diagonal), kNotAvailable);
}
