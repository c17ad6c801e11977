// Where images live once the driver module runs: the image list and the
// 32-bit depth switch are the driver state's of each kit context. Images a
// thread made before the module started are taken into its state; a
// worker's context starts with no images and the switch its parent has,
// and the images it leaves go with its context; the module's end frees
// what is left.
#include "DriverFixture.h"

#include <thread>

namespace
{

class ImageContextTest : public DriverTest
{
protected:
    void SetUp() override {}
};

LtImage Allocated(LtNat32 width, LtNat32 height)
{
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    image->width = width;
    image->height = height;
    if (LiImageAllocateData(image) != 0) {
        LiImageDestroy(image);
        return nullptr;
    }
    return image;
}

} // namespace

TEST_F(ImageContextTest, ImagesMadeBeforeTheModuleRunsAreTakenIntoItsState)
{
    // Without the driver state an image is the thread's own; the started
    // module holds it and finds it, and a new image joins it behind.
    LtImage early = LiImageCreate();
    ASSERT_NE(early, nullptr);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(RlDriverStateGet(), nullptr);
    EXPECT_EQ(RlDriverStateGet()->images.head, RlImageFind(early));
    EXPECT_NE(RlImageFind(early), nullptr);
    LtImage later = Allocated(2, 2);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(RlDriverStateGet()->images.tail, RlImageFind(later));
    EXPECT_EQ(LiImageDestroy(early), 0u);
    EXPECT_EQ(LiImageDestroy(early), 16u);
    // `later` is left for the module's end to free (the leak checker
    // watches); the thread has no images of its own afterwards.
    LiSystemTerminate();
    EXPECT_EQ(RlImageStateGet().head, nullptr);
}

TEST_F(ImageContextTest, EachWorkerContextHasImagesAndADepthSwitchOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    LtImage mine = Allocated(8, 8);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(RlImageAllow32BitDepths(1), 0);
    struct Seen
    {
        bool findsMine = true;
        LtStatus destroyMine = 0, depth32 = 0, ownDestroy = 99, leftAllocate = 99;
        int switchWas = -1;
        LtImage left = nullptr;
    } seen;
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::thread worker([&] {
        if (LiContextCopy() != 0)
            return;
        seen.findsMine = RlImageFind(mine) != nullptr;
        seen.destroyMine = LiImageDestroy(mine);
        LtImage own = LiImageCreate();
        seen.depth32 = LiImageSetDepth(own, 32);
        seen.ownDestroy = LiImageDestroy(own);
        seen.switchWas = RlImageAllow32BitDepths(0);
        // An image the worker leaves behind goes with its context.
        seen.left = Allocated(16, 16);
        LiContextDestroy();
    });
    worker.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_FALSE(seen.findsMine);
    EXPECT_EQ(seen.destroyMine, 16u);
    EXPECT_EQ(seen.depth32, 0u) << "the worker allows what its parent allows";
    EXPECT_EQ(seen.ownDestroy, 0u);
    EXPECT_EQ(seen.switchWas, 1);
    EXPECT_NE(seen.left, nullptr);
    // The application's image and switch are as they were.
    EXPECT_EQ(RlImageFind(seen.left), nullptr);
    EXPECT_NE(RlImageFind(mine), nullptr);
    EXPECT_EQ(RlImageAllow32BitDepths(0), 1);
    EXPECT_EQ(LiImageDestroy(mine), 0u);
}
