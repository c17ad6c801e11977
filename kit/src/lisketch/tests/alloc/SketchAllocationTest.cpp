// The direct styles under memory exhaustion: the n-th allocation of the
// kit failing during a render, for every n until a render needs no more.
// No render crashes, nothing leaks (the sanitized build checks), the
// styles' own failures are answered, and afterwards each style renders
// its picture as before. The program links the kit's objects with the
// allocator wrapped, so a test can make one allocation fail.
#include "AllocationCountdown.h"
#include "SketchFixture.h"

#include <cstddef>
#include <string>

class SketchAllocationTest : public SketchTest
{
protected:
    std::vector<double> Render(LtShader style, LtScreenBuffer buffer, LtStatus *status)
    {
        const LtData black = Colour(0, 0, 0), clear = RlDataReal(0, LtTypeFloat);
        EXPECT_EQ(LiScreenBufferClear(buffer, LI_SCREEN_BUFFER_COLOUR, &black), 0u);
        EXPECT_EQ(LiScreenBufferClear(buffer, LI_SCREEN_BUFFER_ALPHA, &clear), 0u);
        *status = LiRenderStyleExecute(style);
        return Pixels(buffer);
    }
};

TEST_F(SketchAllocationTest, AFailedAllocationCrashesNothingLeaksNothingAndIsGoneByTheNextRender)
{
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    // The two whose own steps allocate the most: the passes' buffers and
    // edge copies, the vector field.
    for (const char *name : {"rough pencil", "contour"}) {
        SCOPED_TRACE(name);
        LtShader style = Style(name);
        // Two passes of rough pencil: a failure in the second meets what
        // the first accumulated.
        if (std::string(name) == "rough pencil") {
            ASSERT_EQ(SetArg(style, "line count", Real(0.2)), 0u);
        }
        LtStatus status = 0;
        const std::vector<double> whole = Render(style, buffer, &status);
        ASSERT_EQ(status, 0u);
        size_t answered = 0;
        long n = 1;
        for (; n < 100000; ++n) {
            g_allocationCountdown = n;
            Render(style, buffer, &status);
            const bool failed = g_allocationCountdown == 0;
            g_allocationCountdown = 0;
            if (!failed)
                break;
            answered += status != 0;
        }
        EXPECT_GT(n, 1);
        EXPECT_GT(answered, 0u);
        // Afterwards the style renders as before.
        EXPECT_EQ(Render(style, buffer, &status), whole);
        EXPECT_EQ(status, 0u);
    }
}

namespace
{

// The edges of the NPR module's list: how many and their points.
std::pair<size_t, size_t> EdgeCounts()
{
    LtData d{};
    EXPECT_EQ(LiControlGet(LI_CONTROL_NPR_EDGES, &d), 0u);
    size_t edges = 0, points = 0;
    if (auto *list = static_cast<RlNPREdgeList *>(d.value.ptr)) {
        RlNPREdgeList *n = list;
        do {
            ++edges;
            points += static_cast<RlNPREdge *>(n->data)->count;
            n = n->next;
        } while (n != list);
    }
    return {edges, points};
}

} // namespace

// The NPR module's collect and process stages: an allocation that fails
// while they run either makes the stage answer a status or loses nothing
// (the same edges and points as without the failure).
TEST_F(SketchAllocationTest, TheNprStagesAnswerWhenTheyLoseAnEdge)
{
    CubeOnFloor();
    // Wobbling edges, so that processing resamples them into new blocks.
    const LtData on = RlDataNat32(1, LtTypeBoolean), interval = RlDataReal(0.3, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60000C, &on), 0u);
    ASSERT_EQ(LiControlSet(0x60000D, &interval), 0u);
    for (LtNat32 stage : {0x600001u, 0x600002u}) {
        SCOPED_TRACE(stage);
        auto run = [&](long countdown, LtStatus *status) {
            if (stage == 0x600002u) {
                EXPECT_EQ(LiExecute(0x600001), 0u);
            }
            g_allocationCountdown = countdown;
            *status = LiExecute(stage);
            const bool failed = countdown > 0 && g_allocationCountdown == 0;
            g_allocationCountdown = 0;
            return failed;
        };
        LtStatus status = 0;
        run(0, &status);
        ASSERT_EQ(status, 0u);
        const auto whole = EdgeCounts();
        ASSERT_GT(whole.first, 8u);
        size_t answered = 0;
        long n = 1;
        for (; n < 100000 && run(n, &status); ++n) {
            if (status != 0) {
                ++answered;
            } else {
                EXPECT_EQ(EdgeCounts(), whole) << "allocation " << n << " failed unanswered";
            }
        }
        EXPECT_GT(n, 1);
        EXPECT_GT(answered, 0u);
        const LtData none = RlDataPointer(nullptr);
        ASSERT_EQ(LiControlSet(LI_CONTROL_NPR_EDGES, &none), 0u);
    }
}
