// The standard renderer module installed over the scan-line engine's
// kit: images of any size and depth for "lidrvimg", the pixels a pass made
// opaque, the output format, and faces given in pixels of the W x H view.
#pragma once

#include "ScanLineEngineFixture.h"
#include "rn_std.h"

#include <set>
#include <utility>

LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);

inline std::vector<LtNat32> &ProgressCodes()
{
    static std::vector<LtNat32> codes;
    return codes;
}

inline LtStatus RecordProgress(LtNat32 code, const LtData *)
{
    ProgressCodes().push_back(code);
    return 0;
}

typedef std::set<std::pair<int, int>> Pixels;

inline int AlwaysPressed()
{
    return 1;
}

class StandardRendererTest : public ScanLineEngineTest
{
protected:
    void SetUp() override
    {
        ScanLineEngineTest::SetUp();
        // The engine's test class goes; module 12 brings its own.
        LiScanLineDestroyClass(scanClass_);
        scanClass_ = nullptr;
        ASSERT_EQ(LiInstallModule(LiEntryStandardRenderer), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
    }

    // Makes the image 32 bits deep (opacity kept) and of the given size.
    void UseImage(LtNat32 width, LtNat32 height, LtNat32 depth)
    {
        LiDriverDisplayEnd(driver_);
        LiImageDestroy(image_);
        if (depth == 32)
            RlImageAllow32BitDepths(1);
        image_ = LiImageCreate();
        image_->width = width;
        image_->height = height;
        if (depth != image_->depth) {
            ASSERT_EQ(LiImageSetDepth(image_, depth), 0u);
        }
        ASSERT_EQ(LiImageAllocateData(image_), 0u);
        std::memset(image_->data, 0xEE, size_t{image_->stride} * height);
        ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
        const LtData value = RlDataPointer(image_);
        ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverImage, &value), 0u);
    }

    void TearDown() override
    {
        RlImageAllow32BitDepths(0);
        ScanLineEngineTest::TearDown();
    }

    // Pixels whose opacity byte is 255; every other must be 0.
    Pixels Opaque()
    {
        Pixels out;
        for (LtNat32 y = 0; y < image_->height; ++y)
            for (LtNat32 x = 0; x < image_->width; ++x) {
                const unsigned char a = Pixel(x, y)[3];
                if (a == 255)
                    out.insert({int(x), int(y)});
                else
                    EXPECT_EQ(a, 0) << x << " " << y;
            }
        return out;
    }

    static LtStatus Format(LtNat32 format)
    {
        const LtData v = RlDataNat32(format, LtTypeEnum);
        return LiControlSet(kRlStandardOutputFormat, &v);
    }

    // A face of the plane z = 0 whose corners are given in pixels of the
    // W x H view (12 rows across 20 units).
    static std::vector<std::array<double, 3>> Face(const std::vector<std::pair<double, double>> &pixels)
    {
        std::vector<std::array<double, 3>> out;
        const double scale = 20.0 / H;
        for (const auto &p : pixels)
            out.push_back({(p.first - W / 2.0) * scale, (H / 2.0 - p.second) * scale, 0});
        return out;
    }
};
