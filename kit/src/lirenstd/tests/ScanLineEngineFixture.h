// A kit with the memory, driver, transforms, polygon, geometry and view
// modules, a perspective view of W x H pixels looking down -z from 10
// above the origin (the plane z = 0 shows x and y from -10 to 10 across
// the smaller side), the image-drawing driver "lidrvimg" drawing into a
// 24-bit image of the view's size, and a scan-line class whose line render
// writes each row's own colour: (row, 2 x, 7) at pixel x.
#pragma once

#include "KitTestFixture.h"
#include "dr_drivr.h"
#include "dr_image.h"
#include "ligeom.h"
#include "liview.h"
#include "lipoly.h"
#include "sn_prim.h"
#include "rn_scan.h"

#include <array>
#include <cstring>
#include <vector>

// Drives the scan-line engine through a real driver into an image that can be read back byte by
// byte. SetUp starts the kit, points the driver at the image, then wires the scan-line class and
// the engine's global state. The class calls back into RowColour and Progress, which are static
// and so reach test data only through the band and the Percents list. A test gives its polygons to
// SetScene, runs the engine and checks RowsWritten and Percents.
LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);

class ScanLineEngineTest : public ::testing::Test
{
protected:
    // Small enough that row (at most 11) and 2 x (at most 30) fit a byte and never equal the 0xEE
    // fill.
    static constexpr LtNat32 W = 16, H = 12;

    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryDriver, LiEntryTransforms, LiEntryPolygons, LiEntryGeometry, LiEntryView})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        // Drops what start-up recorded, so that later checks see only diagnostics from here on.
        Recorded().clear();
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        // With 90 degrees from a distance of 10, the half extent at z = 0 is 10 tan 45 = 10: the
        // 12 rows span 20 units, about 1.67 per pixel.
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 90), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, W, H, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 1, 100), 0u);
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        ASSERT_EQ(LiDriverSet(driver_), 0u);
        image_ = LiImageCreate();
        ASSERT_NE(image_, nullptr);
        image_->width = W;
        image_->height = H;
        ASSERT_EQ(LiImageAllocateData(image_), 0u);
        std::memset(image_->data, 0xEE, size_t{image_->stride} * H);
        const LtData origin = RlDataNat32(1, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(kLiControlDriverSetAtOrigin, &origin), 0u);
        ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
        const LtData value = RlDataPointer(image_);
        ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverImage, &value), 0u);

        polygons_ = LiFreeListCreate(0xC0001, sizeof(RlScanLinePolygon));
        edges_ = LiFreeListCreate(0xC0002, sizeof(RlScanLineEdge));
        scanClass_ = LiScanLineCreateClass();
        ASSERT_NE(scanClass_, nullptr);
        LtData list = RlDataPointer(polygons_);
        ASSERT_EQ(LiScanLineSetControl(scanClass_, kRlScanLinePolygonFreeList, &list), 0u);
        list = RlDataPointer(edges_);
        ASSERT_EQ(LiScanLineSetControl(scanClass_, kRlScanLineEdgeFreeList, &list), 0u);
        // Hands over the address of the member, which is still null here, not a buffer; the
        // fixture must therefore outlive the class's use of it.
        list = RlDataPointer(&lineBuffer_);
        ASSERT_EQ(LiScanLineSetControl(scanClass_, kRlScanLineLineBufferAddress, &list), 0u);
        ASSERT_EQ(
            LiScanLineSetCallBack(scanClass_, kRlScanLineLineRender, reinterpret_cast<LtFunc>(RowColour)),
            0u);
        ASSERT_EQ(LiScanLineSetCallBack(scanClass_, kRlScanLineProgress, reinterpret_cast<LtFunc>(Progress)),
                  0u);
        // The list is static and outlasts each test, so percentages of an earlier test would
        // remain without this.
        Percents().clear();
        RlScanLineState &s = RlScanLineStateGet();
        s.outputFormat = 0xC0001;
        // Must agree with the three bytes per pixel that RowColour writes.
        s.bytesPerPixel = 3;
        s.subsample = 1;
        ASSERT_EQ(RlScanLineUpdate(), 0u);
    }

    void TearDown() override
    {
        // The list stops being current before its reference goes, and the primitives it refers to
        // go last.
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(input_, 0);
        for (LtPrimitive p : made_)
            LiPrimitiveDestroy(p);
        // TearDown also runs after a failed assertion in SetUp, so members may still be null.
        if (scanClass_)
            LiScanLineDestroyClass(scanClass_);
        // The class was given both free lists, so they are destroyed only after it.
        LiFreeListDestroy(edges_);
        LiFreeListDestroy(polygons_);
        RlScanLineTerminate();
        // The display ends before the image it draws into is destroyed.
        if (driver_)
            LiDriverDisplayEnd(driver_);
        LiImageDestroy(image_);
        if (g_rlRegistry)
            LiSystemTerminate();
    }

    static std::vector<double> &Percents()
    {
        static std::vector<double> percents;
        return percents;
    }
    static void Progress(double percent) { Percents().push_back(percent); }

    static LtStatus RowColour(int row)
    {
        const RlScanLineBand *b = RlScanLineGetBand();
        for (int32_t x = 0; x < b->width; ++x) {
            b->lineBuffer[3 * x] = static_cast<unsigned char>(row);
            // x counts from the band's left edge, while the colour uses the image column: with
            // xmin 4, x = 3 fills bytes 9 to 11 with green 14.
            b->lineBuffer[3 * x + 1] = static_cast<unsigned char>(2 * (b->xmin + x));
            b->lineBuffer[3 * x + 2] = 7;
        }
        return 0;
    }

    const unsigned char *Pixel(LtNat32 x, LtNat32 y) const
    {
        // Rows are stepped by stride, which need not equal width times pixel size. Neither
        // coordinate is checked.
        return image_->data + size_t{y} * image_->stride + size_t{x} * RlImagePixelBytes(image_->depth);
    }

    // Rows whose every pixel holds the row colour.
    std::vector<LtNat32> RowsWritten() const
    {
        std::vector<LtNat32> rows;
        for (LtNat32 y = 0; y < H; ++y) {
            // One differing pixel drops the row: in row 5, pixel 3 must be (5, 6, 7), so a partly
            // drawn or misplaced row is not reported.
            bool all = true;
            for (LtNat32 x = 0; x < W; ++x) {
                const unsigned char *p = Pixel(x, y);
                all = all && p[0] == y && p[1] == 2 * x && p[2] == 7;
            }
            if (all)
                rows.push_back(y);
        }
        return rows;
    }

    // Makes the primitives the current list: polygons (quads or triangles)
    // of points on planes of constant z.
    void SetScene(const std::vector<std::vector<std::array<double, 3>>> &faces)
    {
        std::vector<LtPrimitive> list;
        for (const auto &face : faces) {
            std::vector<double> positions;
            std::vector<LtNat32> indices;
            for (const auto &p : face) {
                // Taken before the point is appended, so the indices run 0, 1, 2 and no vertex is
                // shared.
                indices.push_back(static_cast<LtNat32>(positions.size() / 3));
                positions.insert(positions.end(), p.begin(), p.end());
            }
            const LtNat32 counts[1] = {static_cast<LtNat32>(face.size())};
            const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
            const double *data[1] = {positions.data()};
            LtPrimitive p = LiPrimitiveCreateMesh(1, nullptr, counts, indices.data(), 1, ids, data);
            ASSERT_NE(p, nullptr);
            // Recorded at once, so that TearDown destroys it even if a later assertion leaves this
            // method early.
            made_.push_back(p);
            list.push_back(p);
        }
        // TearDown releases only the reference held last, so a scene is set once per test.
        input_ = LiPrimitiveListCreate(static_cast<LtNat32>(list.size()), list.data());
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    }

    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
    LtScanLineClass scanClass_ = nullptr;
    RlFreeList *polygons_ = nullptr, *edges_ = nullptr;
    unsigned char *lineBuffer_ = nullptr;
    LtReference *input_ = nullptr;
    std::vector<LtPrimitive> made_;
};
