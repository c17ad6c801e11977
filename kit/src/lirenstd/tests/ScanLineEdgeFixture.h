// A kit with the memory and geometry modules, a scan-line class over its
// own polygon and edge free lists made current in the engine with a band
// of the given size, and polygons whose clipped vertex rings carry screen
// coordinates written by the test (pixel positions over the image size),
// so that the edge arithmetic is seen without a view in between.
#pragma once

#include "PrimitiveKitFixture.h"
#include "PrimitiveModelFixture.h"
#include "rn_scan.h"

#include <array>
#include <vector>

// Makes the engine's band the given rectangle of an image that ends with it.
inline void SetScanLineBand(int32_t xmin, int32_t ymin, int32_t width, int32_t height)
{
    RlScanLineBand &b = RlScanLineStateGet().band;
    b = RlScanLineBand{};
    b.xmin = xmin;
    b.ymin = ymin;
    b.width = width;
    b.height = height;
    b.xmax = xmin + width - 1;
    b.ymax = ymin + height - 1;
    b.imageWidth = xmin + width;
    b.imageHeight = ymin + height;
    b.limitXmin = xmin * 256 + 1;
    b.limitXmax = (xmin + width) * 256 - 1;
    b.limitYmin = ymin * 256 + 1;
    b.limitYmax = (ymin + height) * 256 - 1;
}

class ScanLineEdgeTest : public PrimitiveKitTest
{
protected:
    ScanLineEdgeTest() : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry}) {}

    void SetUp() override
    {
        PrimitiveKitTest::SetUp();
        polygons_ = LiFreeListCreate(0xC0001, sizeof(RlScanLinePolygon));
        edges_ = LiFreeListCreate(0xC0002, sizeof(RlScanLineEdge));
        ASSERT_NE(polygons_, nullptr);
        ASSERT_NE(edges_, nullptr);
        scanClass_ = LiScanLineCreateClass();
        ASSERT_NE(scanClass_, nullptr);
        LtData list = RlDataPointer(polygons_);
        ASSERT_EQ(LiScanLineSetControl(scanClass_, kRlScanLinePolygonFreeList, &list), 0u);
        list = RlDataPointer(edges_);
        ASSERT_EQ(LiScanLineSetControl(scanClass_, kRlScanLineEdgeFreeList, &list), 0u);
        ASSERT_EQ(LiScanLineSetCallBack(scanClass_, kRlScanLineEdgeInsert, reinterpret_cast<LtFunc>(Insert)),
                  0u);
        SetBand(0, 0, 64, 64);
        RlScanLineStateGet().current = scanClass_;
    }

    void TearDown() override
    {
        for (RlScanLinePolygon *p : made_) {
            while (RlScanLineEdge *e = LiScanLineEdgeRemoveFirst(&p->pending))
                LiVertexDestroy(p->element, e->scratchVertex);
            delete p;
        }
        RlScanLineStateGet().current = nullptr;
        LiScanLineDestroyClass(scanClass_);
        LiFreeListDestroy(edges_);
        LiFreeListDestroy(polygons_);
        RlScanLineTerminate();
        PrimitiveKitTest::TearDown();
    }

    static void SetBand(int32_t xmin, int32_t ymin, int32_t width, int32_t height)
    {
        SetScanLineBand(xmin, ymin, width, height);
    }

    // Edges go to the polygon's pending list, last made last.
    static void Insert(RlScanLinePolygon *polygon, int, RlScanLineEdge *edge)
    {
        LiScanLineEdgeInsertLast(&polygon->pending, edge);
    }

    // A scan-line polygon whose clipped ring holds vertices at the given
    // pixel positions (x, y) with depth z and homogeneous w.
    RlScanLinePolygon *Polygon(const std::vector<std::array<double, 4>> &pixels)
    {
        const LtNat32 ids[3] = {LI_PROP_VERT_SCREEN, LI_PROP_POLY_VREFSCLIP, LI_PROP_POLY_PLANE};
        LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(1), 3, ids);
        LtPrimitive p = Keep(LiPrimitiveCreate(contents, 1));
        EXPECT_NE(p, nullptr);
        std::vector<std::array<double, 3>> world;
        for (const auto &px : pixels)
            world.push_back({px[0], px[1], 0});
        std::vector<void *> v = PrimitiveModelTest::AddVertices(p, world);
        void *polygon = PrimitiveModelTest::AddPolygon(p, v, false);
        const RlScanLineBand &b = RlScanLineStateGet().band;
        LtReference *ring = nullptr;
        for (size_t k = 0; k < v.size(); ++k) {
            double *screen = RlModelDoubles(p, v[k], LI_PROP_VERT_SCREEN);
            const double w = pixels[k][3];
            screen[0] = pixels[k][0] / b.imageWidth * w;
            screen[1] = pixels[k][1] / b.imageHeight * w;
            screen[2] = pixels[k][2] * w;
            screen[3] = w;
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v[k]));
        }
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFSCLIP, ring));
        auto *s = new RlScanLinePolygon{};
        s->element = p;
        s->polygon = polygon;
        made_.push_back(s);
        return s;
    }

    static std::vector<RlScanLineEdge *> Edges(RlScanLinePolygon *p)
    {
        std::vector<RlScanLineEdge *> out;
        for (RlScanLineEdge *e = p->pending.first; e; e = e->next)
            out.push_back(e);
        return out;
    }

    LtScanLineClass scanClass_ = nullptr;
    RlFreeList *polygons_ = nullptr, *edges_ = nullptr;

private:
    std::vector<RlScanLinePolygon *> made_;
};
