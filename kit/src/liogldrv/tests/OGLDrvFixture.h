// A kit with the memory module, the driver module (images and the image
// driver "lidrvimg") and the OpenGL driver started for one test, with
// diagnostics recorded; DrawingTest adds the tests' own surfaceless EGL
// context (the application's context of mode 2) and skips without one.
#pragma once

#include "GlTestContext.h"
#include "KitTestFixture.h"
#include "dr_drivr.h"
#include "dr_image.h"
#include "lidriver.h"
#include "liogldrv.h"
#include "od_state.h"

#include <gtest/gtest.h>

#include <vector>

class OGLDrvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryDriver, LiEntryOGLDrv}));
    }
    void TearDown() override
    {
        for (LtImage image : made_)
            LiImageDestroy(image);
        made_.clear();
        RlImageAllow32BitDepths(0);
        EndKit();
    }

    static LtStatus Set(LtNat32 code, LtData value) { return LiControlSet(code, &value); }
    static LtData Get(LtNat32 code, LtStatus *status = nullptr)
    {
        LtData value{};
        const LtStatus s = LiControlGet(code, &value);
        if (status)
            *status = s;
        return value;
    }
    static LtCallBackFunc CallBacks()
    {
        LtData f{};
        LiEntryOGLDrv(12, &f);
        return reinterpret_cast<LtCallBackFunc>(f.value.func);
    }
    static LtStatus Mode(LtNat32 mode) { return Set(RL_OGLDRV_CONTROL_MODE, RlDataNat32(mode, LtTypeEnum)); }

    // An image of the size and depth, allocated unless the size is 0.
    LtImage Make(LtNat32 width, LtNat32 height, LtNat32 depth = 24)
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        made_.push_back(image);
        if (depth == 32)
            RlImageAllow32BitDepths(1);
        image->width = width;
        image->height = height;
        if (depth != image->depth) {
            EXPECT_EQ(LiImageSetDepth(image, depth), 0u);
        }
        if (width && height) {
            EXPECT_EQ(LiImageAllocateData(image), 0u);
        }
        return image;
    }
    // The image driver made current with the image attached.
    static void UseImageDriver(LtImage image)
    {
        _LtDriver *img = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(LiDriverSet(img), 0u);
        ASSERT_EQ(LiDriverDisplayBegin(img), 0u);
        const LtData value = RlDataPointer(image);
        ASSERT_EQ(LiDriverSetControl(img, kLiControlDriverImage, &value), 0u);
    }
    static const unsigned char *At(LtImage image, LtNat32 x, LtNat32 y)
    {
        return image->data + size_t(y) * image->stride + size_t(x) * RlImagePixelBytes(image->depth);
    }
    std::vector<LtImage> made_;
};

class DrawingTest : public OGLDrvTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!m_gl.Create(32, 32, &reason))
            GTEST_SKIP() << "no OpenGL here: " << reason;
        OGLDrvTest::SetUp();
    }
    void TearDown() override
    {
        OGLDrvTest::TearDown();
        m_gl.Destroy();
    }
    GlTestContext m_gl;
};
