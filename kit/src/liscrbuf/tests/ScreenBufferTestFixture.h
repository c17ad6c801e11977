// A kit with the memory, driver, view and screen-buffer modules started for
// one test, diagnostics recorded, and helpers for typed values and the
// image-drawing driver "lidrvimg".
#pragma once

#include "KitTestFixture.h"
#include "dr_drivr.h"
#include "liscrbuf.h"
#include "liview.h"
#include "sb_vars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

class ScreenBufferTest : public ::testing::Test
{
protected:
    // A fatal failure inside StartKitWith would otherwise only leave that helper; the wrapper
    // makes SetUp stop as well.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            StartKitWith({LiEntryMemory, LiEntryDriver, LiEntryView, LiEntryScreenBuffer}));
    }
    void TearDown() override
    {
        // The images go while the kit is still running, because their destruction needs its
        // modules.
        for (LtImage image : images_)
            LiImageDestroy(image);
        EndKit();
    }

    static LtData Colour(double r, double g, double b)
    {
        LtData d{};
        d.type = LtTypeColour;
        d.value.v[0] = r;
        d.value.v[1] = g;
        d.value.v[2] = b;
        return d;
    }
    static LtData Real(double v) { return RlDataReal(v, LtTypeFloat); }
    static LtData Flag(bool on) { return RlDataNat32(on, LtTypeBoolean); }
    static LtData Enum(LtNat32 v) { return RlDataNat32(v, LtTypeEnum); }

    // A buffer of the size with the layers allocated.
    LtScreenBuffer Make(LtNat32 width, LtNat32 height, LtNat32 layers)
    {
        LtScreenBuffer b = LiScreenBufferCreate();
        // The helpers that return a value use EXPECT, since the ASSERT macros work only in
        // functions returning void.
        EXPECT_NE(b, nullptr);
        // The control takes the resolution as a pointer to two numbers. This array ends with the
        // call to Make, so the pointer must not be used later.
        LtNat32 size[2] = {width, height};
        LtData pair{};
        pair.type = kRlSbNat32Ptr;
        pair.value.ptr = size;
        EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair), 0u);
        // Layers are allocated after the resolution is set, so they get that size. With layers 0
        // the buffer has a resolution but no data from here.
        if (layers) {
            EXPECT_EQ(LiScreenBufferAllocateData(b, layers), 0u);
        }
        return b;
    }

    LtImage Image(LtNat32 width, LtNat32 height)
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        // The fixture owns the image from here on, even if the allocation below fails; a test must
        // not destroy it itself.
        images_.push_back(image);
        image->width = width;
        image->height = height;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        return image;
    }

    // Makes "lidrvimg" current, drawing into image.
    _LtDriver *DriveInto(LtImage image)
    {
        _LtDriver *driver = LiDriverFindFromName("lidrvimg");
        EXPECT_NE(driver, nullptr);
        EXPECT_EQ(LiDriverSet(driver), 0u);
        EXPECT_EQ(LiDriverDisplayBegin(driver), 0u);
        const LtData value = RlDataPointer(image);
        EXPECT_EQ(LiDriverSetControl(driver, kLiControlDriverImage, &value), 0u);
        return driver;
    }

    static std::vector<unsigned char> Bytes(LtImage image)
    {
        // Copies 3 bytes per pixel and leaves out the padding at the end of each row, so images
        // compare by their pixels only. The offset is computed in size_t to keep large images from
        // overflowing 32 bits.
        std::vector<unsigned char> out;
        for (LtNat32 y = 0; y < image->height; ++y)
            out.insert(out.end(), image->data + size_t{y} * image->stride,
                       image->data + size_t{y} * image->stride + 3 * size_t{image->width});
        return out;
    }

    std::vector<LtImage> images_;
};
