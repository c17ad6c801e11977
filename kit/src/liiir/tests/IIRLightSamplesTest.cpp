// A node's light samples stored into and read back from real screen-buffer
// planes through runs of one row.
#include "RlIIRLightSamples.h"
#include "ScreenBufferTestFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A colour that differs for every slot, class and pixel.
void SampleColour(LtNat32 slot, LtNat32 cls, LtInt32 x, LtInt32 y, double out[3])
{
    out[0] = slot + 0.5;
    out[1] = cls * 100.0 + x;
    out[2] = y * 0.25 - 3.0;
}

class IIRLightSamplesTest : public ScreenBufferTest
{
protected:
    void SetUp() override
    {
        ScreenBufferTest::SetUp();
        buffer_ = Make(256, 16, 0);
        ASSERT_NE(buffer_, nullptr);
        samples_ = std::make_unique<RlIIRLightSamples>(buffer_, &memory_);
        ASSERT_EQ(samples_->SetSlotCount(3), 0u);
    }
    void TearDown() override
    {
        samples_.reset();
        EXPECT_EQ(memory_, 0u);
        LiScreenBufferDestroy(buffer_);
        ScreenBufferTest::TearDown();
    }
    void Store(LtNat32 slot, LtNat32 cls, LtInt32 x, LtInt32 y)
    {
        double c[3];
        SampleColour(slot, cls, x, y, c);
        ASSERT_EQ(samples_->Store(slot, cls, x, y, c), 0u) << slot << " " << cls << " " << x << "," << y;
    }
    void ExpectStored(LtNat32 slot, LtNat32 cls, LtInt32 x, LtInt32 y)
    {
        double c[3] = {}, want[3];
        bool found = false;
        ASSERT_EQ(samples_->Fetch(slot, cls, x, y, c, &found), 0u);
        ASSERT_TRUE(found) << slot << " " << cls << " " << x << "," << y;
        SampleColour(slot, cls, x, y, want);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c[i], want[i]) << slot << " " << cls << " " << x << "," << y;
    }
    LtScreenBuffer buffer_ = nullptr;
    LtNat32 memory_ = 0;
    std::unique_ptr<RlIIRLightSamples> samples_;
};

TEST_F(IIRLightSamplesTest, RunsHoldWholeSamplesOfTheClassCount)
{
    struct Case
    {
        LtNat32 classes, width, perRun;
    };
    for (const Case c : {Case{13, 20, 8}, Case{1, 120, 116}}) {
        samples_ = std::make_unique<RlIIRLightSamples>(buffer_, &memory_);
        ASSERT_EQ(samples_->SetSlotCount(2), 0u);
        for (LtInt32 y = 0; y < 2; ++y)
            for (LtInt32 x = 0; x < static_cast<LtInt32>(c.width); ++x) {
                for (LtNat32 k = 0; k < c.classes; ++k)
                    Store(1, k, x, y);
                // The first pixel past a full run writes that run back.
                if (y == 0 && x == static_cast<LtInt32>(c.perRun)) {
                    EXPECT_EQ(samples_->WriteBacks(), 1u) << c.classes;
                }
                if (y == 0 && x == static_cast<LtInt32>(c.perRun) - 1) {
                    EXPECT_EQ(samples_->WriteBacks(), 0u) << c.classes;
                }
            }
        ASSERT_EQ(samples_->Flush(), 0u);
        EXPECT_EQ(samples_->Layout().Stride(), c.classes * 24);
        EXPECT_EQ(samples_->Layout().PixelsPerRun(), c.perRun);
        const LtNat32 runsPerRow = (c.width + c.perRun - 1) / c.perRun;
        EXPECT_EQ(samples_->WriteBacks(), 2 * runsPerRow);
        EXPECT_EQ(samples_->Pixels(1), 2 * c.width);
        for (LtInt32 y = 0; y < 2; ++y)
            for (LtInt32 x = 0; x < static_cast<LtInt32>(c.width); ++x)
                for (LtNat32 k = 0; k < c.classes; ++k)
                    ExpectStored(1, k, x, y);
    }
}

TEST_F(IIRLightSamplesTest, SlotsCoveringDifferentPixelsKeepTheirOwnNumbering)
{
    for (LtInt32 x = 0; x < 30; ++x) {
        Store(1, 2, x, 4);
        if (x >= 12)
            Store(2, 2, x, 4);
        if (x % 3 == 0)
            Store(0, 2, x, 5);
    }
    ASSERT_EQ(samples_->Flush(), 0u);
    EXPECT_EQ(samples_->Pixels(2), 18u);
    for (LtInt32 x = 0; x < 30; ++x) {
        ExpectStored(1, 2, x, 4);
        if (x >= 12)
            ExpectStored(2, 2, x, 4);
        if (x % 3 == 0)
            ExpectStored(0, 2, x, 5);
    }
    double c[3];
    bool found = true;
    EXPECT_EQ(samples_->Fetch(2, 2, 11, 4, c, &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(samples_->Fetch(0, 2, 1, 5, c, &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(samples_->Fetch(1, 7, 3, 4, c, &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(samples_->Fetch(3, 2, 3, 4, c, &found), 18u);
    EXPECT_EQ(samples_->Fetch(1, 13, 3, 4, c, &found), 18u);
    EXPECT_EQ(samples_->Store(3, 2, 3, 4, c), 18u);
    EXPECT_EQ(samples_->Store(1, 13, 3, 4, c), 18u);
}

TEST_F(IIRLightSamplesTest, StoringTheSampleJustFetchedChangesNothing)
{
    Store(1, 0, 5, 2);
    Store(1, 0, 6, 2);
    ASSERT_EQ(samples_->Flush(), 0u);
    const LtNat32 writeBacks = samples_->WriteBacks();
    double c[3];
    bool found = false;
    ASSERT_EQ(samples_->Fetch(1, 0, 5, 2, c, &found), 0u);
    ASSERT_TRUE(found);
    const double other[3] = {9, 9, 9};
    ASSERT_EQ(samples_->Store(1, 0, 5, 2, other), 0u);
    ASSERT_EQ(samples_->Flush(), 0u);
    EXPECT_EQ(samples_->WriteBacks(), writeBacks);
    ExpectStored(1, 0, 5, 2);
    // A sample that was not just fetched is rewritten in place.
    ASSERT_EQ(samples_->Store(1, 0, 6, 2, other), 0u);
    ASSERT_EQ(samples_->Flush(), 0u);
    ASSERT_EQ(samples_->Fetch(1, 0, 6, 2, c, &found), 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(c[1], 9.0);
    ExpectStored(1, 0, 5, 2);
}

TEST_F(IIRLightSamplesTest, ClassMetAfterTheLayoutIsFixedWidensWithoutLosingSamples)
{
    for (LtInt32 y = 0; y < 3; ++y)
        for (LtInt32 x = 0; x < 25; ++x) {
            Store(1, 3, x, y);
            Store(2, 8, x, y);
        }
    ASSERT_TRUE(samples_->Layout().Fixed());
    Store(1, 11, 7, 1);
    Store(1, 11, 8, 1);
    EXPECT_EQ(samples_->Layout().Count(), 3u);
    EXPECT_EQ(samples_->Layout().Position(11), 3u);
    ASSERT_EQ(samples_->Flush(), 0u);
    for (LtInt32 y = 0; y < 3; ++y)
        for (LtInt32 x = 0; x < 25; ++x) {
            ExpectStored(1, 3, x, y);
            ExpectStored(2, 8, x, y);
        }
    ExpectStored(1, 11, 7, 1);
    ExpectStored(1, 11, 8, 1);
}

// A pixel holds only the classes stored for it: where the node's other
// pixels have a class it was not given, a fetch finds nothing, in the run
// being filled (the pixel's terms are being evaluated one by one), after
// the run went to the plane and came back, and after a class met late
// widened the planes. Black would otherwise stand in for the missing term.
TEST_F(IIRLightSamplesTest, AClassNotStoredAtAPixelIsNotFoundThere)
{
    auto expectMissing = [this](LtNat32 cls, LtInt32 x, LtInt32 y) {
        double c[3] = {};
        bool found = true;
        ASSERT_EQ(samples_->Fetch(1, cls, x, y, c, &found), 0u);
        EXPECT_FALSE(found) << cls << " " << x << "," << y;
    };
    // Pixel 0 has classes 0 and 1, pixels 1 to 3 class 0 alone; pixel 1's
    // class 1 is looked for after its class 0 was stored, as a surface
    // shader asks for its terms.
    Store(1, 0, 0, 2);
    Store(1, 1, 0, 2);
    Store(1, 0, 1, 2);
    expectMissing(1, 1, 2);
    Store(1, 0, 2, 2);
    Store(1, 0, 3, 2);
    ExpectStored(1, 1, 0, 2);
    ASSERT_EQ(samples_->Flush(), 0u);
    for (LtInt32 x = 1; x < 4; ++x)
        expectMissing(1, x, 2);
    ExpectStored(1, 1, 0, 2);
    // Class 5 met at pixel 2 once the layout is fixed.
    ASSERT_TRUE(samples_->Layout().Fixed());
    Store(1, 5, 2, 2);
    ASSERT_EQ(samples_->Flush(), 0u);
    for (LtInt32 x : {0, 1, 3})
        expectMissing(5, x, 2);
    ExpectStored(1, 5, 2, 2);
    for (LtInt32 x = 0; x < 4; ++x)
        ExpectStored(1, 0, x, 2);
    ExpectStored(1, 1, 0, 2);
    expectMissing(1, 2, 2);
}

TEST_F(IIRLightSamplesTest, SampleMemoryCountsTableEntriesAndRunsInUse)
{
    EXPECT_EQ(memory_, 3u * 32);
    Store(1, 0, 0, 0);
    Store(2, 0, 0, 0);
    EXPECT_EQ(memory_, 3u * 32 + 2 * 2880);
    ASSERT_EQ(samples_->Flush(), 0u);
    EXPECT_EQ(memory_, 3u * 32);
}

} // namespace
