// Fragment lists: ordering, merging, trimming and compositing one pixel,
// each case with the colours it must give.
#include "FragmentFixture.h"
#include "PythonOracle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

namespace
{

using Fragments = FragmentFixture;

// Each byte of a mask is one row of eight samples, the top row in the highest byte, so these two
// masks of 24 samples overlap in the middle two rows, 16 samples.
constexpr LtNat32 kTopThreeRows = 0xFFFFFF00u, kBottomThreeRows = 0x00FFFFFFu;

// The tolerance absorbs rounding in blended sums. A wrong component count ends this helper before
// it reads past the vector, but the calling test carries on, since a fatal assertion returns just
// from the function it stands in.
void ExpectColour(const std::vector<double> &got, double r, double g, double b)
{
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0], r, 1e-12);
    EXPECT_NEAR(got[1], g, 1e-12);
    EXPECT_NEAR(got[2], b, 1e-12);
}

TEST_F(Fragments, OneOpaqueFragmentGivesItsColourAndFullCoverage)
{
    TestSurface red{{0.9, 0.2, 0.1}, {0, 0, 0}, 1.0, 0};
    RlFragment f = Make(&red, kRlFullMask, 100, 200, 1);
    // Composites the fragment directly, with nothing behind it, before the same fragment goes
    // through the whole pixel path below.
    const RlCompositeResult r = RlFragmentComposite(&context, &f, nullptr, kRlFullMask, 1.0, 0, 1.0);
    EXPECT_DOUBLE_EQ(r.coverage, 1.0);
    EXPECT_DOUBLE_EQ(r.alpha, 1.0);
    EXPECT_DOUBLE_EQ(r.colour[0], 0.9);
    EXPECT_DOUBLE_EQ(r.colour[1], 0.2);
    EXPECT_DOUBLE_EQ(r.colour[2], 0.1);

    // Through a whole pixel, full-pixel and edge-pixel mode alike; the
    // pixel alpha, column and u move on.
    for (bool edge : {false, true}) {
        ExpectColour(Resolve({&f}, edge), 0.9, 0.2, 0.1);
        EXPECT_DOUBLE_EQ(alpha, 1.0);
    }
    // These values have built up over both resolves above, so adding or removing a mode in the
    // loop changes them.
    EXPECT_EQ(column, 6);
    EXPECT_DOUBLE_EQ(u, 0.5);
    // One shading came from the direct composite and one from each of the two resolves: a fragment
    // used again for another pixel is shaded again.
    EXPECT_EQ(red.shaded, 3);
}

// What lies behind is scaled per channel by the front fragment's transparency and added to its
// colour. Here that gives 0.2 + 0.2 = 0.4 red, 0.1 + 0.4 = 0.5 green and 0 + 0.3 = 0.3 blue.
TEST_F(Fragments, HalfTransparentFragmentAddsHalfTheColourBehind)
{
    TestSurface glass{{0.2, 0.1, 0.0}, {0.5, 0.5, 0.5}, 1.0, 0};
    TestSurface wall{{0.4, 0.8, 0.6}, {0, 0, 0}, 1.0, 0};
    RlFragment front = Make(&glass, kRlFullMask, 100, 100, 7);
    RlFragment back = Make(&wall, kRlFullMask, 500, 500, 3);
    // Added back first: the sort puts the glass in front.
    ExpectColour(Resolve({&back, &front}, false), 0.2 + 0.5 * 0.4, 0.1 + 0.5 * 0.8, 0.0 + 0.5 * 0.6);
    // The glass lets half the light through, yet the opaque wall behind it brings the pixel alpha
    // to 1.
    EXPECT_DOUBLE_EQ(alpha, 1.0);
    EXPECT_EQ(glass.shaded, 1);
    EXPECT_EQ(wall.shaded, 1);
}

// The shading counters are the real check, because the colour alone would be the same if the
// hidden surfaces were shaded and then discarded. Both settings of trim must skip the work,
// whether the hidden fragments stay in the list or not.
TEST_F(Fragments, FragmentBehindAnOpaqueFullOneIsNotShaded)
{
    for (bool trim : {false, true}) {
        TestSurface near{{1.0, 0.0, 0.0}, {0, 0, 0}, 1.0, 0};
        TestSurface far{{0.0, 1.0, 0.0}, {0, 0, 0}, 1.0, 0};
        TestSurface farther{{0.0, 0.0, 1.0}, {0.5, 0.5, 0.5}, 1.0, 0};
        RlFragment a = Make(&near, kRlFullMask, 10, 20, 5);
        // Covers the lower two rows and lies wholly behind the near fragment in depth, so it has
        // no sample of its own to show.
        RlFragment b = Make(&far, 0x0000FFFFu, 30, 40, 1);
        RlFragment c = Make(&farther, kRlFullMask, 50, 60, 2);
        ExpectColour(Resolve({&c, &b, &a}, true, trim), 1.0, 0.0, 0.0);
        EXPECT_EQ(near.shaded, 1) << trim;
        EXPECT_EQ(far.shaded, 0) << trim;
        EXPECT_EQ(farther.shaded, 0) << trim;
        // Trimming cuts the list behind the opaque full fragment.
        EXPECT_EQ(context.array.count, trim ? 1 : 3);
    }
}

// Fragments on one plane have no depth order to decide a shared sample, so the lower key takes it
// and the other loses it from its mask. Without that, the 16 shared samples would count twice and
// the areas would add up to 1.5.
TEST_F(Fragments, CoplanarFragmentsShareTheirSamplesOnceForTheLowerKey)
{
    struct Case
    {
        LtNat32 topKey, bottomKey;
        LtNat32 topMask, bottomMask;
        // The part of the pixel left to the top fragment: one row is 8 / 32 = 0.25, three rows are
        // 24 / 32 = 0.75.
        double topShare;
    } cases[] = {
        {2, 1, 0xFF000000u, kBottomThreeRows, 0.25}, // the bottom one keeps rows 1 and 2
        {1, 2, kTopThreeRows, 0x000000FFu, 0.75},    // the top one keeps them
    };
    for (const Case &c : cases) {
        TestSurface red{{1.0, 0.0, 0.0}, {0, 0, 0}, 1.0, 0};
        TestSurface blue{{0.0, 0.0, 1.0}, {0, 0, 0}, 1.0, 0};
        RlFragment top = Make(&red, kTopThreeRows, 100, 100, c.topKey);
        RlFragment bottom = Make(&blue, kBottomThreeRows, 100, 100, c.bottomKey);
        const std::vector<double> pixel = Resolve({&top, &bottom}, true);
        EXPECT_EQ(top.mask, c.topMask) << c.topKey;
        EXPECT_EQ(bottom.mask, c.bottomMask) << c.topKey;
        // Taking samples away must also update the stored area, which is what weights the colours
        // in edge-pixel mode.
        EXPECT_DOUBLE_EQ(top.area + bottom.area, 1.0);
        ExpectColour(pixel, c.topShare, 0.0, 1.0 - c.topShare);
    }
    // A fragment whose samples all go to the other is dropped.
    TestSurface red{{1.0, 0.0, 0.0}, {0, 0, 0}, 1.0, 0};
    TestSurface blue{{0.0, 0.0, 1.0}, {0, 0, 0}, 1.0, 0};
    RlFragment whole = Make(&red, kRlFullMask, 100, 100, 1);
    // Its single row lies inside the full mask and its key is the higher one, so the other
    // fragment takes all eight samples and this one leaves the list before it is shaded.
    RlFragment part = Make(&blue, 0x00FF0000u, 100, 100, 9);
    ExpectColour(Resolve({&part, &whole}, true), 1.0, 0.0, 0.0);
    EXPECT_EQ(context.array.count, 1);
    EXPECT_EQ(blue.shaded, 0);
    // Planes apart: both kept, nothing taken.
    RlFragment other = Make(&blue, 0x00FF0000u, 100, 100, 9);
    // Depths, mask and key are those of the fragment dropped above; the plane constant alone
    // differs, so it is what keeps both fragments in the list.
    other.plane[3] = -150.0;
    RlFragment whole2 = Make(&red, kRlFullMask, 100, 100, 1);
    Resolve({&other, &whole2}, true);
    EXPECT_EQ(context.array.count, 2);
    EXPECT_EQ(other.mask, 0x00FF0000u);
}

// Two fragments join when merging is on, both carry the merge flag, they share a primitive and
// their normals are close enough. Each case after the first two breaks one of the conditions and
// must leave two fragments.
TEST_F(Fragments, SameSurfaceMerging)
{
    // Just the addresses of these two matter: a primitive is told apart by its pointer.
    int primitive = 0, another = 0;
    struct Case
    {
        bool normalMerging;
        double cosine;
        void *secondPrimitive;
        int count;
    } cases[] = {
        {true, 1.0, &primitive, 1},   // one surface: one fragment, masks joined
        {true, 0.995, &primitive, 1}, // normals within the threshold
        {true, 0.9, &primitive, 2},   // a crease
        {true, 1.0, &another, 2},     // another primitive
        {false, 1.0, &primitive, 2},  // merging off
    };
    for (const Case &c : cases) {
        TestSurface s{{0.5, 0.5, 0.5}, {0, 0, 0}, 1.0, 0};
        // The masks are disjoint, columns 0 to 3 here and columns 4 and 5 in the other, so the
        // joined mask 0xFC in each row shows that both contributed.
        RlFragment left = Make(&s, 0xF0F0F0F0u, 100, 140, 1, &primitive);
        RlFragment right = Make(&s, 0x0C0C0C0Cu, 120, 160, 2, c.secondPrimitive);
        left.flags |= kRlFragmentMerges;
        right.flags |= kRlFragmentMerges;
        // Distinct plane constants keep the coplanar rule out of the way.
        right.plane[3] = -1000.0;
        // Keeps x² + z² at 1 while the tilt changes, for example z = 0.9 with x = √0.19, about
        // 0.436.
        right.plane[0] = std::sqrt(1.0 - c.cosine * c.cosine);
        right.plane[2] = c.cosine;
        Resolve({&right, &left}, true, false, c.normalMerging);
        // Fatal on a mismatch, because the checks below depend on which fragment heads the list.
        ASSERT_EQ(context.array.count, c.count) << c.cosine;
        if (c.count == 1) {
            const RlFragment *kept = context.array.head;
            // The nearer fragment survives although it was added last. It takes in the other's
            // samples, 6 of 8 columns or 24 / 32 = 0.75, and its depth range widens from 100..140
            // to 100..160.
            EXPECT_EQ(kept, &left);
            EXPECT_EQ(kept->mask, 0xFCFCFCFCu);
            EXPECT_DOUBLE_EQ(kept->area, 0.75);
            EXPECT_EQ(kept->least, 100);
            EXPECT_EQ(kept->greatest, 160);
        }
    }
}

TEST_F(Fragments, NothingAndNoBackgroundIsBlackWithAlphaZero)
{
    // A value that is neither 0 nor 1 shows that an empty pixel writes alpha instead of leaving
    // what the previous pixel put there.
    alpha = 0.7;
    ExpectColour(Resolve({}, true), 0.0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(alpha, 0.0);
    ExpectColour(Resolve({}, false), 0.0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(alpha, 0.0);
}

// Background callback with a fixed colour. It fills in the fragment it is handed, so the
// background takes part in compositing like a fragment at the back of the list.
LtStatus ShadeSky(RlFragmentContext *, RlFragment *fragment, LtNat32)
{
    fragment->colour[0] = 0.1;
    fragment->colour[1] = 0.3;
    fragment->colour[2] = 0.9;
    return 0;
}

TEST_F(Fragments, BackgroundBehindPartialCoverage)
{
    context.backgroundInUse = true;
    context.shadeBackground = ShadeSky;
    // Nothing but the background: its colour.
    ExpectColour(Resolve({}, false), 0.1, 0.3, 0.9);
    // The background gives colour but no alpha, so a pixel showing nothing else stays fully
    // transparent in the output.
    EXPECT_DOUBLE_EQ(alpha, 0.0);
    // An opaque fragment over half the samples: half of each.
    TestSurface white{{1.0, 1.0, 1.0}, {0, 0, 0}, 1.0, 0};
    RlFragment half = Make(&white, 0xF0F0F0F0u, 10, 10, 1);
    // Half the samples are white and the rest show the sky: 0.5 + 0.5 * 0.1 = 0.55, 0.5 + 0.5 *
    // 0.3 = 0.65 and 0.5 + 0.5 * 0.9 = 0.95.
    ExpectColour(Resolve({&half}, true), 0.55, 0.65, 0.95);
    EXPECT_DOUBLE_EQ(alpha, 0.5);
    // The background is detached again after the pixel.
    EXPECT_EQ(half.next, nullptr);
}

// Stands in for the light behind the depth limit and checks that the limit is reported for
// transparency rays.
LtStatus AmbientGrey(LtInt32 kind, LtInt32, double, double *colour)
{
    EXPECT_EQ(kind, kRlRayTransparency);
    colour[0] = colour[1] = colour[2] = 0.25;
    return 0;
}

TEST_F(Fragments, DepthLimitReplacesWhatLiesBehindWithTheAmbientTerm)
{
    context.ambient = AmbientGrey;
    context.rays[kRlRayTransparency].maximumDepth = 1;
    TestSurface glass{{0.2, 0.1, 0.0}, {0.5, 0.5, 0.5}, 1.0, 0};
    TestSurface wall{{0.4, 0.8, 0.6}, {0, 0, 0}, 1.0, 0};
    RlFragment front = Make(&glass, kRlFullMask, 100, 100, 7);
    RlFragment back = Make(&wall, kRlFullMask, 500, 500, 3);
    ExpectColour(Resolve({&front, &back}, false), 0.2 + 0.5 * 0.25, 0.1 + 0.5 * 0.25, 0.0 + 0.5 * 0.25);
    // The wall is reached but stands in for the ambient term only.
    EXPECT_EQ(wall.shaded, 1);
}

TEST_F(Fragments, InterpenetratingFragmentsBlendByDepthOverlap)
{
    // Two opaque fragments of different primitives over the same samples,
    // the second reaching in front of the first: the shared samples mix
    // the two orders by how far each range lies ahead.
    int p1 = 0, p2 = 0;
    // Opaque colours in separate channels make each channel of the result read directly as the
    // share of one fragment.
    TestSurface red{{1.0, 0.0, 0.0}, {0, 0, 0}, 1.0, 0};
    TestSurface blue{{0.0, 0.0, 1.0}, {0, 0, 0}, 1.0, 0};
    RlFragment a = Make(&red, kRlFullMask, 100, 300, 1, &p1);
    RlFragment b = Make(&blue, kRlFullMask, 150, 250, 2, &p2);
    b.plane[0] = 0.5; // not coplanar
    // r = (250 - 100) / ((250 - 150) + (300 - 100)) = 0.5.
    ExpectColour(Resolve({&a, &b}, false), 0.5, 0.0, 0.5);
    EXPECT_DOUBLE_EQ(alpha, 1.0);
}

// Growing passes the existing block, while a first allocation passes null, for which realloc acts
// as malloc. The block pointer is therefore enough to tell the two apart.
void *FailingReallocate(void *block, size_t size)
{
    // The first allocation (room for 32) succeeds; growing fails.
    return block ? nullptr : std::realloc(block, size);
}

TEST_F(Fragments, AdditionTheArrayCannotGrowForIsLeftOutAndReported)
{
    // The fixture's array goes first, so that the array created below gets its storage through the
    // failing reallocator.
    RlFragmentArrayFree(&context.array);
    RlFragmentArraySetReallocator(FailingReallocate);
    ASSERT_EQ(RlFragmentArrayCreate(&context.array), 0u);
    // Sized in full before pointers into it are taken, since growing the vector later would move
    // the surfaces. For the same reason the fragments are added in a second loop, once their own
    // vector is complete.
    std::vector<TestSurface> surfaces(40, TestSurface{{0.1, 0.2, 0.3}, {0, 0, 0}, 1.0, 0});
    std::vector<RlFragment> fragments;
    for (int i = 0; i < 40; ++i)
        fragments.push_back(
            Make(&surfaces[i], 1u << (i % 32), 100 + i, 100 + i, static_cast<LtNat32>(i + 1)));
    // The first 32 fragments each hold a different single sample, so together they cover the pixel
    // exactly once. That is why the resolved colour is the plain surface colour and the alpha is 1
    // despite the eight refused additions.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(RlFragmentAdd(&context.array, &fragments[i]), i < 32 ? 0u : 0x20000006u) << i;
    EXPECT_EQ(context.array.count, 32);
    EXPECT_EQ(context.array.lost, 0x20000006u);
    // The pixel still resolves with what was kept.
    RlFragmentListSort(&context.array);
    // Resolve the pixel in the order sort, merge, composite: the sort links the kept fragments
    // from the head, and the later steps walk that chain.
    RlFragmentListMerge(&context, false);
    double pixel[3];
    RlFragmentPixelResolve(&context, 0, true, pixel);
    EXPECT_NEAR(pixel[0], 0.1, 1e-12);
    EXPECT_NEAR(alpha, 1.0, 1e-12);
    // Emptying for the next pixel keeps the pass's report.
    RlFragmentArrayEmpty(&context.array);
    // The report is sticky on purpose of the pass: a loss in one pixel stays visible after the
    // array has been emptied for others.
    EXPECT_EQ(context.array.lost, 0x20000006u);
}

// The limit holds even though memory is available, and passing it gives the same status as a
// failed allocation. The five extra fragments are refused and the earlier ones stay.
TEST_F(Fragments, FragmentsOfOnePixelAreCapped)
{
    std::vector<TestSurface> surfaces(kRlFragmentPixelLimit + 5,
                                      TestSurface{{0.1, 0.2, 0.3}, {0, 0, 0}, 1.0, 0});
    std::vector<RlFragment> fragments;
    for (size_t i = 0; i < surfaces.size(); ++i)
        fragments.push_back(Make(&surfaces[i], kRlFullMask, 100, 100, static_cast<LtNat32>(i + 1)));
    LtInt32 added = 0;
    for (RlFragment &f : fragments)
        if (RlFragmentAdd(&context.array, &f) == 0)
            ++added;
    EXPECT_EQ(added, kRlFragmentPixelLimit);
    EXPECT_EQ(context.array.lost, 0x20000006u);
}

TEST_F(Fragments, OrderIsDepthThenHandleKey)
{
    // The nearest depth decides first, so d leads with 5 despite its large far depth and key. Then
    // the far depth puts b and c (20) before a (30), and the key puts c (3) before b (9).
    TestSurface s{{0, 0, 0}, {0, 0, 0}, 1.0, 0};
    RlFragment a = Make(&s, 1, 10, 30, 9), b = Make(&s, 2, 10, 20, 9), c = Make(&s, 4, 10, 20, 3),
               d = Make(&s, 8, 5, 50, 50);
    for (RlFragment *f : {&a, &b, &c, &d})
        RlFragmentAdd(&context.array, f);
    RlFragmentListSort(&context.array);
    const RlFragment *expected[] = {&d, &c, &b, &a};
    const RlFragment *f = context.array.head;
    for (const RlFragment *e : expected) {
        ASSERT_EQ(f, e);
        f = f->next;
    }
    // The chain must end after the last fragment, as the walks over the list stop at null.
    EXPECT_EQ(f, nullptr);
}

struct SeenWhileShading
{
    void *primitive;
    double coverage;
    double runs[8];
};

// Queries the context while a shading call is running, which is when the current fragment is
// defined, then hands over to the ordinary test shader so that the colour is still filled in.
LtStatus ShadeAndAsk(RlFragmentContext *context, RlFragment *fragment, LtNat32 depth)
{
    SeenWhileShading *seen = static_cast<SeenWhileShading *>(context->user);
    seen->primitive = RlFragmentCurrentPrimitive(context);
    seen->coverage = RlFragmentCurrentCoverage(context);
    EXPECT_EQ(RlFragmentCurrentSampleRuns(context, seen->runs), 0u);
    return ShadeTestSurface(context, fragment, depth);
}

TEST_F(Fragments, CallbacksDescribeTheFragmentBeingShadedOnlyInTheFullPass)
{
    int primitive = 0;
    TestSurface s{{0.5, 0.5, 0.5}, {0, 0, 0}, 1.0, 0};
    SeenWhileShading seen{};
    context.user = &seen;
    context.shade = ShadeAndAsk;
    // Row 2 only, columns 1 to 6: one row, so two identical runs.
    RlFragment f = Make(&s, 0x00007E00u, 10, 10, 1, &primitive);
    struct Case
    {
        bool fullPass;
        void *primitive;
        double coverage;
        // Sample centres as x, y pairs in fractions of the pixel, for the two ends of a row's run.
        // Column 1 is 1.5 / 8 = 0.1875, column 6 is 6.5 / 8 = 0.8125 and row 2 is 2.5 / 4 = 0.625.
        double runs[8];
    } cases[] = {
        {true, &primitive, 6.0 / 32, {0.1875, 0.625, 0.8125, 0.625, 0.1875, 0.625, 0.8125, 0.625}},
        {false, nullptr, 0.0, {-1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case &c : cases) {
        context.fullPass = c.fullPass;
        // A marker outside the range of sample positions shows whether the query wrote to the
        // buffer. Outside the full pass it must leave the buffer alone and still return 0.
        std::fill(seen.runs, seen.runs + 8, -1.0);
        Resolve({&f}, true);
        EXPECT_EQ(seen.primitive, c.primitive);
        EXPECT_DOUBLE_EQ(seen.coverage, c.coverage);
        for (int i = 0; i < 8; ++i)
            EXPECT_DOUBLE_EQ(seen.runs[i], c.runs[i]) << i;
    }
    // Before any fragment was shaded: nothing, even in the pass.
    RlFragmentContext fresh{};
    fresh.fullPass = true;
    double runs[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(RlFragmentCurrentPrimitive(&fresh), nullptr);
    EXPECT_EQ(RlFragmentCurrentCoverage(&fresh), 0.0);
    EXPECT_EQ(RlFragmentCurrentSampleRuns(&fresh, runs), 0u);
    EXPECT_EQ(runs[0], -1.0);
}

// These three values are also written into each input line for the Python side, so both places
// must change together.
LtStatus AmbientConstant(LtInt32, LtInt32, double, double *colour)
{
    colour[0] = 0.25;
    colour[1] = 0.5;
    colour[2] = 0.75;
    return 0;
}

TEST_F(Fragments, RandomListsCompositeAsTheReimplementationDoes)
{
    // Lists of up to six shaded fragments over random masks, depth ranges
    // (overlapping often), two primitives, transparencies and alphas,
    // under random ray limits, against fragment_composite.py.
    std::mt19937 random(114);
    // Library implementations may draw different values from this distribution. The comparison
    // still holds, because the drawn numbers themselves are sent to the other side.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    context.ambient = AmbientConstant;
    struct Case
    {
        LtNat32 max0, max3;
        double min3;
        bool edge;
        std::vector<RlFragment> fragments;
    };
    std::vector<Case> cases;
    std::ostringstream input;
    const double contributions[] = {0.0005, 0.05, 0.3};
    int primitives[2];
    for (int n = 0; n < 300; ++n) {
        Case c;
        c.max0 = 1 + random() % 10;
        c.max3 = 1 + random() % 10;
        c.min3 = contributions[random() % 3];
        c.edge = random() % 2;
        const int count = 1 + random() % 6;
        for (int i = 0; i < count; ++i) {
            RlFragment f{};
            f.mask = random() % 3 == 0 ? kRlFullMask : static_cast<LtNat32>(random());
            // Thins out some masks so that sparse coverage occurs as well as full and roughly
            // half-filled pixels.
            if (random() % 3 == 0)
                f.mask &= static_cast<LtNat32>(random());
            f.area = RlCoverageArea(f.mask);
            f.least = random() % 100;
            // Starts lie within 0..99 and lengths within 0..59, which makes overlapping ranges,
            // and so the blending of two depth orders, frequent.
            f.greatest = f.least + random() % 60;
            f.primitive = &primitives[random() % 2];
            f.unprepared = random() % 10 == 0;
            for (int k = 0; k < 3; ++k) {
                f.colour[k] = unit(random);
                f.transparency[k] = random() % 2 ? 0.0 : unit(random);
            }
            f.alpha = random() % 2 ? 1.0 : unit(random);
            // Marked as already shaded, so compositing takes the random colours as they are; these
            // fragments have no test surface to shade from.
            f.flags = kRlFragmentShaded;
            c.fragments.push_back(f);
        }
        input << c.max0 << " " << c.max3 << " " << c.min3 << " 0.25 0.5 0.75 " << (c.edge ? 1 : 0) << " "
              << count;
        char text[64];
        for (const RlFragment &f : c.fragments) {
            input << " " << std::hex << f.mask << std::dec << " " << f.least << " " << f.greatest << " "
                  << (f.primitive == &primitives[0] ? 0 : 1) << " " << (f.unprepared ? 1 : 0);
            for (double v : {f.colour[0], f.colour[1], f.colour[2], f.transparency[0], f.transparency[1],
                             f.transparency[2], f.alpha}) {
                // Seventeen significant digits carry a double through text unchanged, so a
                // difference in the results comes from the arithmetic and not from the input.
                std::snprintf(text, sizeof text, " %.17g", v);
                input << text;
            }
        }
        input << "\n";
        cases.push_back(std::move(c));
    }
    const std::vector<std::string> lines =
        RunPythonOracle("../../lirenadv/tests/fragment_composite.py", input.str());
    // Also catches an interpreter that did not run, and keeps the loop below from reading past the
    // returned lines.
    ASSERT_EQ(lines.size(), cases.size()) << "python3 with numpy is needed";
    for (size_t n = 0; n < cases.size(); ++n) {
        Case &c = cases[n];
        context.rays[kRlRayAll].maximumDepth = c.max0;
        context.rays[kRlRayTransparency].maximumDepth = c.max3;
        context.rays[kRlRayTransparency].minimumContribution = c.min3;
        // The links are made once the vectors have their final size, since a growing vector would
        // leave them pointing at old storage. The fragments stay in the order drawn, without
        // sorting or merging, so this compares the compositing step alone.
        for (size_t i = 0; i < c.fragments.size(); ++i)
            c.fragments[i].next = i + 1 < c.fragments.size() ? &c.fragments[i + 1] : nullptr;
        RlFragment *head = &c.fragments[0];
        // Edge mode passes the head's own area as the weight, and full-pixel mode passes 1.
        const RlCompositeResult r =
            RlFragmentComposite(&context, head, head->next, kRlFullMask, c.edge ? head->area : 1.0, 0, 1.0);
        std::istringstream expected(lines[n]);
        double want[5];
        for (double &v : want)
            ASSERT_TRUE(expected >> v) << lines[n];
        const double got[5] = {r.colour[0], r.colour[1], r.colour[2], r.coverage, r.alpha};
        // The margin is absolute near zero and grows with the expected value, to allow for sums
        // done in a different order.
        for (int k = 0; k < 5; ++k)
            ASSERT_NEAR(got[k], want[k], 1e-9 * (1.0 + std::fabs(want[k]))) << "case " << n << " value " << k;
    }
}

} // namespace
