// The shipped library started as a host starts it, with the hidden-line
// renderer and the NPR module added, a perspective view of W x H pixels
// looking down -z from 10 above the origin and the image-drawing driver
// "lidrvimg" current. Meshes a test makes are destroyed after it.
#pragma once

#include "KitHost.h"
#include "KitTestFixture.h"
#include "linpr.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryScreenBuffer(LtNat32, LtData *);

class NprTest : public ::testing::Test
{
protected:
    static constexpr LtNat32 W = 200, H = 100;

    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(InstallHostModules(Modules::NoOpenGL), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryHiddenLine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryNPR), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 90), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, W, H, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 1, 100), 0u);
        _LtDriver *driver = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(LiDriverSet(driver), 0u);
        driver_ = driver;
        // A 24-bit picture of the view's size.
        image_ = LiImageCreate();
        ASSERT_NE(image_, nullptr);
        image_->width = W;
        image_->height = H;
        ASSERT_EQ(LiImageAllocateData(image_), 0u);
        std::memset(image_->data, 0xFF, size_t{image_->stride} * H);
        ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
        const LtData value = RlDataPointer(image_);
        ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverImage, &value), 0u);
        Recorded().clear();
    }

    void TearDown() override
    {
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        list_ = nullptr;
        for (LtPrimitive p : made_)
            LiPrimitiveDestroy(p);
        made_.clear();
        if (driver_)
            LiDriverDisplayEnd(driver_);
        if (image_)
            LiImageDestroy(image_);
        LiSystemTerminate();
    }

    // A mesh of the faces (vertex indices) over the positions, kept for
    // the test's end.
    LtPrimitive Mesh(const std::vector<std::array<double, 3>> &positions,
                     const std::vector<std::vector<LtNat32>> &faces)
    {
        std::vector<double> flat;
        for (const auto &p : positions)
            flat.insert(flat.end(), p.begin(), p.end());
        std::vector<LtNat32> counts, indices;
        for (const auto &f : faces) {
            counts.push_back(LtNat32(f.size()));
            indices.insert(indices.end(), f.begin(), f.end());
        }
        const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
        const double *data[1] = {flat.data()};
        LtPrimitive p = LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(),
                                              1, ids, data);
        if (p)
            made_.push_back(p);
        return p;
    }

    // A bare primitive to carry settings: one triangle.
    LtPrimitive Carrier() { return Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}); }

    // Makes the primitives the current primitive list.
    void Scene(std::vector<LtPrimitive> primitives)
    {
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        list_ = LiPrimitiveListCreate(LtNat32(primitives.size()), primitives.data());
        ASSERT_EQ(LiPrimitiveListSet(list_), 0u);
    }

    static LtData Get(LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiControlGet(code, &d), 0u) << std::hex << code;
        return d;
    }
    static void SetReal(LtNat32 code, double v, LtNat32 type = LtTypeFloat)
    {
        const LtData d = RlDataReal(v, type);
        ASSERT_EQ(LiControlSet(code, &d), 0u);
    }
    static void SetFlag(LtNat32 code, bool on)
    {
        const LtData d = RlDataNat32(on ? 1 : 0, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(code, &d), 0u);
    }
    static RlNPREdgeList *Edges()
    {
        return static_cast<RlNPREdgeList *>(Get(LI_CONTROL_NPR_EDGES).value.ptr);
    }
    static void SetEdges(RlNPREdgeList *list)
    {
        const LtData d = RlDataPointer(list);
        ASSERT_EQ(LiControlSet(LI_CONTROL_NPR_EDGES, &d), 0u);
    }
    // The edges of a list in visiting order.
    static std::vector<RlNPREdge *> Visit(RlNPREdgeList *list)
    {
        std::vector<RlNPREdge *> out;
        if (!list)
            return out;
        RlNPREdgeList *n = list;
        do {
            out.push_back(static_cast<RlNPREdge *>(n->data));
            n = n->next;
        } while (n != list);
        return out;
    }
    static RlNPREdge *Edge(std::vector<std::array<double, 3>> points, LtPrimitive p = nullptr,
                           LtInt32 kind = 0)
    {
        return LiNPREdgeCreateFromPoints(reinterpret_cast<const LtPoint *>(points.data()),
                                         LtNat32(points.size()), p, kind);
    }
    static RlNPREdgeList *Append(RlNPREdgeList *list, RlNPREdge *e)
    {
        return LiNPREdgeReferenceAppend(list, LiNPREdgeReferenceCreate(e));
    }

    // The picture's pixel (x, y): red, green, blue.
    const unsigned char *Pixel(LtNat32 x, LtNat32 y) const
    {
        return image_->data + size_t(y) * image_->stride + size_t(x) * 3;
    }
    // Pixels brighter than mid grey: the ink of the white strokes over the
    // renderer's black background.
    bool Inked(LtNat32 x, LtNat32 y) const
    {
        return Pixel(x, y)[0] + Pixel(x, y)[1] + Pixel(x, y)[2] > 3 * 128;
    }
    size_t Ink() const
    {
        size_t n = 0;
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                n += Inked(x, y);
        return n;
    }
    // Writes the picture as a binary PPM.
    void WritePpm(const std::string &path) const
    {
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        std::fprintf(f, "P6 %u %u 255\n", W, H);
        for (LtNat32 y = 0; y < H; ++y)
            std::fwrite(Pixel(0, y), 1, size_t{W} * 3, f);
        std::fclose(f);
    }

    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
    LtReference *list_ = nullptr;
    std::vector<LtPrimitive> made_;
};
