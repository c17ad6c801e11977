// Interpolation plans: the interpolator each layout gets, the entries of
// its plan, re-planning when a rule changes, and what the fast and general
// interpolators write (weights, sources used, nearest choice, normalising,
// the parametric derivatives).
#include "GeometryTestFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using Plans = GeometryTest;

// Only the extra properties need naming: world comes in by itself, as an empty list still gets the
// world interpolator and every plan checked below starts with world at offset 0.
LtContents With(std::vector<LtNat32> ids)
{
    return LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data());
}

TEST_F(Plans, EachLayoutGetsItsInterpolator)
{
    const LtNat32 world = LI_PROP_VERT_WORLD;
    // The fast choice turns on world, normal and texture coordinates alone. Screen, covert and the
    // polygon plane leave it as it was, while one property such as colour or flags sends the whole
    // layout to the general interpolator, even with a normal beside it.
    struct Case
    {
        std::vector<LtNat32> ids;
        LtVertexInterpolateFunc expected;
    } cases[] = {
        {{}, RlVertexInterpolateWorld},
        {{LI_PROP_VERT_NORMAL}, RlVertexInterpolateWorldNormal},
        {{LI_PROP_VERT_TEXCOORDS}, RlVertexInterpolateWorldTexture},
        {{LI_PROP_VERT_NORMAL, LI_PROP_VERT_TEXCOORDS}, RlVertexInterpolateWorldNormalTexture},
        {{LI_PROP_VERT_SCREEN, LI_PROP_VERT_COVERT}, RlVertexInterpolateWorld},
        {{LI_PROP_VERT_NORMAL, LI_PROP_VERT_SCREEN}, RlVertexInterpolateWorldNormal},
        {{LI_PROP_VERT_COLOUR}, LiVertexInterpolate},
        {{LI_PROP_VERT_FLAGS}, LiVertexInterpolate},
        {{LI_PROP_VERT_TRANSPARENCY, LI_PROP_VERT_NORMAL}, LiVertexInterpolate},
        {{LI_PROP_VERT_PARAMETRICDERIVS}, LiVertexInterpolate},
        {{LI_PROP_POLY_PLANE}, RlVertexInterpolateWorld},
    };
    // Function addresses are compared, so this checks which interpolator was chosen and runs none
    // of them.
    for (const Case &c : cases) {
        LtContents contents = With(c.ids);
        ASSERT_NE(contents, nullptr);
        EXPECT_EQ(LiContentsGetVertexInterpolateFunc(contents), c.expected) << c.ids.size();
    }
    // Without world the general one serves.
    EXPECT_EQ(LiContentsGetVertexInterpolateFunc(LiContentsSubtract(nullptr, 1, &world)),
              LiVertexInterpolate);
    EXPECT_EQ(LiContentsGetVertexInterpolateFunc(nullptr), LiVertexInterpolate);
}

// A copy of a plan's entries that compares with plain lists. Each pair is a byte offset and a
// count, and the unit of the count differs: doubles in linear, bytes in nearest, vectors of three
// doubles in normalise.
struct Entries
{
    std::vector<std::pair<int, int>> linear, nearest, normalise;
    LtNat32 custom;
};

// Reads the plan afresh on each call, so a test can call it again after a rule change and see the
// new entries. A contents without a plan gives empty lists and a custom count of 0.
Entries EntriesOf(LtContents contents)
{
    const RlInterpolationPlan *plan = RlVertexInterpolationPlanGet(RlContentsLayout(contents, 3), nullptr);
    Entries e{};
    if (!plan)
        return e;
    for (LtNat32 i = 0; i < plan->linear; ++i)
        e.linear.emplace_back(RlPlanLinear(plan)[i].offset, RlPlanLinear(plan)[i].count);
    for (LtNat32 i = 0; i < plan->nearest; ++i)
        e.nearest.emplace_back(RlPlanNearest(plan)[i].offset, RlPlanNearest(plan)[i].count);
    for (LtNat32 i = 0; i < plan->normalise; ++i)
        e.normalise.emplace_back(RlPlanNormalise(plan)[i].offset, RlPlanNormalise(plan)[i].count);
    e.custom = plan->custom;
    return e;
}

TEST_F(Plans, PlanEntriesFollowTheRules)
{
    using V = std::vector<std::pair<int, int>>;
    // world 0 (3 doubles), normal 24 (3 doubles, 1 vector), next 48.
    Entries normal = EntriesOf(With({LI_PROP_VERT_NORMAL}));
    // The normal stands in two lists: its three doubles are blended first, and the result is then
    // scaled as one vector. World takes 3 * 8 = 24 bytes, which puts the normal at 24.
    EXPECT_EQ(normal.linear, (V{{0, 3}, {24, 3}}));
    EXPECT_EQ(normal.normalise, (V{{24, 1}}));
    EXPECT_TRUE(normal.nearest.empty());
    EXPECT_EQ(normal.custom, 0u);

    // world 0, derivs 24 (6 doubles, 2 vectors), next 72.
    Entries derivs = EntriesOf(With({LI_PROP_VERT_PARAMETRICDERIVS}));
    EXPECT_EQ(derivs.linear, (V{{0, 3}, {24, 6}}));
    // Six doubles from offset 24 make two vectors, so a single entry normalises both, each by
    // itself.
    EXPECT_EQ(derivs.normalise, (V{{24, 2}}));
    EXPECT_EQ(derivs.custom, 0u);

    // Both parametric properties: one custom function, no entries for them.
    Entries both = EntriesOf(With({LI_PROP_VERT_PARAMETRICDERIVS, LI_PROP_VERT_PARAMETRICCHANGE}));
    // Leaving the pair out of the linear list keeps it from being handled twice, once by an entry
    // and once by the custom function.
    EXPECT_EQ(both.linear, (V{{0, 3}}));
    EXPECT_TRUE(both.normalise.empty());
    EXPECT_EQ(both.custom, 1u);

    // Only the change pair: linear, 2 doubles at 24.
    Entries change = EntriesOf(With({LI_PROP_VERT_PARAMETRICCHANGE}));
    EXPECT_EQ(change.linear, (V{{0, 3}, {24, 2}}));

    // Flags take a nearest entry of their 4 bytes after the doubles.
    Entries flags = EntriesOf(With({LI_PROP_VERT_FLAGS}));
    EXPECT_EQ(flags.nearest, (V{{28, 4}}));
}

// A custom rule with the signature the plan expects. The test below uses it for its address and
// counts the custom entry it causes; it runs no interpolation.
LtStatus MarkByte(LtPrimitive, LtNat32, void *const *, const double *, void *dest)
{
    static_cast<unsigned char *>(dest)[31] = 0x5A;
    return 0;
}

// Takes one property through no rule, a linear rule, a custom function and back to no rule. Both
// contents are made before the first change, so the new answers must come from plans rebuilt for
// contents that already exist.
TEST_F(Plans, AChangedRuleRebuildsEveryPlanHoldingTheProperty)
{
    const LtNat32 extra = LiVertexDeclareProperty("app:weight", LtTypeFloat, 1);
    ASSERT_NE(extra, 0u);
    LtContents with = With({extra}), without = With({LI_PROP_VERT_NORMAL});
    EXPECT_EQ(LiContentsGetVertexInterpolateFunc(with), RlVertexInterpolateWorld) << "no rule, untouched";
    // The callback slot holds either a small rule constant cast to a function pointer or a real
    // function, so both kinds are set through the same call.
    ASSERT_EQ(LiPropertySetCallBack(extra, 21, reinterpret_cast<LtFunc>(kRlRuleLinear)), 0u);
    EXPECT_EQ(LiContentsGetVertexInterpolateFunc(with), LiVertexInterpolate);
    // A contents that lacks the property keeps its fast interpolator.
    EXPECT_EQ(LiContentsGetVertexInterpolateFunc(without), RlVertexInterpolateWorldNormal);
    EXPECT_EQ(EntriesOf(with).linear.size(), 2u);
    // The new rule replaces the linear one: the property moves from the linear list to the custom
    // count, which leaves world as the only linear entry.
    ASSERT_EQ(LiPropertySetCallBack(extra, 21, reinterpret_cast<LtFunc>(MarkByte)), 0u);
    EXPECT_EQ(EntriesOf(with).custom, 1u);
    EXPECT_EQ(EntriesOf(with).linear.size(), 1u);
    // Clearing the rule makes the property untouched again, so the fast interpolator returns.
    ASSERT_EQ(LiPropertySetCallBack(extra, 21, nullptr), 0u);
    EXPECT_EQ(LiContentsGetVertexInterpolateFunc(with), RlVertexInterpolateWorld);
    EXPECT_EQ(LiPropertySetCallBack(extra, 21, nullptr), 0u) << "the same rule again";
}

// A vertex record of a contents with values at chosen properties.
struct Vertex
{
    std::vector<unsigned char> bytes;
    // The bytes start at zero, so a property not listed reads as 0. Each list is copied as doubles
    // with no check against the property's size, so its length must fit the property and the
    // property must be in the contents.
    Vertex(LtContents c, std::initializer_list<std::pair<LtNat32, std::vector<double>>> values)
        : bytes(LiContentsGetEntitySize(c, 8))
    {
        for (const auto &[id, v] : values)
            std::memcpy(bytes.data() + LiContentsFindOffset(c, id), v.data(), v.size() * sizeof(double));
    }
    // The pointer leads into this vertex's own bytes and is good only while they live.
    const double *At(LtContents c, LtNat32 id) const
    {
        return reinterpret_cast<const double *>(bytes.data() + LiContentsFindOffset(c, id));
    }
};

// Runs the fast and the general interpolator on the same input. With three sources they must
// differ, and with four they must agree.
TEST_F(Plans, FastInterpolatorsUseTwoSourcesUnlessGivenFour)
{
    LtContents c = With({LI_PROP_VERT_NORMAL, LI_PROP_VERT_TEXCOORDS});
    ASSERT_EQ(LiContentsGetVertexInterpolateFunc(c), RlVertexInterpolateWorldNormalTexture);
    Vertex a(c, {{1025, {0, 0, 0}}, {1030, {1, 0, 0}}, {1034, {0, 0}}, {1026, {0}}});
    Vertex b(c, {{1025, {2, 4, 6}}, {1030, {0, 1, 0}}, {1034, {1, 3}}});
    Vertex far(c, {{1025, {100, 100, 100}}, {1030, {0, 0, 1}}, {1034, {50, 50}}});
    Vertex d(c, {{1025, {-8, 0, 8}}, {1030, {0, 0, -1}}, {1034, {-4, 4}}});
    void *three[] = {a.bytes.data(), b.bytes.data(), far.bytes.data()};
    // The third weight is huge so that any use of the third source shows. Two sources give world x
    // = 0.5 * 0 + 0.5 * 2 = 1; with the third it becomes 1 + 100 * 100 = 10001. The weights are
    // not divided by their sum.
    const double w3[] = {0.5, 0.5, 100};
    for (LtVertexInterpolateFunc f : {LiContentsGetVertexInterpolateFunc(c), LiVertexInterpolate}) {
        Vertex out(c, {{1026, {7}}});
        ASSERT_EQ(f(nullptr, c, 3, three, w3, out.bytes.data()), 0u);
        const double *world = out.At(c, 1025), *normal = out.At(c, 1030), *tex = out.At(c, 1034);
        if (f == LiVertexInterpolate) {
            // The general one takes every source.
            EXPECT_EQ(world[0], 10001.0);
            continue;
        }
        EXPECT_EQ(std::vector<double>(world, world + 3), (std::vector<double>{1, 2, 3}));
        // The blend (0.5, 0.5, 0) has length sqrt(0.5), and 0.5 / sqrt(0.5) is sqrt(0.5) again.
        EXPECT_NEAR(normal[0], std::sqrt(0.5), 1e-15);
        EXPECT_NEAR(normal[1], std::sqrt(0.5), 1e-15);
        EXPECT_EQ(normal[2], 0.0);
        EXPECT_EQ(std::vector<double>(tex, tex + 2), (std::vector<double>{0.5, 1.5}));
        EXPECT_EQ(*out.At(c, 1026), 7.0) << "next is not touched";
    }
    // With four sources every one counts, the same as the general one.
    void *four[] = {a.bytes.data(), b.bytes.data(), far.bytes.data(), d.bytes.data()};
    // World x is (0 + 2 + 100 - 8) / 4 = 23.5. The last two normals cancel, so the blend before
    // scaling is (0.25, 0.25, 0).
    const double w4[] = {0.25, 0.25, 0.25, 0.25};
    Vertex fast(c, {}), general(c, {});
    ASSERT_EQ(RlVertexInterpolateWorldNormalTexture(nullptr, c, 4, four, w4, fast.bytes.data()), 0u);
    ASSERT_EQ(LiVertexInterpolate(nullptr, c, 4, four, w4, general.bytes.data()), 0u);
    EXPECT_EQ(std::vector<double>(fast.At(c, 1025), fast.At(c, 1025) + 3),
              (std::vector<double>{23.5, 26, 28.5}));
    for (LtNat32 id : {1025u, 1030u, 1034u})
        for (int i = 0; i < (id == 1034 ? 2 : 3); ++i)
            EXPECT_NEAR(fast.At(c, id)[i], general.At(c, id)[i], 1e-12) << id << " " << i;
}

// Flags cannot be blended, so one source supplies them whole, while colour and normal in the same
// record are still weighted sums.
TEST_F(Plans, TheGeneralInterpolatorTakesNearestFromTheHeaviestEarliestSource)
{
    LtContents c = With({LI_PROP_VERT_FLAGS, LI_PROP_VERT_COLOUR, LI_PROP_VERT_NORMAL});
    const int32_t flags = LiContentsFindOffset(c, LI_PROP_VERT_FLAGS);
    std::vector<Vertex> v;
    for (LtNat32 f : {11u, 22u, 33u}) {
        v.emplace_back(c, std::initializer_list<std::pair<LtNat32, std::vector<double>>>{
                              {1028, {double(f), 0, 1}}, {1030, {0, 3, 4}}});
        // Flags are a 4-byte integer, so they are copied in raw; the constructor's lists could
        // only store doubles.
        std::memcpy(v.back().bytes.data() + flags, &f, 4);
    }
    void *sources[] = {v[0].bytes.data(), v[1].bytes.data(), v[2].bytes.data()};
    struct Case
    {
        // On a tie the earlier source wins: 0.2, 0.4, 0.4 picks the second source, and three equal
        // weights pick the first.
        std::vector<double> weights;
        LtNat32 flags;
    } cases[] = {
        {{0.5, 0.5, 0}, 11},
        {{0.2, 0.4, 0.4}, 22},
        {{0.1, 0.2, 0.7}, 33},
        {{0.3, 0.3, 0.3}, 11},
    };
    for (const Case &k : cases) {
        Vertex out(c, {});
        ASSERT_EQ(LiVertexInterpolate(nullptr, c, 3, sources, k.weights.data(), out.bytes.data()), 0u);
        LtNat32 got = 0;
        std::memcpy(&got, out.bytes.data() + flags, 4);
        EXPECT_EQ(got, k.flags) << k.weights[0];
        const double *n = out.At(c, 1030);
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-15);
        // Every source has the normal (0, 3, 4), so the blend keeps that direction whatever the
        // weights: 3 / 5 = 0.6 even where they sum to 0.9.
        EXPECT_NEAR(n[1], 0.6, 1e-15);
        // The plain weighted sum again: weights of 0.3 each give 19.8, not the mean 22.
        EXPECT_NEAR(out.At(c, 1028)[0], 11 * k.weights[0] + 22 * k.weights[1] + 33 * k.weights[2], 1e-12);
    }
}

} // namespace
