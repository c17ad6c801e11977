// A node's shading records split into channel planes and put back
// together, over a real screen buffer.
#include "RlIIRShadingRecords.h"
#include "ScreenBufferTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{

using Records = RlIIRShadingRecords;

// Writes a byte pattern into shading records, has RlIIRShadingRecords split them into the channel
// planes of a screen buffer, and compares what comes back. Byte makes the pattern from the pixel
// and the offset, so bytes that moved to a neighbour show up. Records go in through Store, reach
// the planes by Flush at the latest, and are put together again by Read. BytesOf gives the offsets
// the chosen channels cover, which are the ones expected to survive.
unsigned char Byte(LtInt32 x, LtInt32 y, LtNat32 at)
{
    return static_cast<unsigned char>((x * 7 + y * 13 + at * 3 + 1) & 0xFF);
}

// The channels of texture set A and every other channel but the vertex
// colour.
constexpr LtNat32 kFlags = 0x20 | 0x40 | 0x4 | 0x8 | 0x2 | 0x20000 | 0x400 | 0x800 | 0x200 | 0x1000 | 0x2000 |
                           0x8000 | 0x40000 | 0x80000;

// A channel may be made of two separate fields, so both are walked. Using a set means that an
// offset covered twice is held once, which lets its size expose overlaps.
std::set<LtNat32> BytesOf(LtNat32 flags)
{
    std::set<LtNat32> bytes;
    for (LtNat32 c = 0; c < Records::kChannels; ++c) {
        if (!(flags & Records::ChannelFlag(c)))
            continue;
        Records::Field fields[2];
        for (LtNat32 p = 0, n = Records::ChannelFields(c, fields); p < n; ++p)
            for (LtNat32 b = 0; b < fields[p].bytes; ++b)
                bytes.insert(fields[p].offset + b);
    }
    return bytes;
}

class IIRShadingRecordsTest : public ScreenBufferTest
{
protected:
    void SetUp() override
    {
        ScreenBufferTest::SetUp();
        buffer_ = Make(64, 8, 0);
        region_ = LiScreenBufferRegionCreate();
        ASSERT_NE(region_, nullptr);
        // The records work on the buffer and region and keep their byte count through the pointer
        // to memory_, so all three must outlive them.
        records_ = std::make_unique<Records>(buffer_, region_, kFlags, &memory_);
    }
    void TearDown() override
    {
        // The records go first, while the buffer and region still exist. The count must then be
        // back at 0, whatever the test left unflushed.
        records_.reset();
        EXPECT_EQ(memory_, 0u);
        LiScreenBufferRegionDestroy(region_);
        LiScreenBufferDestroy(buffer_);
        ScreenBufferTest::TearDown();
    }
    // Store hands out the pixel's record to write into. Offsets outside the channels of kFlags are
    // filled too, so that a test can see them dropped.
    void Fill(LtInt32 x, LtInt32 y)
    {
        unsigned char *r = nullptr;
        ASSERT_EQ(records_->Store(x, y, &r), 0u);
        for (LtNat32 at = 0; at < Records::kRecordBytes; ++at)
            r[at] = Byte(x, y, at);
    }
    LtScreenBuffer buffer_ = nullptr;
    LtScreenBufferRegion region_ = nullptr;
    LtNat32 memory_ = 0;
    std::unique_ptr<Records> records_;
};

TEST_F(IIRShadingRecordsTest, ChannelsTileTheRecordAndMatchTheBuiltInDescriptors)
{
    // Either texture set with every other channel fills the 280 bytes
    // exactly once.
    for (LtNat32 set : {0x20u | 0x40u, 0x80u | 0x100u}) {
        // All four texture bits are cleared before one set is put back, so the two sets are
        // counted one at a time.
        const LtNat32 flags = set | (0xFFFFFFFFu & ~(0x20u | 0x40u | 0x80u | 0x100u));
        LtNat32 total = 0;
        for (LtNat32 c = 0; c < Records::kChannels; ++c) {
            if (!(flags & Records::ChannelFlag(c)))
                continue;
            Records::Field fields[2];
            for (LtNat32 p = 0, n = Records::ChannelFields(c, fields); p < n; ++p)
                total += fields[p].bytes;
        }
        // The sum alone would miss an overlap that makes up for a gap; the number of distinct
        // offsets would then fall below 280.
        EXPECT_EQ(total, 280u);
        EXPECT_EQ(BytesOf(flags).size(), 280u);
    }
    // Each channel's bytes are the size of the screen buffer's built-in
    // descriptor of that number, which its plane is made with.
    for (LtNat32 c = 0; c < Records::kChannels; ++c) {
        // The channel number is also the name of its built-in descriptor. The size is summed over
        // the entries as type size times count, and the descriptor is destroyed in each round.
        const LtNat32 d = LiScreenBufferDataDescCreateFromName(c);
        ASSERT_NE(d, 0u);
        LtNat32 count = 0;
        const LtNat32 *names = nullptr, *types = nullptr, *counts = nullptr, *reserved = nullptr;
        ASSERT_EQ(LiScreenBufferDataDescEnquire(d, &count, &names, &types, &counts, &reserved), 0u);
        LtNat32 size = 0;
        for (LtNat32 i = 0; i < count; ++i)
            size += LiTypeGetTypeSize(types[i]) * counts[i];
        Records::Field fields[2];
        LtNat32 bytes = 0;
        for (LtNat32 p = 0, n = Records::ChannelFields(c, fields); p < n; ++p)
            bytes += fields[p].bytes;
        EXPECT_EQ(bytes, size) << "channel " << c;
        LiScreenBufferDataDescDestroy(d);
    }
}

TEST_F(IIRShadingRecordsTest, RecordsComeBackChannelByChannel)
{
    for (LtInt32 x = 5; x < 30; ++x)
        Fill(x, 3);
    for (LtInt32 x = 40; x < 52; ++x)
        Fill(x, 4);
    ASSERT_EQ(records_->Flush(), 0u);
    // Runs of ten: 10 + 10 + 5 on row 3, 10 + 2 on row 4.
    EXPECT_EQ(records_->WriteBacks(), 5u);
    // That is 25 pixels on row 3 and 12 on row 4.
    EXPECT_EQ(records_->Pixels(), 37u);
    // One plane for each of the 14 flags in kFlags.
    EXPECT_EQ(records_->PlaneCount(), 14u);
    const std::set<LtNat32> kept = BytesOf(kFlags);
    for (LtInt32 y : {3, 4})
        for (LtInt32 x = 0; x < 64; ++x) {
            unsigned char *r = nullptr;
            bool found = false;
            ASSERT_EQ(records_->Read(x, y, &r, &found), 0u);
            // Pixels beside the stored stretches, such as x = 30 on row 3, must be answered as not
            // found, with status 0.
            const bool stored = (y == 3 && x >= 5 && x < 30) || (y == 4 && x >= 40 && x < 52);
            ASSERT_EQ(found, stored) << x << "," << y;
            if (!found)
                continue;
            // A channel left out of kFlags has no plane, so its bytes come back as 0 although Fill
            // wrote them.
            for (LtNat32 at = 0; at < Records::kRecordBytes; ++at)
                ASSERT_EQ(r[at], kept.count(at) ? Byte(x, y, at) : 0) << x << "," << y << " byte " << at;
        }
}

TEST_F(IIRShadingRecordsTest, ResultOnlyWriteBackKeepsTheOtherChannels)
{
    for (LtInt32 x = 0; x < 12; ++x)
        Fill(x, 1);
    ASSERT_EQ(records_->Flush(), 0u);
    // From here on a write-back changes the result channel alone, so the 0xEE put over the whole
    // record below must not reach the other planes.
    records_->SetWriteBackMask(Records::kResultChannelFlag);
    for (LtInt32 x = 0; x < 12; ++x) {
        unsigned char *r = nullptr;
        ASSERT_EQ(records_->Store(x, 1, &r), 0u);
        std::memset(r, 0xEE, Records::kRecordBytes);
    }
    ASSERT_EQ(records_->Flush(), 0u);
    // Pixels are counted once however often they are stored: twelve stored twice are still 12.
    EXPECT_EQ(records_->Pixels(), 12u);
    for (LtInt32 x = 0; x < 12; ++x) {
        unsigned char *r = nullptr;
        bool found = false;
        ASSERT_EQ(records_->Read(x, 1, &r, &found), 0u);
        ASSERT_TRUE(found);
        // Offsets 240 and 263 are in the result channel and take the new value. Offsets 0 and 264
        // lie outside it and keep the first pattern, which at x = 0 is 14 and 38.
        EXPECT_EQ(r[240], 0xEE) << x;
        EXPECT_EQ(r[263], 0xEE) << x;
        EXPECT_EQ(r[0], Byte(x, 1, 0)) << x;
        EXPECT_EQ(r[264], Byte(x, 1, 264)) << x;
    }
}

TEST_F(IIRShadingRecordsTest, RunsInUseCountAsSampleMemory)
{
    Fill(0, 0);
    // One pixel already counts 2880 bytes, because memory is taken for a whole run of ten records.
    // Flush gives it back.
    EXPECT_EQ(memory_, 2880u);
    ASSERT_EQ(records_->Flush(), 0u);
    EXPECT_EQ(memory_, 0u);
    unsigned char *r = nullptr;
    // Each call refuses a null output pointer, Store for the record and Read for the found flag.
    EXPECT_EQ(records_->Store(0, 0, nullptr), 18u);
    EXPECT_EQ(records_->Read(0, 0, &r, nullptr), 18u);
}

} // namespace
