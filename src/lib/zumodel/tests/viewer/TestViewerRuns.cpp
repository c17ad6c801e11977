// Like shapes drawn in runs: a row of tiles that share their appearance,
// placement and buffer goes out in one call and shows the picture the
// shapes drawn one by one show; a tile in the middle that is highlighted,
// hidden, given an indexed appearance or moved by a transform of its own
// shows exactly as when each shape is drawn alone, while the rest of the
// row still goes out together. With occlusion queries on, the queries do
// not end the runs and hide what they hide when each shape is drawn alone.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "shape/LcOaCoreShape.h"
#include "transform/LcLTransform3f.h"

using namespace viewertest;

namespace
{

constexpr int kW = 200;
constexpr int kH = 120;
constexpr double kEye = 3.0;
// Tiles in the row, each with its own vertex colour.
constexpr int kTiles = 9;
constexpr int kMiddle = kTiles / 2;
constexpr double kSide = 0.35;
constexpr double kGap = 0.05;

double TileX(int i)
{
    return (i - kMiddle) * (kSide + kGap);
}

// The shape whose box is centred nearest x.
LcOaCoreShape *ShapeAt(LcOaPartition *partition, double x)
{
    LcOaCoreShape *best = nullptr;
    double distance = 1e30;
    for (LcOaFragment *f : Fragments(partition)) {
        LcOaCoreShape *s = dynamic_cast<LcOaCoreShape *>(f);
        const double d = s ? std::abs(s->CalcShapeBox().GetCenter()[0] - x) : 1e30;
        if (d < distance) {
            distance = d;
            best = s;
        }
    }
    return best;
}

// One colour whatever the vertex colours.
ZuglAppearance *Paint(float r, float g, float b)
{
    ZuglMaterial *m = new ZuglMaterial;
    m->SetAmbient(r, g, b);
    m->SetDiffuse(r, g, b);
    m->SetSpecular(0, 0, 0);
    ZuglAppearance *a = new ZuglAppearance;
    a->SetMaterial(m);
    a->SetNoVertexColor(1);
    a->Ref();
    return a;
}

struct Difference
{
    long m_pixels = 0;
    int m_most = 0;
};

Difference Compare(const ZuglImage &a, const ZuglImage &b)
{
    Difference d;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            int most = 0;
            for (int k = 0; k < 3; ++k)
                most = std::max(most, std::abs(int(a.GetPixel(x, y)[k]) - int(b.GetPixel(x, y)[k])));
            d.m_pixels += most != 0;
            d.m_most = std::max(d.m_most, most);
        }
    return d;
}

class ViewerRunsTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        for (int i = 0; i < kTiles; ++i)
            m_partition->AddChild(
                new TileGeometry(TileX(i), 0.0, 0.0, kSide, 2, LcLVec3f(0.2 + 0.08 * i, 1.0 - 0.1 * i, 0.5)));
    }
    void TearDown() override
    {
        LcOaGLContext::SetDrawRuns(1);
        ViewerTest::TearDown();
    }

    // The picture with runs on or off, and the context's counts of it.
    void Draw(int runs, ZuglImage *image)
    {
        LcOaGLContext::SetDrawRuns(runs);
        EXPECT_EQ(DrawAll(image), 1);
        m_runs = m_viewer->GetRenderingContext()->GetRunsDrawn();
        m_in_runs = m_viewer->GetRenderingContext()->GetShapesInRuns();
    }

    // Where the centre of tile i shows.
    void TileCentre(int i, int *px, int *py) const
    {
        const double t = std::tan(0.5) * kEye;
        *px = int(std::lround((TileX(i) / (t * kW / kH) + 1.0) * 0.5 * kW));
        *py = int(std::lround(0.5 * kH));
    }

    int m_runs = 0;
    unsigned m_in_runs = 0;
};

TEST_F(ViewerRunsTest, ARunShowsWhatShapesDrawnAloneShow)
{
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    ASSERT_EQ(int(Fragments(m_partition).size()), kTiles);
    ZuglAppearance *red = Paint(1, 0, 0);
    ZuglAppearance *blue = Paint(0, 0, 1);
    m_viewer->SetHighlightAppearance(red);
    m_viewer->SetIndexedAppearance(3, blue);

    // What the middle tile is made to be, what its centre then shows, and
    // the runs of the frame: a tile with another appearance is drawn alone
    // while the rest still go out together; a tile with a transform of its
    // own cannot share a placement, so the shapes before it and after it go
    // out as two runs.
    enum Odd
    {
        eNONE,
        eHIGHLIGHT,
        eHIDDEN,
        eINDEXED,
        eMOVED
    };
    const struct
    {
        Odd odd;
        const char *name;
        int centre[3]; // -1: as the tile's own colour in the picture without runs
        int runs;
        unsigned in_runs;
    } cases[] = {
        {eNONE, "none", {-1, -1, -1}, 1, kTiles},
        {eHIGHLIGHT, "highlighted", {255, 0, 0}, 1, kTiles - 1},
        {eHIDDEN, "hidden", {0, 0, 0}, 1, kTiles - 1},
        {eINDEXED, "indexed", {0, 0, 255}, 1, kTiles - 1},
        {eMOVED, "moved", {-1, -1, -1}, 2, kTiles - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LcOaCoreShape *middle = ShapeAt(m_partition, TileX(kMiddle));
        ASSERT_NE(middle, nullptr);
        middle->SetHighlight(c.odd == eHIGHLIGHT);
        middle->SetHideRender(c.odd == eHIDDEN);
        middle->SetAppearanceIndex(c.odd == eINDEXED ? 3 : 0);
        if (c.odd == eMOVED) {
            // Towards the eye: the tile shows a little larger, where it was.
            LcLTransform3f t;
            t.MakeTranslation(LcLVec3f(0.0, 0.0, 0.25));
            middle->ApplyTransform(t);
        }

        ZuglImage alone, together;
        Draw(0, &alone);
        EXPECT_EQ(m_runs, 0);
        EXPECT_EQ(m_in_runs, 0u);
        Draw(1, &together);
        EXPECT_EQ(m_runs, c.runs);
        EXPECT_EQ(m_in_runs, c.in_runs);
        KeepPicture(alone, std::string("runs-") + c.name + "-alone");
        KeepPicture(together, std::string("runs-") + c.name + "-together");

        // The same calls with the same state and data: the same pixels.
        const Difference d = Compare(alone, together);
        EXPECT_EQ(d.m_pixels, 0) << "most " << d.m_most;
        int x, y;
        TileCentre(kMiddle, &x, &y);
        for (int k = 0; k < 3 && c.centre[0] >= 0; ++k)
            EXPECT_NEAR(together.GetPixel(x, y)[k], c.centre[k], 2) << "channel " << k;
        // Every tile shows, the odd one as its case says.
        for (int i = 0; i < kTiles; ++i) {
            TileCentre(i, &x, &y);
            const unsigned char *p = together.GetPixel(x, y);
            if (i != kMiddle || c.odd != eHIDDEN) {
                EXPECT_GT(p[0] + p[1] + p[2], 0) << "tile " << i;
            }
        }

        middle->SetHighlight(0);
        middle->SetHideRender(0);
        middle->SetAppearanceIndex(0);
        if (c.odd == eMOVED)
            middle->ResetTransform();
    }
    m_viewer->SetHighlightAppearance(nullptr);
    m_viewer->SetIndexedAppearance(3, nullptr);
    red->Unref();
    blue->Unref();
}

// A wall in front of a grid of tiles, with occlusion queries on: the tiles
// wholly behind the wall are found hidden by their queries and the rest
// are drawn. A query asked for while like shapes gather into runs waits
// for the runs instead of ending them, so the frame still draws its shapes
// in a few runs; the queries hide the same tiles as when every shape is
// drawn alone and every query sent at once, and the picture is the same.
class ViewerRunsQueriesTest : public ViewerTest
{
protected:
    void TearDown() override
    {
        LcOaGLContext::SetDrawRuns(1);
        LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_OFF);
        ViewerTest::TearDown();
    }
};

TEST_F(ViewerRunsQueriesTest, QueriesHideTheSameTilesWhileTheShapesGoOutInRuns)
{
    // The wall covers |x|, |y| up to 1.0 at the tiles' depth; tiles 0.3
    // wide on a 0.4 grid from -1.6 to 1.6: the 5 x 5 in the middle are
    // wholly behind it, and have 200 triangles each, worth a query. Of the
    // ring round them every other tile has 32, too few for a query: those
    // are drawn as they come, between the queried ones. The tiles hide no
    // other tile, and the wall (drawn first, with enough triangles for the
    // queries to start after the next nine shapes) hides the same ones
    // whenever their queries go out, so what the queries find does not
    // depend on when their results come.
    constexpr int kSide = 9;
    constexpr unsigned kBig = 200;
    constexpr unsigned kSmall = 32;
    constexpr unsigned kHidden = 25;
    unsigned total = 2 * 32 * 32;
    m_partition->AddChild(new TileGeometry(0.0, 0.0, 1.0, 1.0, 32, LcLVec3f(0.9, 0.9, 0.9)));
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const bool inside = std::abs(i - kSide / 2) <= 2 && std::abs(j - kSide / 2) <= 2;
            const bool big = inside || (i + j) % 2 == 0;
            total += big ? kBig : kSmall;
            m_partition->AddChild(new TileGeometry(-1.6 + 0.4 * i, -1.6 + 0.4 * j, -1.0, 0.3, big ? 10 : 4,
                                                   LcLVec3f(0.3 + 0.07 * i, 0.9 - 0.08 * j, 0.4)));
        }
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    const LcOaGLContext *context = m_viewer->GetRenderingContext();
    LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_ON);

    struct Frame
    {
        ZuglImage image;
        unsigned shapes = 0;
        unsigned tris = 0;
        unsigned culled = 0;
        int queries = 0;
        int runs = 0;
        unsigned in_runs = 0;
    };
    auto draw = [&](int runs, Frame *f) {
        LcOaGLContext::SetDrawRuns(runs);
        EXPECT_EQ(DrawAll(&f->image), 1);
        f->shapes = context->GetShapesRendered();
        f->tris = context->GetTrisRendered();
        f->culled =
            context->GetTrisCulledByQueries() + m_viewer->GetRenderTraversal()->GetTrisOcclusionCulled();
        f->queries = context->GetQueriesIssued();
        f->runs = context->GetRunsDrawn();
        f->in_runs = context->GetShapesInRuns();
    };
    Frame alone, together;
    draw(0, &alone);
    draw(1, &together);
    KeepPicture(alone.image, "runs-queries-alone");
    KeepPicture(together.image, "runs-queries-together");

    // Each shape alone: every query sent at once. The tiles behind the
    // wall are culled but for the three among the first ten shapes (the
    // wall's two and eight tiles), drawn before any query; the others are
    // drawn. Node queries the walk lets go unread must not add their
    // samples to a later query's (a hidden tile would be drawn).
    EXPECT_EQ(alone.runs, 0);
    EXPECT_GT(alone.queries, 20);
    EXPECT_EQ(alone.culled, (kHidden - 3) * kBig);
    EXPECT_EQ(alone.tris + alone.culled, total);

    // In runs a query goes out once the runs asked for before it are
    // drawn, before its result is read: the queries cull the same tiles and
    // the picture is the same.
    EXPECT_EQ(together.culled, alone.culled);
    EXPECT_EQ(together.tris, alone.tris);
    EXPECT_EQ(together.shapes, alone.shapes);
    const Difference diff = Compare(alone.image, together.image);
    EXPECT_EQ(diff.m_pixels, 0) << "most " << diff.m_most;
    // The queries did not end the runs: every drawn shape went out in one,
    // in a few calls (the runs end where query results are polled).
    EXPECT_GT(together.queries, 20);
    EXPECT_EQ(together.in_runs, together.shapes);
    EXPECT_LE(together.runs, 2 + context->GetQueryBatchesPolled());
}

} // namespace

namespace
{

// A grid of tiles in full view, one in eight with enough triangles to be
// queried, the rest too small for a query: while a queried tile waits for
// its result the small ones keep coming. A fragment that finds the oldest
// result still being counted does not ask again for the next fragments of
// its group, so the frame asks far fewer times than it queues fragments;
// nothing is hidden and every tile is drawn.
TEST_F(ViewerRunsQueriesTest, APendingResultIsNotAskedForByEveryFragmentThatFollows)
{
    constexpr int kSide = 20;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const bool big = (i + kSide * j) % 8 == 0;
            m_partition->AddChild(new TileGeometry(-1.9 + 0.2 * i, -1.9 + 0.2 * j, -1.0, 0.18, big ? 10 : 4,
                                                   LcLVec3f(0.3 + 0.03 * i, 0.9 - 0.04 * j, 0.4)));
        }
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    const LcOaGLContext *context = m_viewer->GetRenderingContext();
    LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_ON);
    for (int runs = 0; runs <= 1; ++runs) {
        SCOPED_TRACE(runs ? "in runs" : "alone");
        LcOaGLContext::SetDrawRuns(runs);
        ZuglImage image;
        EXPECT_EQ(DrawAll(&image), 1);
        EXPECT_EQ(context->GetShapesRendered(), unsigned(kSide * kSide));
        EXPECT_EQ(
            context->GetTrisCulledByQueries() + m_viewer->GetRenderTraversal()->GetTrisOcclusionCulled(), 0u);
        EXPECT_GT(context->GetQueriesIssued(), 20);
        // Each query is asked about once when its node is reached or its
        // result is read, and at most once more at the frame's end while it
        // waits there; beyond that a group of fragments asks once. Asking
        // at every fragment, the frame asked 250 to 414 times here.
        const int bound = 2 * context->GetQueriesIssued() +
                          int(context->GetShapesRendered() / LcOaGLContext::kQueryRepollGroup) + 4;
        EXPECT_LE(context->GetQueryPolls(), bound)
            << context->GetQueriesIssued() << " queries, " << context->GetShapesRendered() << " shapes";
    }
}

} // namespace
