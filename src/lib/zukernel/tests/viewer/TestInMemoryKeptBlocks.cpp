// Geometry a review holds in memory (a document read whole, with no pages)
// takes a paged document's road once it is drawn: each shape's arrays go to
// its scene's scratch page file and the shape draws from the buffers they
// were uploaded to, the picture as before. Whatever reads the geometry (a
// pick, a measurement, a save) reads it back from that file; a shape that
// is changed drops its page and draws what it now holds; where no scratch
// file can be made the arrays stay and nothing is lost.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../kernel/KernelDocumentTest.h"
#include "archive/LcOaArchive.h"
#include "context/ZuglImage.h"
#include "document/LcOpScratchPageFile.h"
#include "document/LcOpTkdWriter.h"
#include "file/LcUSysFile.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/ZuglGeometry.h"
#include "geomnode/LcOaExGeometry.h"
#include "model/LcOpModel.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "platform/LcUSysFilePosix.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOpScene.h"
#include "shape/LcOaCoreShape.h"
#include "stream/LcUStreamBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglCoordSet3f.h"
#include "viewer/LcOpOffscreenKernelViewer.h"
#include "zumodel/tests/viewer/ViewerPictureFile.h"
#include "zumodel/tests/viewer/ViewerTestSupport.h"

namespace
{

constexpr int kW = 160;
constexpr int kH = 120;
constexpr int kTiles = 5;
constexpr double kSide = 0.3;
constexpr double kGap = 0.1;

std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += (char)*text;
    return out;
}

std::set<std::string> FolderFiles(const std::string &folder)
{
    std::set<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

long Differing(const ZuglImage &a, const ZuglImage &b)
{
    long pixels = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            for (int k = 0; k < 4; ++k)
                if (a.GetPixel(x, y)[k] != b.GetPixel(x, y)[k]) {
                    ++pixels;
                    break;
                }
    return pixels;
}

// The bytes a node is stored as, through the object archive.
std::vector<unsigned char> Save(const ZuglNode *node)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        if (!archive.BeginWrite(0))
            return {};
        ZuglNode::Write(&archive, node);
        if (!archive.EndWrite())
            return {};
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    return data ? std::vector<unsigned char>(data, data + buffer.GetAlignedUsed())
                : std::vector<unsigned char>();
}

// Whether geometry equals the one stored as bytes.
bool EqualsStored(const ZuglGeometry *geometry, std::vector<unsigned char> bytes)
{
    if (!geometry || bytes.empty())
        return false;
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return false;
    ZuglNode *node = ZuglNode::Read(archive.GetReadStream());
    if (node)
        node->Ref();
    const bool read = archive.EndRead(1) && !archive.GetReadStream()->IsError() && node;
    const bool equal = read && node->Equals(geometry);
    if (node)
        node->Unref();
    return equal;
}

// The box of the pixels a picture covers (the background is clear).
void CoveredBox(const ZuglImage &image, int *x0, int *y0, int *x1, int *y1)
{
    *x0 = image.GetWidth();
    *y0 = image.GetHeight();
    *x1 = *y1 = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char *p = image.GetPixel(x, y);
            if (p[0] + p[1] + p[2] + p[3] == 0)
                continue;
            *x0 = std::min(*x0, x);
            *y0 = std::min(*y0, y);
            *x1 = std::max(*x1, x);
            *y1 = std::max(*y1, y);
        }
}

// Tile i of a row along x, facing +z, cut into 2 × 2 squares, in a colour
// of its own, as a document stores a geometry node.
LcOaExGeometry *StoredTile(int i)
{
    const double x0 = (i - kTiles / 2) * (kSide + kGap) - 0.5 * kSide, y0 = -0.5 * kSide;
    const double step = kSide / 2;
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(LcOaGeometryImpl::eNORMALS | LcOaGeometryImpl::eCOLORS, 0);
    const LcLUnitVec3f up(0.0, 0.0, 1.0);
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 2; ++u) {
            const LcLPos3f a(x0 + u * step, y0 + v * step, 0.0), b(x0 + (u + 1) * step, y0 + v * step, 0.0),
                c(x0 + (u + 1) * step, y0 + (v + 1) * step, 0.0), d(x0 + u * step, y0 + (v + 1) * step, 0.0);
            for (const LcLPos3f *p : {&a, &b, &c, &a, &c, &d}) {
                store.Color(0.2 + 0.15 * i, 1.0 - 0.15 * i, 0.5, 1.0);
                store.Normal(up);
                store.TriangleVertex(*p);
            }
        }
    store.End();
    auto *node = new LcOaExGeometry;
    node->AddGeometry(&store);
    return node;
}

class InMemoryKeptBlocks : public KernelDocumentTest
{
protected:
    InMemoryKeptBlocks() : KernelDocumentTest("tk-in-memory-blocks") {}

    void SetUp() override
    {
        KernelDocumentTest::SetUp();
        LcOaArchive::Initialise();
        m_saved_temp = Narrow(LcUSysFile::GetOverrideTempDir());
        SetTempDir(m_folder);
        LcUWideStringBuffer autoDelete;
        ASSERT_TRUE(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &autoDelete));
        m_auto_delete = Narrow(autoDelete.GetString());
        m_saved_limit = LcUPage::GetAllocMemoryLimit64();
        // Plenty of memory: nothing is paged out behind the test's back.
        LcUPage::SetAllocMemoryLimit64(std::uint64_t(1) << 40);
    }
    void TearDown() override
    {
        ZuglGeomRef::SetReleaseClientCopies(1);
        LcUPage::SetAllocMemoryLimit64(m_saved_limit);
        SetTempDir(m_saved_temp);
        // The auto-delete folder made in the test's folder goes with it.
        if (!m_folder.empty())
            LcUSysFilePosix::RemoveTree(m_folder);
        LcOaArchive::Terminate();
        KernelDocumentTest::TearDown();
    }

    void SetTempDir(const std::string &dir)
    {
        m_temp = Wide(dir);
        LcUSysFile::SetOverrideTempDir(W(m_temp), 0);
    }

    // A document of the row of tiles with its geometry inside the
    // partition, so that a review reads it into memory.
    std::string PublishUnpaged()
    {
        LcOpTkdDocument doc;
        auto *root = new LcOaPartition;
        for (int i = 0; i < kTiles; ++i)
            root->AddChild(StoredTile(i));
        doc.SetPartition(root);
        EXPECT_EQ(root->Update(), 1);
        const std::string path = Path("row.tkd");
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_pageable = 0;
        EXPECT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return path;
    }

    // A review of the document in an off-screen viewer.
    struct Review
    {
        LcOpOffscreenKernelViewer m_viewer;
        LcOpKernel m_kernel{&m_viewer};
        viewertest::SimulatedClock m_clock;

        int Open(const std::string &path)
        {
            if (m_viewer.Create(kW, kH) != 1)
                return 0;
            m_viewer.Attach(&m_kernel);
            m_clock.Install(&m_viewer, 0.0);
            LcOpDummyProgress progress;
            return m_kernel.LoadFile(W(Wide(path)), &progress) == 0;
        }
        ~Review()
        {
            viewertest::SimulatedClock::Remove();
            m_viewer.Detach();
        }
        void Draw(ZuglImage *image)
        {
            m_viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
            EXPECT_EQ(m_viewer.DrawPending(10), 1);
            ASSERT_EQ(m_viewer.ReadPicture(image), 1);
        }
        std::vector<LcOaCoreShape *> Shapes()
        {
            std::vector<LcOaCoreShape *> shapes;
            for (LcOaFragment *f : viewertest::Fragments(m_kernel.EditRootPartition()))
                if (auto *s = dynamic_cast<LcOaCoreShape *>(f))
                    shapes.push_back(s);
            return shapes;
        }
        LcOpScratchPageFile *Scratch()
        {
            LcOpScene *scene = m_kernel.GetModel(0)->GetScene();
            return scene ? dynamic_cast<LcOpScratchPageFile *>(scene->GetScratchGeomPageFile()) : nullptr;
        }
        // How many shapes draw from a kept block with their arrays gone, and
        // how many hold their arrays.
        void Count(int *kept, int *loaded)
        {
            *kept = *loaded = 0;
            for (LcOaCoreShape *s : Shapes()) {
                const ZuglGeomRef *ref = s->GetGeomRef();
                *kept += !ref->LoadedGeometry() && ref->GetKeptBlock() != nullptr;
                *loaded += ref->LoadedGeometry() != nullptr;
            }
        }
    };

    std::string m_saved_temp;
    std::u16string m_temp;
    std::string m_auto_delete;
    std::uint64_t m_saved_limit = 0;
};

// Read into memory, the tiles are handed to the scene's scratch page file
// with no page yet; drawn with release on, each one's arrays go to the
// file at the frame's end and every later frame draws from the blocks, the
// same pixels as the arrays gave. The file has no name anywhere.
TEST_F(InMemoryKeptBlocks, GeometryReadIntoMemoryDrawsFromItsBlocksOnceItsArraysAreInTheScratchFile)
{
    const std::string path = PublishUnpaged();
    Review review;
    ASSERT_EQ(review.Open(path), 1) << review.m_viewer.GetErrorText();
    const std::vector<LcOaCoreShape *> shapes = review.Shapes();
    ASSERT_EQ(shapes.size(), (size_t)kTiles);
    LcOpScratchPageFile *scratch = review.Scratch();
    ASSERT_NE(scratch, nullptr);
    for (LcOaCoreShape *s : shapes) {
        const ZuglGeomRef *ref = s->GetGeomRef();
        EXPECT_EQ(ref->GetPageFile(), scratch);
        EXPECT_EQ(ref->GetPageId(), 0u);
        EXPECT_NE(dynamic_cast<const ZuglTriStripSet *>(ref->LoadedGeometry()), nullptr);
    }

    // The client arrays' picture; with release off nothing is written.
    ZuglGeomRef::SetReleaseClientCopies(0);
    ZuglImage client;
    review.Draw(&client);
    KeepOpaquePicture(client, "TK_KERNEL_PNG_DIR", "in-memory-client");
    int kept = 0, loaded = 0;
    review.Count(&kept, &loaded);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(loaded, kTiles);
    EXPECT_EQ(scratch->GetHandle(), nullptr);
    int x0, y0, x1, y1;
    CoveredBox(client, &x0, &y0, &x1, &y1);
    ASSERT_GT(x1 - x0, kW / 4) << "the row is not in view";

    ZuglGeomRef::SetReleaseClientCopies(1);
    ZuglImage first;
    review.Draw(&first);
    EXPECT_EQ(Differing(first, client), 0);
    review.Count(&kept, &loaded);
    EXPECT_EQ(kept, kTiles);
    EXPECT_EQ(loaded, 0);
    // One entry a tile, none kept in the file's cache.
    EXPECT_EQ(scratch->GetNumEntries(), (unsigned)kTiles + 1);
    std::set<unsigned> ids;
    for (LcOaCoreShape *s : shapes) {
        const unsigned id = s->GetGeomRef()->GetPageId();
        EXPECT_GE(id, 1u);
        EXPECT_LE(id, (unsigned)kTiles);
        EXPECT_EQ(scratch->GetCache(id), nullptr);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), (size_t)kTiles);
    // The scratch file's writer thread codes and appends them.
    scratch->WaitForWrites();
    ASSERT_NE(scratch->GetHandle(), nullptr);
    EXPECT_TRUE(FolderFiles(m_auto_delete).empty());
    EXPECT_EQ(FolderFiles(m_folder).count("row.tkd"), 1u);

    for (int frame = 0; frame < 2; ++frame) {
        ZuglImage again;
        review.Draw(&again);
        EXPECT_EQ(Differing(again, client), 0) << "frame " << frame;
        review.Count(&kept, &loaded);
        EXPECT_EQ(kept, kTiles);
        EXPECT_EQ(scratch->GetNumEntries(), (unsigned)kTiles + 1);
    }
}

// A pick, a measurement and a save read released tiles back from the
// scratch file as they were; drawing again lets them go without writing
// them again, and the saved document, read by a new review, shows the same.
TEST_F(InMemoryKeptBlocks, APickAMeasurementAndASaveReadTheGeometryBackFromTheScratchFile)
{
    const std::string path = PublishUnpaged();
    const std::string saved = Path("saved.tkd");
    ZuglImage client;
    {
        Review review;
        ASSERT_EQ(review.Open(path), 1) << review.m_viewer.GetErrorText();
        const std::vector<LcOaCoreShape *> shapes = review.Shapes();
        ASSERT_EQ(shapes.size(), (size_t)kTiles);
        ZuglGeomRef::SetReleaseClientCopies(0);
        review.Draw(&client);
        std::vector<std::vector<unsigned char>> stored;
        std::vector<unsigned> tris;
        std::vector<ZuglBox3f> boxes;
        for (LcOaCoreShape *s : shapes) {
            const ZuglGeometry *g = s->GetGeomRef()->LoadedGeometry();
            ASSERT_NE(g, nullptr);
            stored.push_back(Save(g));
            ASSERT_FALSE(stored.back().empty());
            tris.push_back(g->GetTris());
            boxes.push_back(g->GetBoundingBox());
        }
        ZuglGeomRef::SetReleaseClientCopies(1);
        ZuglImage picture;
        review.Draw(&picture);
        int kept = 0, loaded = 0;
        review.Count(&kept, &loaded);
        ASSERT_EQ(kept, kTiles);

        // A pick in the row hits a tile's face and reads that tile back.
        int x0, y0, x1, y1;
        CoveredBox(client, &x0, &y0, &x1, &y1);
        LcLPos3f picked;
        LcOaFragment *hit = review.m_viewer.PickPixel((x0 + x1) / 2, (y0 + y1) / 2, 1.0, 0, &picked, 0, 0);
        auto *tile = dynamic_cast<LcOaCoreShape *>(hit);
        ASSERT_NE(tile, nullptr);
        EXPECT_NEAR(picked[2], 0.0, 1e-5);
        const LcLBox3f box = tile->CalcShapeBox();
        EXPECT_GE(picked[0], box.GetMin()[0] - 1e-5);
        EXPECT_LE(picked[0], box.GetMax()[0] + 1e-5);
        EXPECT_NE(tile->GetGeomRef()->LoadedGeometry(), nullptr);
        EXPECT_EQ(tile->GetGeomRef()->GetKeptBlock(), nullptr);

        // Measured, every tile is the geometry it was.
        for (int i = 0; i < kTiles; ++i) {
            const ZuglGeometry *g = shapes[(size_t)i]->Geometry();
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->GetTris(), tris[(size_t)i]);
            EXPECT_EQ(g->GetBoundingBox().GetMin(), boxes[(size_t)i].GetMin());
            EXPECT_EQ(g->GetBoundingBox().GetMax(), boxes[(size_t)i].GetMax());
            EXPECT_TRUE(EqualsStored(g, stored[(size_t)i])) << "tile " << i;
        }

        // Their pages still hold them: drawn again, they go without a write.
        review.Draw(&picture);
        EXPECT_EQ(Differing(picture, client), 0);
        review.Count(&kept, &loaded);
        EXPECT_EQ(kept, kTiles);
        EXPECT_EQ(review.Scratch()->GetNumEntries(), (unsigned)kTiles + 1);

        // Saved with every tile out, the document holds the tiles.
        LcOpDummyProgress progress;
        ASSERT_EQ(review.m_kernel.SaveFile(W(Wide(saved)), &progress), 1);
    }
    Review reread;
    ASSERT_EQ(reread.Open(saved), 1) << reread.m_viewer.GetErrorText();
    EXPECT_EQ(reread.Shapes().size(), (size_t)kTiles);
    ZuglImage picture;
    reread.Draw(&picture);
    EXPECT_EQ(Differing(picture, client), 0);
}

// A tile changed after its arrays went is read back, loses its page (the
// file's cache does not keep the entry's geometry for it), draws what it
// now holds, and goes to the file again as a new entry.
TEST_F(InMemoryKeptBlocks, AChangedShapeDropsItsScratchPageAndDrawsWhatItNowHolds)
{
    const std::string path = PublishUnpaged();
    Review review;
    ASSERT_EQ(review.Open(path), 1) << review.m_viewer.GetErrorText();
    const std::vector<LcOaCoreShape *> shapes = review.Shapes();
    ASSERT_EQ(shapes.size(), (size_t)kTiles);
    LcOpScratchPageFile *scratch = review.Scratch();
    ASSERT_NE(scratch, nullptr);
    ZuglImage before;
    review.Draw(&before);
    review.Draw(&before);
    int kept = 0, loaded = 0;
    review.Count(&kept, &loaded);
    ASSERT_EQ(kept, kTiles);

    // The middle tile shrinks to half its size about its centre.
    ZuglGeomRef *ref = shapes[kTiles / 2]->GetGeomRef();
    const unsigned old = ref->GetPageId();
    ASSERT_NE(old, 0u);
    auto *set = dynamic_cast<ZuglTriStripSet *>(ref->EditGeometry(0));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(ref->GetPageId(), 0u);
    EXPECT_EQ(scratch->GetCache(old), nullptr);
    auto *coords = dynamic_cast<ZuglCoordSet3f *>(set->GetCoordSet());
    ASSERT_NE(coords, nullptr);
    const ZuglBox3f box = set->GetBoundingBox();
    const ZuglVec3f &lo = box.GetMin(), &hi = box.GetMax();
    for (int i = 0; i < coords->Coord().GetNum(); ++i) {
        const ZuglVec3f p = coords->Coord().Get(i);
        float q[3];
        for (int k = 0; k < 3; ++k)
            q[k] = 0.5f * (lo[k] + hi[k]) + 0.5f * (p[k] - 0.5f * (lo[k] + hi[k]));
        coords->Coord().Set(i, ZuglVec3f(q[0], q[1], q[2]));
    }
    const std::vector<unsigned char> changed = Save(set);
    ASSERT_FALSE(changed.empty());

    ZuglGeomRef::SetReleaseClientCopies(0);
    ZuglImage arrays;
    review.Draw(&arrays);
    EXPECT_GT(Differing(arrays, before), 20);
    EXPECT_EQ(ref->GetPageId(), 0u);

    ZuglGeomRef::SetReleaseClientCopies(1);
    for (int frame = 0; frame < 2; ++frame) {
        ZuglImage picture;
        review.Draw(&picture);
        EXPECT_EQ(Differing(picture, arrays), 0) << "frame " << frame;
        review.Count(&kept, &loaded);
        EXPECT_EQ(kept, kTiles);
        EXPECT_EQ(ref->GetPageId(), (unsigned)kTiles + 1);
        EXPECT_EQ(scratch->GetNumEntries(), (unsigned)kTiles + 2);
    }
    EXPECT_TRUE(EqualsStored(ref->GetGeometry(0), changed));
}

// Where the scratch file cannot be made (a plain file has taken the name
// of the temporary folder's auto-delete folder), the tiles keep their
// arrays, forget the page file and draw on.
TEST_F(InMemoryKeptBlocks, WhereNoScratchFileCanBeMadeTheArraysStay)
{
    const std::string path = PublishUnpaged();
    const std::string blocked = Path("blocked");
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    std::ofstream(Path("blocked/Tarnwick_AutoDelete")) << "not a folder";
    Review review;
    ASSERT_EQ(review.Open(path), 1) << review.m_viewer.GetErrorText();
    const std::vector<LcOaCoreShape *> shapes = review.Shapes();
    ASSERT_EQ(shapes.size(), (size_t)kTiles);
    ZuglGeomRef::SetReleaseClientCopies(0);
    ZuglImage client;
    review.Draw(&client);
    ZuglGeomRef::SetReleaseClientCopies(1);
    SetTempDir(blocked);
    for (int frame = 0; frame < 2; ++frame) {
        ZuglImage picture;
        review.Draw(&picture);
        EXPECT_EQ(Differing(picture, client), 0) << "frame " << frame;
        int kept = 0, loaded = 0;
        review.Count(&kept, &loaded);
        EXPECT_EQ(kept, 0);
        EXPECT_EQ(loaded, kTiles);
    }
    EXPECT_EQ(review.Scratch()->GetHandle(), nullptr);
    for (LcOaCoreShape *s : shapes) {
        EXPECT_EQ(s->GetGeomRef()->GetPageFile(), nullptr);
        EXPECT_EQ(s->GetGeomRef()->GetPageId(), 0u);
    }
    SetTempDir(m_folder);
}

} // namespace
