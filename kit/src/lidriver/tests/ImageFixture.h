// A kit with the memory module started for one test, diagnostics recorded,
// and every image a test makes destroyed after it.
#pragma once

#include "KitTestFixture.h"
#include "dr_image.h"

#include <atomic>
#include <cstring>
#include <vector>

class ImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
        RlImageAllow32BitDepths(0);
    }
    void TearDown() override
    {
        for (LtImage image : made_)
            LiImageDestroy(image);
        RlImageSetDisplayPort(nullptr);
        RlImageAllow32BitDepths(0);
        EXPECT_EQ(RlImageStateGet().head, nullptr) << "an image outlived its test";
        if (g_rlRegistry)
            LiSystemTerminate();
    }

    // Keeps the image for destruction after the test (destroying it twice
    // answers 16, harmlessly).
    LtImage Keep(LtImage image)
    {
        EXPECT_NE(image, nullptr);
        if (image)
            made_.push_back(image);
        return image;
    }

    // An allocated image of the kind's create call and the size.
    LtImage Make(LtImage (*create)(), LtNat32 width, LtNat32 height)
    {
        LtImage image = Keep(create());
        image->width = width;
        image->height = height;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        return image;
    }

    // An HDRI image whose pixels are the values, row by row, red green blue.
    LtImage Hdri(LtNat32 width, LtNat32 height, const std::vector<float> &rgb)
    {
        LtImage image = Make(LiHDRIImageCreate, width, height);
        EXPECT_EQ(rgb.size(), size_t{width} * height * 3);
        for (LtNat32 r = 0; r < height; ++r)
            std::memcpy(image->data + size_t{r} * image->stride, rgb.data() + size_t{r} * width * 3,
                        size_t{width} * 12);
        return image;
    }

    static float Red(LtImage image, LtNat32 row, LtNat32 column)
    {
        float v;
        std::memcpy(&v, image->data + size_t{row} * image->stride + size_t{column} * 12, 4);
        return v;
    }

    // The kit's accumulated error word.
    static std::atomic<LtStatus> &ErrorWordRecord()
    {
        LtData word{};
        EXPECT_EQ(LiControlGet(0x10007, &word), 0u);
        return *static_cast<std::atomic<LtStatus> *>(word.value.ptr);
    }
    static LtStatus ErrorWord() { return ErrorWordRecord().load(); }
    static void ClearErrorWord() { ErrorWordRecord().store(0); }

    static size_t LiveImages()
    {
        size_t n = 0;
        for (RlImageNode *node = RlImageStateGet().head; node; node = node->next)
            ++n;
        return n;
    }

    std::vector<LtImage> made_;
};
