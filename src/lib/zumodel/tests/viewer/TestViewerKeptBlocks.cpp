// Geometry on a page lets its client arrays go once it is drawn from a
// block: the reference keeps the block, the next frames draw from it alone
// (in runs as before, a highlighted or hidden shape splitting the run) and
// show the picture the client arrays showed, without reading the page.
// Whatever reads the geometry (a pick, a measurement, saving it) reads the
// page back, as after any page-out. Geometry with no page keeps its arrays.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "archive/LcOaArchive.h"
#include "geometry/ZuglVertexArray.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "queue/TkFilePageFile.h"
#include "shape/LcOaCoreShape.h"
#include "stream/LcUStreamBuffer.h"

using namespace viewertest;

namespace
{

constexpr int kW = 200;
constexpr int kH = 120;
constexpr double kEye = 3.0;
constexpr int kTiles = 9;
constexpr int kMiddle = kTiles / 2;
constexpr double kSide = 0.35;
constexpr double kGap = 0.05;

double TileX(int i)
{
    return (i - kMiddle) * (kSide + kGap);
}

// Pixels that differ between two pictures.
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
std::vector<unsigned char> Save(const ZuglNode *node, int *ok)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        *ok = archive.BeginWrite(0);
        if (*ok) {
            ZuglNode::Write(&archive, node);
            *ok = archive.EndWrite() && *ok;
        }
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    return data ? std::vector<unsigned char>(data, data + buffer.GetAlignedUsed())
                : std::vector<unsigned char>();
}

// The node read back from bytes (one count, the caller's), or null.
ZuglNode *Load(std::vector<unsigned char> bytes)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return nullptr;
    ZuglNode *node = ZuglNode::Read(archive.GetReadStream());
    if (node)
        node->Ref();
    if ((!archive.EndRead(1) || archive.GetReadStream()->IsError()) && node) {
        node->Unref();
        node = nullptr;
    }
    return node;
}

// A page file whose background reads arrive when the renderer polls them.
// With m_watched set, each read counts the watched references whose
// geometry is loaded then, keeping the most.
class ArrivingPageFile : public TkFilePageFile
{
public:
    std::vector<const ZuglGeomRef *> m_watched;
    int m_most_loaded = 0;

protected:
    void *IRead(unsigned id, Type type, Status *status) override
    {
        if (type != 0)
            Pump();
        int loaded = 0;
        for (const ZuglGeomRef *ref : m_watched)
            loaded += ref->LoadedGeometry() != nullptr;
        m_most_loaded = std::max(m_most_loaded, loaded);
        return TkFilePageFile::IRead(id, type, status);
    }
};

class ViewerKeptBlocksTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        LcUPage::Initialise();
        LcOaArchive::Initialise();
        m_saved_limit = LcUPage::GetAllocMemoryLimit64();
        // Plenty of memory: nothing is paged out behind the test's back.
        LcUPage::SetAllocMemoryLimit64(std::uint64_t(1) << 40);
        m_file = new ArrivingPageFile;
        m_file->Ref();
        ASSERT_TRUE(m_file->IsOpen());
        for (int i = 0; i < kTiles; ++i)
            m_partition->AddChild(
                new TileGeometry(TileX(i), 0.0, 0.0, kSide, 2, LcLVec3f(0.2 + 0.08 * i, 1.0 - 0.1 * i, 0.5)));
    }
    void TearDown() override
    {
        ZuglGeomRef::SetReleaseClientCopies(1);
        ViewerTest::TearDown();
        m_file->Unref();
        LcUPage::SetAllocMemoryLimit64(m_saved_limit);
        LcOaArchive::Terminate();
        LcUPage::Terminate();
    }

    // The tiles from left to right.
    std::vector<LcOaCoreShape *> Tiles()
    {
        std::vector<LcOaCoreShape *> tiles;
        for (LcOaFragment *f : Fragments(m_partition))
            if (LcOaCoreShape *s = dynamic_cast<LcOaCoreShape *>(f))
                tiles.push_back(s);
        std::sort(tiles.begin(), tiles.end(), [](LcOaCoreShape *a, LcOaCoreShape *b) {
            return a->CalcShapeBox().GetCenter()[0] < b->CalcShapeBox().GetCenter()[0];
        });
        return tiles;
    }

    // Writes every tile's geometry to its own page and drops it.
    void PageOutAll()
    {
        for (LcOaCoreShape *s : Tiles()) {
            ZuglGeomRef *ref = s->GetGeomRef();
            ASSERT_NE(ref, nullptr);
            ref->SetPageFile(m_file);
            ASSERT_EQ(ref->PageOut(), 1);
        }
    }

    // How many tiles' geometry is out with its block kept, and how many
    // are loaded.
    void CountStates(int *kept, int *loaded)
    {
        *kept = *loaded = 0;
        for (LcOaCoreShape *s : Tiles()) {
            const ZuglGeomRef *ref = s->GetGeomRef();
            *kept += !ref->LoadedGeometry() && ref->GetKeptBlock() != nullptr;
            *loaded += ref->LoadedGeometry() != nullptr;
        }
    }

    // Reads of every page so far.
    int Decoded()
    {
        int n = 0;
        for (LcOaCoreShape *s : Tiles())
            n += m_file->DecodedCount(s->GetGeomRef()->GetPageId());
        return n;
    }

    void Draw(ZuglImage *image)
    {
        EXPECT_EQ(DrawAll(image), 1);
        m_in_runs = m_viewer->GetRenderingContext()->GetShapesInRuns();
    }

    // Where the centre of tile i shows.
    static void TileCentre(int i, int *px, int *py)
    {
        const double t = std::tan(0.5) * kEye;
        *px = int(std::lround((TileX(i) / (t * kW / kH) + 1.0) * 0.5 * kW));
        *py = int(std::lround(0.5 * kH));
    }

    ArrivingPageFile *m_file = nullptr;
    std::uint64_t m_saved_limit = 0;
    unsigned m_in_runs = 0;
};

TEST_F(ViewerKeptBlocksTest, ReleasedGeometryDrawsFromItsBlockAsItsArraysDid)
{
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    ASSERT_EQ(int(Tiles().size()), kTiles);
    ZuglAppearance *red = nullptr;
    {
        ZuglMaterial *m = new ZuglMaterial;
        m->SetAmbient(1, 0, 0);
        m->SetDiffuse(1, 0, 0);
        m->SetSpecular(0, 0, 0);
        red = new ZuglAppearance;
        red->SetMaterial(m);
        red->SetNoVertexColor(1);
        red->Ref();
    }
    m_viewer->SetHighlightAppearance(red);

    // Geometry with no page keeps its arrays however it is drawn.
    ZuglImage memory;
    Draw(&memory);
    int kept = 0, loaded = 0;
    CountStates(&kept, &loaded);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(loaded, kTiles);

    // The pictures from the client arrays: geometry paged in and kept.
    PageOutAll();
    ZuglGeomRef::SetReleaseClientCopies(0);
    enum Odd
    {
        eNONE,
        eHIGHLIGHT,
        eHIDDEN
    };
    const struct
    {
        Odd odd;
        const char *name;
        unsigned in_runs;
    } cases[] = {
        {eNONE, "none", kTiles},
        {eHIGHLIGHT, "highlighted", kTiles - 1},
        {eHIDDEN, "hidden", kTiles - 1},
    };
    LcOaCoreShape *middle = Tiles()[kMiddle];
    auto make = [&](Odd odd) {
        middle->SetHighlight(odd == eHIGHLIGHT);
        middle->SetHideRender(odd == eHIDDEN);
    };
    ZuglImage client[3];
    for (int c = 0; c < 3; ++c) {
        make(cases[c].odd);
        Draw(&client[c]);
        EXPECT_EQ(m_in_runs, cases[c].in_runs) << cases[c].name;
    }
    make(eNONE);
    EXPECT_EQ(Differing(client[0], memory), 0);
    CountStates(&kept, &loaded);
    EXPECT_EQ(loaded, kTiles);
    ASSERT_EQ(Decoded(), kTiles);

    // With release on, the frame drawn from the blocks lets the arrays go:
    // neither the reference nor the page file's cache holds them.
    ZuglGeomRef::SetReleaseClientCopies(1);
    ZuglImage first;
    Draw(&first);
    EXPECT_EQ(Differing(first, client[0]), 0);
    CountStates(&kept, &loaded);
    EXPECT_EQ(kept, kTiles);
    EXPECT_EQ(loaded, 0);
    for (LcOaCoreShape *s : Tiles())
        EXPECT_EQ(m_file->GetCache(s->GetGeomRef()->GetPageId()), nullptr);

    // Later frames draw from the blocks alone, in runs, without a read:
    // the same pixels as the client arrays, the odd tile split off.
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(cases[c].name);
        make(cases[c].odd);
        ZuglImage picture;
        Draw(&picture);
        KeepPicture(picture, std::string("kept-") + cases[c].name);
        EXPECT_EQ(Differing(picture, client[c]), 0);
        EXPECT_EQ(m_in_runs, cases[c].in_runs);
        EXPECT_EQ(Decoded(), kTiles);
        CountStates(&kept, &loaded);
        EXPECT_EQ(kept, kTiles);
        int x, y;
        TileCentre(kMiddle, &x, &y);
        const unsigned char *p = picture.GetPixel(x, y);
        if (cases[c].odd == eHIGHLIGHT) {
            EXPECT_GE(p[0], 200);
        }
        if (cases[c].odd == eHIDDEN) {
            EXPECT_EQ(p[0] + p[1] + p[2], 0);
        }
    }
    make(eNONE);

    // Drawing in runs off: each tile from its block alone, the same.
    LcOaGLContext::SetDrawRuns(0);
    ZuglImage alone;
    Draw(&alone);
    LcOaGLContext::SetDrawRuns(1);
    EXPECT_EQ(m_in_runs, 0u);
    EXPECT_EQ(Differing(alone, client[0]), 0);
    EXPECT_EQ(Decoded(), kTiles);

    m_viewer->SetHighlightAppearance(nullptr);
    red->Unref();
}

TEST_F(ViewerKeptBlocksTest, PickingMeasuringAndSavingReadTheReleasedGeometryBack)
{
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    const std::vector<LcOaCoreShape *> tiles = Tiles();
    ASSERT_EQ(int(tiles.size()), kTiles);
    // What each tile measures and is saved as while its geometry is in.
    PageOutAll();
    ZuglGeomRef::SetReleaseClientCopies(0);
    ZuglImage client;
    Draw(&client);
    std::vector<unsigned> tris;
    std::vector<ZuglBox3f> boxes;
    std::vector<std::vector<unsigned char>> saved;
    for (LcOaCoreShape *s : tiles) {
        const ZuglGeometry *g = s->Geometry();
        ASSERT_NE(g, nullptr);
        tris.push_back(g->GetTris());
        boxes.push_back(g->GetBoundingBox());
        int ok = 0;
        saved.push_back(Save(s->GetGeomRef(), &ok));
        ASSERT_EQ(ok, 1);
    }
    ZuglGeomRef::SetReleaseClientCopies(1);
    ZuglImage picture;
    Draw(&picture);
    int kept = 0, loaded = 0;
    CountStates(&kept, &loaded);
    ASSERT_EQ(kept, kTiles);
    ASSERT_EQ(Decoded(), kTiles);

    // A pick on the middle tile reads its page and hits its face.
    int x, y;
    TileCentre(kMiddle, &x, &y);
    LcLPos3f picked;
    EXPECT_EQ(m_viewer->PickPixel(x, y, 1.0, 0, &picked, 0, 0), tiles[kMiddle]);
    EXPECT_NEAR(picked[0], TileX(kMiddle), 0.5 * kSide);
    EXPECT_NEAR(picked[2], 0.0, 1e-6);
    const ZuglGeomRef *middle = tiles[kMiddle]->GetGeomRef();
    EXPECT_EQ(m_file->DecodedCount(middle->GetPageId()), 2);
    EXPECT_NE(middle->LoadedGeometry(), nullptr);
    EXPECT_EQ(middle->GetKeptBlock(), nullptr);

    // Measuring a released tile reads it back whole.
    const ZuglGeometry *measured = tiles[0]->Geometry();
    ASSERT_NE(measured, nullptr);
    EXPECT_EQ(measured->GetTris(), tris[0]);
    EXPECT_EQ(measured->GetBoundingBox().GetMin(), boxes[0].GetMin());
    EXPECT_EQ(measured->GetBoundingBox().GetMax(), boxes[0].GetMax());
    EXPECT_EQ(m_file->DecodedCount(tiles[0]->GetGeomRef()->GetPageId()), 2);

    // Saving a released tile stores what it stored with its arrays in, and
    // the reader gives that geometry back.
    const int last = kTiles - 1;
    ASSERT_EQ(tiles[last]->GetGeomRef()->LoadedGeometry(), nullptr);
    int ok = 0;
    const std::vector<unsigned char> bytes = Save(tiles[last]->GetGeomRef(), &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(bytes, saved[last]);
    ZuglNode *back = Load(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->IsOfType(ZuglGeomRef::GetClassType()));
    const ZuglGeometry *read = static_cast<ZuglGeomRef *>(back)->LoadedGeometry();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Equals(tiles[last]->GetGeomRef()->LoadedGeometry()), 1);
    EXPECT_EQ(read->GetTris(), tris[last]);
    back->Unref();

    // Paging out frees a kept block too (the pager's walk finds memory
    // there); the tile is read again when it is next drawn.
    ZuglGeomRef *paged = tiles[1]->GetGeomRef();
    ASSERT_NE(paged->GetKeptBlock(), nullptr);
    EXPECT_EQ(paged->PageOut(), 1);
    EXPECT_EQ(paged->GetKeptBlock(), nullptr);
    EXPECT_EQ(paged->PageOut(), 0);

    // The next frame draws the same picture; what was read back is let go
    // again, the rest drawn without a read.
    ZuglImage again;
    Draw(&again);
    EXPECT_EQ(Differing(again, client), 0);
    CountStates(&kept, &loaded);
    EXPECT_EQ(kept, kTiles);
    EXPECT_EQ(Decoded(), kTiles + 4);
}

// A frame over many shapes lets their arrays go as it goes: while it reads
// the last pages, most of those drawn before are out already.
TEST_F(ViewerKeptBlocksTest, AFrameOfManyShapesLetsTheirArraysGoAsItDraws)
{
    // 60 × 60 small tiles behind the row, every one in view.
    constexpr int kSide = 60;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            m_partition->AddChild(new TileGeometry(-1.0 + 2.0 * (i + 0.5) / kSide,
                                                   -0.6 + 1.2 * (j + 0.5) / kSide, -1.0, 0.03, 1,
                                                   LcLVec3f(0.5, 0.5, 0.5)));
    if (!StartViewer(64, 40, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    // None is culled for its size.
    m_viewer->SetCullArea(0.0);
    ASSERT_EQ(m_partition->Update(), 1);
    const std::vector<LcOaCoreShape *> tiles = Tiles();
    const int total = int(tiles.size());
    ASSERT_EQ(total, kTiles + kSide * kSide);
    PageOutAll();
    for (LcOaCoreShape *s : tiles)
        m_file->m_watched.push_back(s->GetGeomRef());
    ZuglImage picture;
    Draw(&picture);
    ASSERT_EQ(Decoded(), total);
    int kept = 0, loaded = 0;
    CountStates(&kept, &loaded);
    EXPECT_EQ(kept, total);
    // Letting go only at the frame's end would leave every one but the
    // last loaded at the last read (the queue reads well ahead of what is
    // drawn: here 3,421 of 3,609 are loaded then, against 3,608).
    EXPECT_GT(m_file->m_most_loaded, 0);
    EXPECT_LT(m_file->m_most_loaded, total - 100);
}

} // namespace
