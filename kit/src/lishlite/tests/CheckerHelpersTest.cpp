// The checker helpers against values worked by hand: the hard value, the
// blended edges and corners, the footprint share over a cell, a point and
// a line, and negative coordinates wrapping into the same board.
#include "lishlite.h"

#include <gtest/gtest.h>

TEST(CheckerHelpersTest, TheHardAndBlendedValuesMatchHandWork)
{
    const struct
    {
        double s, t, k, w, step, smooth;
    } cases[] = {
        {0.3, 0.7, 1, 0.05, 1, 1},
        {0.3, 0.2, 1, 0.05, 0, 0},
        {0.1, 0.2, 1, 0.05, 0, 0},
        // s = -0.3 wraps to 0.7: the upper half, t in the lower.
        {-0.3, 0.2, 1, 0.05, 1, 1},
        // Within w of an edge of s: da = 0.02, S(0.02) = 0.82, same halves.
        {0.49, 0.2, 1, 0.05, 0, 0.18},
        // Near a corner: da = 0.04, db = 0.02; halves differ.
        {0.02, 0.51, 1, 0.05, 1, 0.8072},
        // On an edge of s only: half way.
        {0.5, 0.2, 1, 0.05, 0, 0.5},
        // The frequency scales the cells: s k = 0.6, t k = 0.2.
        {0.3, 0.1, 2, 0.05, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.t << " " << c.k);
        EXPECT_EQ(RlCheckerStep(c.s, c.t, c.k), c.step);
        EXPECT_NEAR(RlCheckerSmooth(c.s, c.t, c.k, c.w), c.smooth, 1e-12);
        EXPECT_EQ(RlCheckerSmoothFixed(c.s, c.t, c.k), RlCheckerSmooth(c.s, c.t, c.k, 0.05));
    }
}

TEST(CheckerHelpersTest, TheAreaIsTheSameHalfShareOfTheFootprint)
{
    const struct
    {
        double s0, s1, t0, t1, share;
    } cases[] = {
        {0, 1, 0, 1, 0.5},
        // Points: both upper halves, then different halves.
        {0.6, 0.6, 0.7, 0.7, 1},
        {0.1, 0.1, 0.7, 0.7, 0},
        // A line in s: the t half of its start, averaged along s.
        {0, 1, 0.7, 0.7, 0.5},
        {0.1, 0.4, 0.2, 0.2, 1},
        // Half a cell each way, on the lower halves: all same-half.
        {0, 0.5, 0, 0.5, 1},
        // [0.25, 0.75] in s: half lower, half upper; t lower only.
        {0.25, 0.75, 0.1, 0.3, 0.5},
        // Negative footprints wrap: [-0.5, 0] is an upper half.
        {-0.5, 0, 0.5, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s0 << " " << c.s1 << " " << c.t0 << " " << c.t1);
        EXPECT_NEAR(RlCheckerArea(c.s0, c.s1, c.t0, c.t1), c.share, 1e-12);
    }
}
