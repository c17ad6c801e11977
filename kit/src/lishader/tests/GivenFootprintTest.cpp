// The samplers of footprints the caller gives: the fixed box in s-t and
// its widths, the explicit polygon's count, s-t vertices and bounding box,
// argument types and numbers they refuse, the world box's corner lists,
// and the explicit polygon's world points; copies for a thread.
#include "ShadingFixture.h"
#include "si_aanrc.h"
#include "si_aautl.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr LtStatus kBadValue = 0x2000000A, kNotAvailable = 0x20000102;
constexpr double kExact = 1e-12;

LtData Real(double v)
{
    LtData d{};
    d.type = 3;
    d.value.d = v;
    return d;
}

LtData Integer(LtInt32 v)
{
    LtData d{};
    d.type = 2;
    d.value.i32 = v;
    return d;
}

LtData Address(LtNat32 type, const void *p)
{
    LtData d{};
    d.type = type;
    d.value.ptr = const_cast<void *>(p);
    return d;
}

class GivenFootprintTest : public ShadingTest
{
protected:
    void TearDown() override
    {
        for (LiAAContext *c : made)
            LiAAContextDestroy(c);
        ShadingTest::TearDown();
    }
    LiAAContext *Make(bool explicitPolygon, LtInt32 ppType = 0)
    {
        LiAAContext *c = LiAAContextCreate();
        EXPECT_NE(c, nullptr);
        made.push_back(c);
        EXPECT_EQ(LiAAContextSTConfigure(c, explicitPolygon ? 4 : 3, explicitPolygon ? 7 : 6), 0u);
        if (ppType) {
            EXPECT_EQ(LiAAContextPPConfigure(c, ppType, explicitPolygon ? 7 : 6), 0u);
        }
        return c;
    }
    std::vector<double> Box(LiAAContext *c, LtInt32 clamp = 0)
    {
        LtInt32 count = 8;
        double *boxes = nullptr;
        EXPECT_EQ(LiAAContextGetDecomposedSTArea(c, 1, 0.45, clamp, &count, &boxes), 0u);
        EXPECT_EQ(count, 1);
        return boxes ? std::vector<double>(boxes, boxes + 4) : std::vector<double>{};
    }
    std::vector<LiAAContext *> made;
};

void ExpectBox(const std::vector<double> &got, double smin, double smax, double tmin, double tmax,
               const std::string &what)
{
    ASSERT_EQ(got.size(), 4u) << what;
    EXPECT_NEAR(got[0], smin, kExact) << what;
    EXPECT_NEAR(got[1], smax, kExact) << what;
    EXPECT_NEAR(got[2], tmin, kExact) << what;
    EXPECT_NEAR(got[3], tmax, kExact) << what;
}

// The fixed box starts 0.005 wide round (s, t); widths set it, 0 gives a
// box of no width, a negative width (or one that is not a number) is
// refused and leaves no width; the clamp raises it to the minima and cuts
// it at 0.4999.
TEST_F(GivenFootprintTest, TheFixedBoxHasItsWidthsRoundTheShadingPoint)
{
    LiAAContext *c = Make(false);
    globals->s = 0.25, globals->t = 0.75;
    ExpectBox(Box(c), 0.2475, 0.2525, 0.7475, 0.7525, "default");
    LtInt32 count = 0;
    double *v = nullptr;
    ASSERT_EQ(LiAAContextGetSTAreaPoly(c, 3, &count, &v), 0u);
    ASSERT_EQ(count, 4);
    const double want[4][2] = {{0.2475, 0.7475}, {0.2475, 0.7525}, {0.2525, 0.7525}, {0.2525, 0.7475}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(v[3 * k], want[k][0], kExact) << k;
        EXPECT_NEAR(v[3 * k + 1], want[k][1], kExact) << k;
    }
    struct Case
    {
        LtNat32 argument;
        double width;
        LtStatus status;
        double halfS, halfT;
    } cases[] = {
        {1, 0.2, 0, 0.1, 0.0025},      {2, 0.04, 0, 0.1, 0.02},   {1, 0, 0, 0, 0.02},
        {1, -0.5, kBadValue, 0, 0.02}, {2, NAN, kBadValue, 0, 0}, {2, 3, 0, 0, 1.5},
    };
    for (const Case &k : cases) {
        const std::string what =
            "argument " + std::to_string(k.argument) + " width " + std::to_string(k.width);
        const LtData value = Real(k.width);
        EXPECT_EQ(LiAAContextSTSetArg(c, k.argument, &value), k.status) << what;
        ExpectBox(Box(c), 0.25 - k.halfS, 0.25 + k.halfS, 0.75 - k.halfT, 0.75 + k.halfT, what);
    }
    LtData got{};
    ASSERT_EQ(LiAAContextSTGetArg(c, 2, &got), 0u);
    EXPECT_EQ(got.type, 3u);
    EXPECT_EQ(got.value.d, 3);
    // The clamp: s raised to its minimum, t cut at 0.4999.
    RlAAState *state = static_cast<RlAAState *>(context->aaState);
    state->minHalfS = 0.01;
    ExpectBox(Box(c, 1), 0.24, 0.26, 0.75 - 0.4999, 0.75 + 0.4999, "clamped");
    state->minHalfS = 0;
}

// Counts 0 and 21 are refused and the old count stays; the unit square's
// bounding box is (0, 1, 0, 1); wrong types and other numbers answer
// 0x20000102.
TEST_F(GivenFootprintTest, TheExplicitPolygonKeepsItsCountAndBoundsItsVertices)
{
    LiAAContext *c = Make(true);
    EXPECT_EQ(c->samplerType, 4);
    LtData value = Integer(4);
    ASSERT_EQ(LiAAContextSTSetArg(c, 3, &value), 0u);
    const double s[4] = {0, 1, 1, 0}, t[4] = {0, 0, 1, 1};
    value = Address(14, s);
    ASSERT_EQ(LiAAContextSTSetArg(c, 4, &value), 0u);
    value = Address(14, t);
    ASSERT_EQ(LiAAContextSTSetArg(c, 5, &value), 0u);
    ExpectBox(Box(c), 0, 1, 0, 1, "unit square");
    for (LtInt32 bad : {0, 21, -1}) {
        value = Integer(bad);
        EXPECT_EQ(LiAAContextSTSetArg(c, 3, &value), kBadValue) << bad;
        LtData got{};
        ASSERT_EQ(LiAAContextSTGetArg(c, 3, &got), 0u);
        EXPECT_EQ(got.value.i32, 4) << bad;
    }
    LtInt32 count = 0;
    double *v = nullptr;
    ASSERT_EQ(LiAAContextGetSTAreaPoly(c, 3, &count, &v), 0u);
    ASSERT_EQ(count, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[3 * k], s[k]);
        EXPECT_EQ(v[3 * k + 1], t[k]);
    }
    struct Refusal
    {
        LtNat32 argument;
        LtData value;
    } refusals[] = {{3, Real(4)},    {4, Integer(1)}, {6, Address(14, s)},
                    {1, Integer(1)}, {0, Integer(4)}, {9, Integer(4)}};
    for (const Refusal &r : refusals)
        EXPECT_EQ(LiAAContextSTSetArg(c, r.argument, &r.value), kNotAvailable) << r.argument;
    ExpectBox(Box(c), 0, 1, 0, 1, "after the refusals");
}

// The world box answers its corners P - U, P - W, P + U, P + W with its
// normal four times; the explicit polygon answers its world points and
// normals; neither has an area polygon without a current primitive.
TEST_F(GivenFootprintTest, TheWorldFormsAnswerTheirCorners)
{
    LiAAContext *box = Make(false, 3);
    const double axes[6] = {0.5, 0, 0, 0, 0.25, 0};
    LtData value = Address(11, axes);
    ASSERT_EQ(LiAAContextPPSetArg(box, 8, &value), 0u);
    LtData normal{};
    normal.type = 8;
    normal.value.v[0] = 0, normal.value.v[1] = 0, normal.value.v[2] = 1;
    ASSERT_EQ(LiAAContextPPSetArg(box, 9, &normal), 0u);
    globals->Pw = globals->storagePw;
    globals->Pw[0] = 1, globals->Pw[1] = 2, globals->Pw[2] = 3;
    globals->transform = nullptr;
    LtInt32 count = 0;
    double *points = nullptr, *normals = nullptr;
    ASSERT_EQ(LiAAContextGetSPPCoordsPwN(box, &count, &points, &normals), 0u);
    ASSERT_EQ(count, 4);
    const double want[4][3] = {{0.5, 2, 3}, {1, 1.75, 3}, {1.5, 2, 3}, {1, 2.25, 3}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(points[3 * k + i], want[k][i]) << k << " " << i;
            EXPECT_EQ(normals[3 * k + i], i == 2 ? 1 : 0) << k << " " << i;
        }
    ASSERT_EQ(LiAAContextGetSPPCoordsP(box, &count, &points), 0u);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(points[0], 0.5);
    EXPECT_EQ(LiAAContextGetPPAreaPoly(box, 3), nullptr);

    LiAAContext *polygon = Make(true, 4);
    value = Integer(6);
    ASSERT_EQ(LiAAContextSTSetArg(polygon, 3, &value), 0u);
    const double pw[18] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 2, 0, -1, 0.5, 0};
    value = Address(11, pw);
    ASSERT_EQ(LiAAContextSTSetArg(polygon, 6, &value), 0u);
    ASSERT_EQ(LiAAContextGetSPPCoordsPw(polygon, &count, &points), 0u);
    ASSERT_EQ(count, 6);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(points[i], pw[i]) << i;
}

// A thread's copy has a record of its own.
TEST_F(GivenFootprintTest, ACopyHasARecordOfItsOwn)
{
    LiAAContext *c = Make(false);
    const LtData value = Real(0.1);
    ASSERT_EQ(LiAAContextSTSetArg(c, 1, &value), 0u);
    LiAAContext *copy = LiAAContextCopy(c);
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    EXPECT_NE(copy->privateData, c->privateData);
    const LtData other = Real(0.3);
    ASSERT_EQ(LiAAContextSTSetArg(copy, 1, &other), 0u);
    globals->s = globals->t = 0;
    ExpectBox(Box(c), -0.05, 0.05, -0.0025, 0.0025, "source");
    ExpectBox(Box(copy), -0.15, 0.15, -0.0025, 0.0025, "copy");
}

} // namespace
