// Creating kit images of each kind, their pixel blocks, and their depths.
#include "ImageFixture.h"

#include <cstdint>

TEST_F(ImageTest, EachKindStartsEmptyWithItsDepth)
{
    struct Case
    {
        LtImage (*create)();
        LtNat32 kind, depth;
    } cases[] = {{LiImageCreate, 0, 24}, {LiLirtImageCreate, 2, 8}, {LiHDRIImageCreate, 3, 96}};
    for (const Case &c : cases) {
        LtImage image = Keep(c.create());
        EXPECT_EQ(image->kind, c.kind);
        EXPECT_EQ(image->depth, c.depth);
        EXPECT_EQ(image->sampling, 1);
        EXPECT_EQ(image->width, 0u);
        EXPECT_EQ(image->height, 0u);
        EXPECT_EQ(image->data, nullptr);
        EXPECT_EQ(image->name, nullptr);
        EXPECT_EQ(image->axes, nullptr);
    }
    // The list holds them in creation order.
    RlImageNode *node = RlImageStateGet().head;
    for (LtImage image : made_) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(&node->image, image);
        node = node->next;
    }
    EXPECT_EQ(node, nullptr);
}

TEST_F(ImageTest, AllocationSizesTheBlockFromWidthHeightAndDepth)
{
    struct Case
    {
        LtImage (*create)();
        LtNat32 width, height;
        LtStatus status;
        LtNat32 stride;
    } cases[] = {
        {LiImageCreate, 0, 5, 18, 0},      // no columns
        {LiImageCreate, 7, 0, 18, 0},      // no rows
        {LiImageCreate, 10, 4, 0, 30},     // three bytes a pixel
        {LiLirtImageCreate, 10, 4, 0, 10}, // one byte a pixel
        {LiHDRIImageCreate, 3, 2, 0, 36},  // three floats a pixel
    };
    for (const Case &c : cases) {
        LtImage image = Keep(c.create());
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " depth " << image->depth);
        image->width = c.width;
        image->height = c.height;
        ASSERT_EQ(LiImageAllocateData(image), c.status);
        EXPECT_EQ(image->stride, c.stride);
        if (c.status) {
            EXPECT_EQ(image->data, nullptr);
            continue;
        }
        ASSERT_NE(image->data, nullptr);
        // Every byte of the block is there (the sanitizers see a short one).
        std::memset(image->data, 0xA5, size_t{c.stride} * c.height);
        EXPECT_EQ(image->xmin, 0);
        EXPECT_EQ(image->xmax, static_cast<LtInt32>(c.width - 1));
        EXPECT_EQ(image->ymin, 0);
        EXPECT_EQ(image->ymax, static_cast<LtInt32>(c.height - 1));
    }
}

// Width, height and bytes per pixel multiplied in 32 bits wrap round: 65536
// x 65536 x 3 is 0 modulo 2^32 and 65536 x 21846 x 3 is 16384, a block far
// too short for its rows. Sizes are multiplied in 64 bits and anything past
// 2^31 bytes is refused as out of memory, with the stride cleared and the
// refusal in the kit's error word.
TEST_F(ImageTest, BlocksPastTwoGigabytesAreRefusedWithoutWrapping)
{
    struct Case
    {
        LtNat32 width, height, depth;
    } cases[] = {
        {65536, 65536, 24},           // 12 GiB, 0 in 32 bits
        {65536, 21846, 24},           // 4 GiB + 16 KiB, 16 KiB in 32 bits
        {715827883, 1, 24},           // 2^31 + 1 bytes in one row
        {1, 0x80000001u, 8},          // 2^31 + 1 rows of one byte
        {0x40000000, 4, 0xFFFFFFF9u}, // a depth that overflows (depth + 7) / 8 in 32 bits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.depth);
        LtImage image = Keep(LiImageCreate());
        image->width = c.width;
        image->height = c.height;
        image->depth = c.depth;
        image->stride = 99;
        ClearErrorWord();
        EXPECT_EQ(LiImageAllocateData(image), 0x20000006u);
        EXPECT_EQ(image->data, nullptr);
        EXPECT_EQ(image->stride, 0u);
        EXPECT_EQ(ErrorWord() & 0x20000006u, 0x20000006u);
    }
}

TEST_F(ImageTest, AllocationAndDeallocationRefuseImagesNotInTheList)
{
    _LtImage stranger{};
    stranger.width = 2;
    stranger.height = 2;
    stranger.depth = 24;
    EXPECT_EQ(LiImageAllocateData(&stranger), 18u);
    EXPECT_EQ(stranger.data, nullptr);
    EXPECT_EQ(LiImageDeallocateData(&stranger), 18u);
    EXPECT_EQ(LiImageDestroy(&stranger), 16u);
    EXPECT_EQ(LiImageDestroy(nullptr), 16u);

    LtImage image = LiImageCreate();
    EXPECT_EQ(LiImageDestroy(image), 0u);
    EXPECT_EQ(LiImageDestroy(image), 16u);
    EXPECT_EQ(LiveImages(), 0u);
}

TEST_F(ImageTest, ReallocationFreesTheOwnBlockAndDeallocationClearsData)
{
    LtImage image = Make(LiImageCreate, 4, 4);
    EXPECT_EQ(LiImageDeallocateData(image), 0u);
    EXPECT_EQ(image->data, nullptr);
    // Nothing left to free.
    EXPECT_EQ(LiImageDeallocateData(image), 18u);
    image->width = 8;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    EXPECT_EQ(image->stride, 24u);
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    EXPECT_TRUE(Recorded().empty());
}

// A block the module allocated is freed by the next allocation even when
// the caller cleared `data` in between.
TEST_F(ImageTest, ReallocationFreesTheOwnBlockBehindAClearedPointer)
{
    LtImage image = Make(LiImageCreate, 4, 4);
    image->data = nullptr;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    EXPECT_NE(image->data, nullptr);
    EXPECT_TRUE(RecordedWith(495).empty());
}

// A block the caller put into an image stays the caller's: reallocating
// over it, deallocating it and destroying the image each leave it alone
// and say so.
TEST_F(ImageTest, ABlockTheCallerPutThereIsNeverFreed)
{
    std::vector<unsigned char> mine(48, 7);
    LtImage image = Make(LiImageCreate, 4, 4);
    LiImageDeallocateData(image);
    image->data = mine.data();
    EXPECT_EQ(LiImageDeallocateData(image), 18u);
    EXPECT_EQ(image->data, mine.data());
    ASSERT_EQ(RecordedWith(494).size(), 1u);
    EXPECT_EQ(RecordedWith(494)[0].module, 26u);
    EXPECT_EQ(RecordedWith(494)[0].status, 0x10000000u);

    ASSERT_EQ(LiImageAllocateData(image), 0u);
    EXPECT_NE(image->data, mine.data());
    EXPECT_EQ(RecordedWith(495).size(), 1u);

    image->data = mine.data();
    EXPECT_EQ(LiImageDestroy(image), 0u);
    EXPECT_EQ(RecordedWith(494).size(), 2u);
    EXPECT_EQ(mine[47], 7);
}

TEST_F(ImageTest, DepthThirtyTwoNeedsTheSwitch)
{
    LtImage image = Keep(LiImageCreate());
    EXPECT_EQ(LiImageSetDepth(image, 32), 0x20000012u);
    EXPECT_EQ(image->depth, 24u);
    EXPECT_EQ(LiImageSetDepth(image, 8), 0u);
    EXPECT_EQ(LiImageSetDepth(image, 24), 0u);
    EXPECT_EQ(LiImageSetDepth(nullptr, 24), 0x20000012u);
    EXPECT_EQ(RlImageAllow32BitDepths(1), 0);
    EXPECT_EQ(LiImageSetDepth(image, 32), 0u);
    EXPECT_EQ(image->depth, 32u);
    EXPECT_EQ(RlImageAllow32BitDepths(0), 1);
    EXPECT_EQ(RlImageAllow32BitDepths(0), 0);
}

TEST_F(ImageTest, ArchiveDepthSwitchesOnlyEmptyRgbImages)
{
    struct Case
    {
        LtImage (*create)();
        LtNat32 from;
        bool withData, allowed;
        LtNat32 to;
        LtStatus status;
        LtNat32 depthAfter;
    } cases[] = {
        {LiImageCreate, 24, false, false, 24, 0, 24},
        {LiImageCreate, 24, true, true, 32, 0x20000012, 24},   // holds data
        {LiImageCreate, 24, false, false, 32, 0x20000012, 24}, // 32 not allowed
        {LiImageCreate, 24, false, true, 32, 0, 32},
        {LiImageCreate, 32, false, false, 24, 0, 24},
        {LiImageCreate, 32, true, true, 24, 0x20000012, 32},
        {LiImageCreate, 24, false, true, 16, 0x20000012, 24}, // not a request this takes
        {LiImageCreate, 8, false, true, 24, 0x20000012, 8},   // not a depth this switches
        {LiLirtImageCreate, 8, false, true, 24, 0x20000012, 8},
        {LiHDRIImageCreate, 96, false, true, 24, 0x20000012, 96},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << (c.withData ? " with data" : ""));
        RlImageAllow32BitDepths(1);
        LtImage image = Keep(c.create());
        image->depth = c.from;
        image->width = image->height = 2;
        if (c.withData) {
            ASSERT_EQ(LiImageAllocateData(image), 0u);
        }
        RlImageAllow32BitDepths(c.allowed);
        EXPECT_EQ(LiImageSetArchiveFmtDepth(image, c.to), c.status);
        EXPECT_EQ(image->depth, c.depthAfter);
    }
    EXPECT_EQ(LiImageSetArchiveFmtDepth(nullptr, 24), 0x20000012u);
}
