// The phases of a viewer's frame beyond the opaque drawing: transparent
// fragments after the opaque ones in the order the transparency mode asks
// for, the hidden-line passes, a module's custom render, the statistics
// graphs and the redraw requests that decide what a frame draws.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "fragment/LcOaFragment.h"
#include "node/LcOcVisitor.h"
#include "shape/LcOaCoreShape.h"
#include "viewer/LcOaCustomRender.h"

using namespace viewertest;

namespace
{

// Every fragment of a partition, from its spatial hierarchy.
double CentreZ(const LcOaFragment *f)
{
    return f->CalcShapeBox().GetCenter()[2];
}

// A custom render that draws nothing itself but notes the fragments in the
// order they arrive and in the order they are drawn. Fragments nearer than
// z = 0.5 are transparent to it.
class RecordingRender : public LcOaCustomRender
{
public:
    Status PreRender() override
    {
        m_viewer_in_frame = GetViewer();
        if (m_add_bits)
            GetViewer()->AddRedrawBits(m_add_bits);
        return m_status;
    }
    void BeginFragments() override { m_events.push_back("begin fragments"); }
    int IsTransparent(const LcOaFragment *f, const ZuglAppearance *, const ZuglGeomRef *) override
    {
        m_arrived.push_back(f);
        return CentreZ(f) < 0.5;
    }
    void RenderFragment(const LcOaFragment *f, const ZuglAppearance *, const ZuglGeomRef *) override
    {
        m_drawn.push_back(f);
    }
    void EndFragments() override { m_events.push_back("end fragments"); }
    void PostRender(int used) override { m_events.push_back("post " + std::to_string(used)); }

    Status m_status = eRENDER;
    unsigned m_add_bits = 0;
    LcOaViewer *m_viewer_in_frame = nullptr;
    std::vector<const LcOaFragment *> m_arrived;
    std::vector<const LcOaFragment *> m_drawn;
    std::vector<std::string> m_events;
};

class ViewerPhasesTest : public ViewerTest
{
protected:
    static constexpr int kW = 320;
    static constexpr int kH = 240;
    static constexpr double kEye = 5.0;

    // The pixel (rows top down) where the default view from (0, 0, 5) with
    // a one-radian field draws the world point.
    static void Project(double x, double y, double z, int *px, int *py)
    {
        const double t = std::tan(0.5) * (kEye - z);
        *px = (int)std::lround((x / (t * kW / kH) + 1.0) * 0.5 * kW);
        *py = (int)std::lround((1.0 - y / t) * 0.5 * kH);
    }

    // Whether a pixel within one of (x, y) passes the test.
    template <class Test>
    static bool Near(const ZuglImage &image, int x, int y, Test test)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (test(image.GetPixel(x + dx, y + dy)))
                    return true;
        return false;
    }

    // A see-through appearance of one colour whatever the vertex colours.
    static ZuglAppearance *Glass(float r, float g, float b, float transparency)
    {
        ZuglMaterial *m = new ZuglMaterial;
        m->SetAmbient(0, 0, 0);
        m->SetDiffuse(r, g, b);
        m->SetSpecular(0, 0, 0);
        m->SetTransparency(transparency);
        ZuglAppearance *a = new ZuglAppearance;
        a->SetMaterial(m);
        a->SetNoVertexColor(1);
        return a;
    }

    void SetStyle(LcNvViewPoint::RenderStyle style)
    {
        LcNvNavigator *nav = m_viewer->GetNavigator();
        LcNvViewPoint vp = nav->GetViewPoint();
        vp.SetRenderStyle(style);
        nav->SetViewPoint(vp);
    }
};

TEST_F(ViewerPhasesTest, TransparentFragmentsFollowTheOpaqueOnesInTheModesOrder)
{
    // An opaque tile in front, four transparent ones behind it at
    // increasing depth, side by side so that none hides another.
    m_partition->AddChild(new TileGeometry(0.0, 1.2, 1.0, 0.5, 2, LcLVec3f(1, 1, 1)));
    for (int k = 0; k < 4; ++k)
        m_partition->AddChild(new TileGeometry(-1.5 + k, 0.0, -1.0 * k, 0.5, 2, LcLVec3f(1, 1, 1)));
    RecordingRender custom;
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    m_viewer->SetCustomRender(&custom);

    for (LcOaViewer::TranspMode mode :
         {LcOaViewer::eTRANSP_NONE, LcOaViewer::eTRANSP_REVERSE, LcOaViewer::eTRANSP_SORTED}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        m_viewer->SetTransparencyMode(mode);
        custom.m_arrived.clear();
        custom.m_drawn.clear();
        custom.m_events.clear();
        ZuglImage image;
        EXPECT_EQ(DrawAll(&image), 1);
        ASSERT_EQ(custom.m_arrived.size(), 5u);
        EXPECT_EQ(custom.m_viewer_in_frame, m_viewer.get());
        EXPECT_EQ(custom.GetViewer(), nullptr);
        const std::vector<std::string> events = {"begin fragments", "end fragments", "post 1"};
        EXPECT_EQ(custom.m_events, events);

        std::vector<const LcOaFragment *> transparent;
        for (const LcOaFragment *f : custom.m_arrived)
            if (CentreZ(f) < 0.5)
                transparent.push_back(f);
        std::vector<const LcOaFragment *> expected;
        for (const LcOaFragment *f : custom.m_arrived)
            if (CentreZ(f) >= 0.5)
                expected.push_back(f);
        if (mode == LcOaViewer::eTRANSP_REVERSE)
            expected.insert(expected.end(), transparent.rbegin(), transparent.rend());
        else if (mode == LcOaViewer::eTRANSP_SORTED) {
            std::sort(transparent.begin(), transparent.end(),
                      [](const LcOaFragment *a, const LcOaFragment *b) { return CentreZ(a) < CentreZ(b); });
            expected.insert(expected.end(), transparent.begin(), transparent.end());
        }
        EXPECT_EQ(custom.m_drawn, expected);
        EXPECT_EQ(m_viewer->GetFragmentsRendered(), (unsigned)expected.size());
    }

    // A custom render that stays out of a frame leaves it to the drawing
    // layer; one that abandons it draws nothing and asks again for what it
    // asked for.
    custom.m_status = LcOaCustomRender::eNOT_USED;
    custom.m_drawn.clear();
    custom.m_events.clear();
    ZuglImage image;
    EXPECT_EQ(DrawAll(&image), 1);
    EXPECT_TRUE(custom.m_drawn.empty());
    EXPECT_EQ(custom.m_events, std::vector<std::string>{"post 0"});
    EXPECT_EQ(m_viewer->GetFragmentsRendered(), 5u);

    custom.m_status = LcOaCustomRender::eABANDON;
    custom.m_add_bits = LcOaViewer::eREDRAW_VIEWER;
    custom.m_events.clear();
    const unsigned frame = LcOcRenderTraversal::GetFrameId();
    m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
    m_viewer->GLRender(1);
    EXPECT_EQ(LcOcRenderTraversal::GetFrameId(), frame);
    EXPECT_TRUE(custom.m_events.empty());
    EXPECT_EQ(custom.GetViewer(), nullptr);
    EXPECT_EQ(m_viewer->GetRedrawBits(), unsigned(LcOaViewer::eREDRAW_VIEWER));
    m_viewer->SetCustomRender(nullptr);
}

TEST_F(ViewerPhasesTest, SortedGlassBlendsTheFarthestFirst)
{
    // A red pane in front of a green one, both half transparent, through
    // the viewer's indexed appearances 1 and 2.
    m_partition->AddChild(new TileGeometry(0.0, 0.0, 0.0, 1.0, 2, LcLVec3f(1, 1, 1)));
    m_partition->AddChild(new TileGeometry(0.0, 0.0, -1.0, 2.0, 2, LcLVec3f(1, 1, 1)));
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    ZuglAppearance *red = Glass(1, 0, 0, 0.5f);
    ZuglAppearance *green = Glass(0, 1, 0, 0.5f);
    m_viewer->SetIndexedAppearance(1, red);
    m_viewer->SetIndexedAppearance(2, green);
    // Index 0 means none and there are 16: neither is ever set.
    m_viewer->SetIndexedAppearance(0, red);
    m_viewer->SetIndexedAppearance(16, red);
    EXPECT_EQ(m_viewer->GetIndexedAppearance(0), nullptr);
    for (LcOaFragment *f : Fragments(m_partition))
        f->SetAppearanceIndex(CentreZ(f) > -0.5 ? 1 : 2);

    // A pane facing the default headlight (intensity 1, ambient 0.3) gets
    // the 0.7 of the light that the ambient share leaves: 178 of 255 for
    // its colour, half of that through half transparency.
    const struct
    {
        LcOaViewer::TranspMode mode;
        int centre[3]; // red over green
        int edge[3];   // green alone
    } cases[] = {
        {LcOaViewer::eTRANSP_SORTED, {89, 45, 0}, {0, 89, 0}},
        {LcOaViewer::eTRANSP_NONE, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        m_viewer->SetTransparencyMode(c.mode);
        ZuglImage image;
        EXPECT_EQ(DrawAll(&image), 1);
        KeepPicture(image, "glass-" + std::to_string(c.mode));
        int x, y;
        Project(0.0, 0.0, 0.0, &x, &y);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(image.GetPixel(x, y)[k], c.centre[k], 3) << "centre channel " << k;
        Project(0.8, 0.0, -1.0, &x, &y);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(image.GetPixel(x, y)[k], c.edge[k], 3) << "edge channel " << k;
        EXPECT_EQ(m_viewer->GetRenderingContext()->GetTransparentListSize(), 0);
    }
    red->Ref();
    green->Ref();
    m_viewer->SetIndexedAppearance(1, nullptr);
    m_viewer->SetIndexedAppearance(2, nullptr);
    red->Unref();
    green->Unref();
}

TEST_F(ViewerPhasesTest, VertexAlphaLetsWhatIsBehindShowThrough)
{
    // Two red spheres in front of a blue box that both overlap: the left
    // one's vertex colours have alpha 0.3, the right one's alpha 1.
    m_partition->AddChild(new SphereGeometry(LcLPos3f(-1.2, 0.0, 0.0), 0.8, LcLVec3f(1, 0, 0), 0.3));
    m_partition->AddChild(new SphereGeometry(LcLPos3f(1.2, 0.0, 0.0), 0.8, LcLVec3f(1, 0, 0), 1.0));
    m_partition->AddChild(
        new CubeGeometry(LcLPos3f(-2.5, -0.3, -2.5), LcLPos3f(2.5, 0.3, -2.0), LcLVec3f(0, 0, 1)));
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();

    // Each sphere's nearest point, with the box behind it, and a point of
    // the left sphere above the box with only the background behind.
    int lx, ly, rx, ry, ax, ay;
    Project(-1.2, 0.0, 0.8, &lx, &ly);
    Project(1.2, 0.0, 0.8, &rx, &ry);
    Project(-1.2, 0.6, std::sqrt(0.8 * 0.8 - 0.6 * 0.6), &ax, &ay);

    m_viewer->SetTransparencyMode(LcOaViewer::eTRANSP_SORTED);
    ZuglImage image;
    EXPECT_EQ(DrawAll(&image), 1);
    KeepPicture(image, "vertex-alpha");
    const unsigned char *left = image.GetPixel(lx, ly);
    const unsigned char *right = image.GetPixel(rx, ry);
    const unsigned char *alone = image.GetPixel(ax, ay);
    // Where they overlap the translucent sphere mixes its red with the
    // box's blue; the opaque one hides the box.
    EXPECT_GT(left[0], 30) << "left red";
    EXPECT_GT(left[2], 50) << "left blue";
    EXPECT_GT(right[0], 120) << "right red";
    EXPECT_LT(right[2], 15) << "right blue";
    EXPECT_LT(right[1], 15) << "right green";
    // Over the background it is a faint red: less than the opaque one.
    EXPECT_GT(alone[0], 20);
    EXPECT_LT(alone[0], right[0] - 40);
    EXPECT_LT(alone[2], 15);
    EXPECT_EQ(m_viewer->GetRenderingContext()->GetTransparentListSize(), 0);

    // Without transparent drawing the translucent sphere is left out, as
    // a transparent material would be, and the box shows through whole.
    m_viewer->SetTransparencyMode(LcOaViewer::eTRANSP_NONE);
    EXPECT_EQ(DrawAll(&image), 1);
    const unsigned char *box = image.GetPixel(lx, ly);
    EXPECT_LT(box[0], 15) << "box red";
    EXPECT_GT(box[2], 120) << "box blue";
    EXPECT_GT(image.GetPixel(rx, ry)[0], 120);
}

TEST_F(ViewerPhasesTest, HiddenLinesShowTheEdgesInFrontAndHideThoseBehindFaces)
{
    // A red tile of 4 × 4 cells in front of a larger green one of 8 × 8.
    m_partition->AddChild(new TileGeometry(0.0, 0.0, 0.0, 2.0, 4, LcLVec3f(1, 0, 0)));
    m_partition->AddChild(new TileGeometry(0.0, 0.0, -1.0, 4.0, 8, LcLVec3f(0, 1, 0)));
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    auto red = [](const unsigned char *p) { return p[0] > 150 && p[1] < 60; };
    auto green = [](const unsigned char *p) { return p[1] > 150 && p[0] < 60; };
    auto black = [](const unsigned char *p) { return p[0] + p[1] + p[2] == 0; };

    // The green line at x = 0.5 falls, seen from the eye, inside a red cell:
    // hidden-line drawing hides it behind the red face, wireframe shows it.
    int hidden_x, hidden_y;
    Project(0.5, 0.25, -1.0, &hidden_x, &hidden_y);
    int red_edge_x, red_edge_y;
    Project(-1.0, 0.25, 0.0, &red_edge_x, &red_edge_y);
    int green_edge_x, green_edge_y;
    Project(-2.0, 0.25, -1.0, &green_edge_x, &green_edge_y);
    int cell_x, cell_y;
    Project(0.25, 0.6, 0.0, &cell_x, &cell_y);

    const struct
    {
        LcNvViewPoint::RenderStyle style;
        bool behind_shows;
    } cases[] = {{LcNvViewPoint::eHIDDENLINE, false}, {LcNvViewPoint::eWIREFRAME, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        SetStyle(c.style);
        ZuglImage image;
        EXPECT_EQ(DrawAll(&image), 1);
        KeepPicture(image, "lines-" + std::to_string(c.style));
        EXPECT_TRUE(Near(image, red_edge_x, red_edge_y, red));
        EXPECT_TRUE(Near(image, green_edge_x, green_edge_y, green));
        EXPECT_TRUE(black(image.GetPixel(cell_x, cell_y)));
        EXPECT_EQ(Near(image, hidden_x, hidden_y, green), c.behind_shows);
        EXPECT_DOUBLE_EQ(m_viewer->GetRenderProgress(), 1.0);
        // The line passes leave colour writes on for whatever draws next.
        GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
        m_viewer->GetOffscreenContext()->MakeCurrent();
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2]);
    }
    EXPECT_EQ(m_viewer->GetRenderingContext()->GetHiddenLineListSize(), 0);
}

// A viewer with a user overlay that counts the copies and overlays drawn;
// the overlay is a yellow square in the top right corner.
class OverlayViewer : public LcOaOffscreenViewer
{
public:
    int HasUserOverlay() override { return m_overlay; }
    void UserOverlayRender() override
    {
        ++m_overlays;
        int w = 0, h = 0;
        GetWindowSize(&w, &h);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, w, 0, h, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glColor3f(1, 1, 0);
        glRectf(float(w - 20), float(h - 20), float(w - 5), float(h - 5));
        glPopAttrib();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    void CopyBackToFront() override
    {
        ++m_copies;
        LcOaOffscreenViewer::CopyBackToFront();
    }
    void GetWindowSize(int *w, int *h) const override
    {
        LcOaOffscreenViewer::GetWindowSize(w, h);
        if (m_zero_height)
            *h = 0;
    }

    int m_overlay = 0;
    int m_zero_height = 0;
    int m_overlays = 0;
    int m_copies = 0;
};

TEST_F(ViewerPhasesTest, RedrawBitsDecideWhatAFrameDraws)
{
    m_partition->AddChild(new CubeGeometry(LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1)));
    OverlayViewer *viewer = new OverlayViewer;
    if (!StartViewer(kW, kH, kEye, viewer))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    auto yellow = [](const unsigned char *p) { return p[0] > 200 && p[1] > 200 && p[2] < 50; };
    ZuglImage image;
    DrawAll(&image);
    EXPECT_FALSE(yellow(image.GetPixel(kW - 12, 12)));

    // A surface of no height draws nothing and keeps the request.
    viewer->m_zero_height = 1;
    unsigned frame = LcOcRenderTraversal::GetFrameId();
    m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
    m_viewer->GLRender(1);
    EXPECT_EQ(LcOcRenderTraversal::GetFrameId(), frame);
    EXPECT_EQ(m_viewer->GetRedrawBits(), unsigned(LcOaViewer::eREDRAW_WINDOW));
    viewer->m_zero_height = 0;
    m_viewer->DrawPending(10);

    // With a user overlay the frame ends by copying the clean picture to
    // the front and drawing the overlay there only.
    viewer->m_overlay = 1;
    DrawAll(&image);
    EXPECT_TRUE(m_viewer->IsOverlayMode());
    EXPECT_EQ(viewer->m_overlays, 1);
    EXPECT_EQ(viewer->m_copies, 1);
    EXPECT_TRUE(yellow(image.GetPixel(kW - 12, 12)));
    ZuglImage back;
    ASSERT_EQ(m_viewer->GetOffscreenContext()->ReadPixels(ZuglOffscreenContext::eBACK, &back), 1);
    EXPECT_FALSE(yellow(back.GetPixel(kW - 12, 12)));
    EXPECT_GT(back.GetPixel(kW / 2, kH / 2)[0], 40);

    // Overlay-only requests redraw the overlay without drawing the scene:
    // 0x20 copies the clean picture first, 0x40 alone draws over what is on
    // show.
    frame = LcOcRenderTraversal::GetFrameId();
    const struct
    {
        unsigned bits;
        int copies;
    } overlay_cases[] = {{LcOaViewer::eREDRAW_OVERLAY, 1}, {LcOaViewer::eREDRAW_OVERLAY_NO_COPY, 0}};
    for (const auto &c : overlay_cases) {
        SCOPED_TRACE(c.bits);
        const int copies = viewer->m_copies, overlays = viewer->m_overlays;
        m_viewer->AddRedrawBits(c.bits);
        m_viewer->GLRender(1);
        EXPECT_EQ(viewer->m_copies - copies, c.copies);
        EXPECT_EQ(viewer->m_overlays - overlays, 1);
        EXPECT_EQ(LcOcRenderTraversal::GetFrameId(), frame);
        EXPECT_EQ(m_viewer->GetRedrawBits(), 0u);
    }
    viewer->m_overlay = 0;
    DrawAll(&image);
    EXPECT_FALSE(m_viewer->IsOverlayMode());
    EXPECT_FALSE(yellow(image.GetPixel(kW - 12, 12)));

    // A continuation request while the user is moving draws nothing until
    // the interaction ends, which asks for a frame of its own.
    m_viewer->StartInteractive();
    DrawAll(&image);
    EXPECT_TRUE(m_viewer->GetRenderTraversal()->IsInteractive());
    frame = LcOcRenderTraversal::GetFrameId();
    m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_CONTINUE);
    m_viewer->GLRender(1);
    EXPECT_EQ(LcOcRenderTraversal::GetFrameId(), frame);
    EXPECT_EQ(m_viewer->GetRedrawBits(), unsigned(LcOaViewer::eREDRAW_CONTINUE));
    m_viewer->EndInteractive();
    EXPECT_EQ(m_viewer->GetRedrawBits(), unsigned(LcOaViewer::eREDRAW_CONTINUE | LcOaViewer::eREDRAW_VIEWER));
    m_viewer->DrawPending(10);
    EXPECT_NE(LcOcRenderTraversal::GetFrameId(), frame);

    // After an interactive frame a continuation request is a new frame.
    m_viewer->ForceNextFrameInteractive();
    DrawAll(&image);
    m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_CONTINUE);
    m_viewer->GLRender(1);
    EXPECT_NE(m_viewer->GetRenderTraversal()->GetFrameType(), LcOcRenderTraversal::eFRAME_SAME_ID);
    EXPECT_EQ(m_viewer->GetFragmentsRendered(), 1u);

    // After a full-quality frame a continuation request continues it,
    // unless another viewer has drawn a frame in between.
    DrawAll(&image);
    m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_CONTINUE);
    m_viewer->GLRender(1);
    EXPECT_EQ(m_viewer->GetRenderTraversal()->GetFrameType(), LcOcRenderTraversal::eFRAME_SAME_ID);
    {
        LcOaOffscreenViewer other_viewer;
        ASSERT_EQ(other_viewer.Create(16, 16), 1);
        other_viewer.SetPartition(m_partition);
        other_viewer.DrawPending(5);
    }
    m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_CONTINUE);
    m_viewer->GLRender(1);
    EXPECT_NE(m_viewer->GetRenderTraversal()->GetFrameType(), LcOcRenderTraversal::eFRAME_SAME_ID);
    EXPECT_EQ(m_viewer->GetFragmentsRendered(), 1u);

    // A new partition asks for a frame only while auto redraw is on.
    LcOaPartition *other = new LcOaPartition;
    other->Ref();
    m_viewer->DrawPending(10);
    m_viewer->SetAutoRedraw(0);
    const int requests = viewer->GetRedrawRequests();
    m_viewer->SetPartition(other);
    EXPECT_EQ(viewer->GetRedrawRequests(), requests);
    m_viewer->SetAutoRedraw(1);
    m_viewer->SetPartition(m_partition);
    EXPECT_EQ(m_viewer->GetRedrawBits(), unsigned(LcOaViewer::eREDRAW_VIEWER));
    other->Unref();

    // A negative texture near clip offset reads as the near clip offset.
    m_viewer->SetNearClipOffset(0.25f);
    EXPECT_EQ(m_viewer->GetTextureNearClipOffset(), 0.25f);
    m_viewer->SetTextureNearClipOffset(0.5f);
    EXPECT_EQ(m_viewer->GetTextureNearClipOffset(), 0.5f);
}

TEST_F(ViewerPhasesTest, StatisticsGraphsStackUpTheWindowAndTheCountsFollowTheFrames)
{
    m_partition->AddChild(new CubeGeometry(LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1)));
    constexpr int kBigW = 800, kBigH = 600;
    if (!StartViewer(kBigW, kBigH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    SimulatedClock clock;
    clock.Install(m_viewer.get(), 1e-6);
    // Frames that are measured: every one samples its frame-to-frame time.
    m_viewer->SetPolicy(LcOcRenderTraversal::ePOLICY_INTERRUPT);

    // No plot on: nothing drawn, but the counts, target and band are set.
    ZuglImage image;
    DrawAll(&image);
    EXPECT_EQ(m_viewer->GetFrameTriCount(), 12u);
    const ZuglTimePlot &frame_plot = m_viewer->GetFrameTimePlot();
    EXPECT_DOUBLE_EQ(frame_plot.GetTarget(), 0.1);
    EXPECT_DOUBLE_EQ(frame_plot.GetBand()[0], 0.1 * 0.8);
    EXPECT_DOUBLE_EQ(frame_plot.GetBand()[1], 0.1 * 0.95);
    EXPECT_TRUE(frame_plot.GetDecoration() & ZuglTimePlot::eBAND_LOW);
    EXPECT_TRUE(frame_plot.GetDecoration() & ZuglTimePlot::eBAND_HIGH);
    EXPECT_DOUBLE_EQ(m_viewer->GetTriRatePlot().GetTarget(), 100000.0);
    EXPECT_DOUBLE_EQ(m_viewer->GetRenderProgress(), 1.0);
    const int samples = frame_plot.GetNumSamples();
    DrawAll(&image);
    DrawAll(&image);
    EXPECT_EQ(frame_plot.GetNumSamples(), samples + 2);
    EXPECT_EQ(m_viewer->GetTriRatePlot().GetNumSamples(), samples + 2);
    // A frame that is not measured starts the statistics again.
    m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
    m_viewer->GLRender(0);
    EXPECT_EQ(frame_plot.GetNumSamples(), 0);
    EXPECT_EQ(m_viewer->GetTriRatePlot().GetNumSamples(), 0);
    EXPECT_EQ(m_viewer->GetValidStats() & 7u, 0u);
    for (int y = 0; y < kBigH; y += 7)
        ASSERT_EQ(image.GetPixel(kBigW / 2, y)[0], image.GetPixel(kBigW / 2, y)[1]) << y;

    // Enabling a memory plot asks for its statistic; disabling leaves it.
    EXPECT_FALSE(m_viewer->IsStat(LcOaViewer::eSTAT_MEM_USAGE));
    m_viewer->SetMemUsagePlotEnabled(1);
    EXPECT_TRUE(m_viewer->IsStat(LcOaViewer::eSTAT_MEM_USAGE));
    m_viewer->SetMemUsagePlotEnabled(0);
    EXPECT_TRUE(m_viewer->IsStat(LcOaViewer::eSTAT_MEM_USAGE));

    // Three plots in 600 pixels: gaps of 60, heights of 120, at y = 60, 240
    // and 420 from the bottom, between x = 80 and 720. Each has a frame,
    // whose sides are looked for; the graphs inside may cross its top and
    // bottom, and their values depend on the machine.
    m_viewer->SetFrameTimePlotEnabled(1);
    m_viewer->SetTriRatePlotEnabled(1);
    m_viewer->SetMemAllocPlotEnabled(1);
    EXPECT_TRUE(m_viewer->IsStat(LcOaViewer::eSTAT_MEM_ALLOC));
    DrawAll(&image);
    KeepPicture(image, "stats-graphs");
    EXPECT_TRUE(m_viewer->GetValidStats() & LcOaViewer::eSTAT_MEM_ALLOC);
    auto drawn = [&](int x, int y_up) {
        const unsigned char *p = image.GetPixel(x, kBigH - 1 - y_up);
        return p[0] + p[1] + p[2] > 0;
    };
    for (int bottom : {60, 240, 420}) {
        SCOPED_TRACE(bottom);
        for (int x : {80, 719}) {
            int side = 0;
            for (int y = bottom; y < bottom + 120; ++y)
                side += drawn(x - 1, y) || drawn(x, y) || drawn(x + 1, y);
            EXPECT_GE(side, 115) << "x " << x;
            EXPECT_FALSE(drawn(x, bottom - 30)) << "x " << x;
            EXPECT_FALSE(drawn(x, bottom + 150)) << "x " << x;
        }
        EXPECT_FALSE(drawn(70, bottom + 60));
        EXPECT_FALSE(drawn(730, bottom + 60));
    }
}

// Thirty tiles of 200 triangles side by side, none hiding another: every
// query finds its fragment visible and saves nothing.
TEST_F(ViewerPhasesTest, QueriesThatSaveNothingRaiseTheirThresholdWhichFallsBackWithoutThem)
{
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i)
            m_partition->AddChild(
                new TileGeometry(-1.5 + 0.6 * i, -1.2 + 0.6 * j, 0.0, 0.5, 10, LcLVec3f(0.8, 0.8, 0.8)));
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_ON);
    const LcOaGLContext *context = m_viewer->GetRenderingContext();
    EXPECT_EQ(context->GetQueryTriangleThreshold(), 2000.0);

    // The benefit is averaged over five frames that start at 62.5
    // triangles a query: four frames of queries that save nothing bring the
    // average below 25, and the threshold doubles; once it is above the
    // 6,000 triangles of the scene no query is issued, the history starts
    // again and the threshold falls by an eighth a frame; back below 6,000
    // queries come again and it holds while the new average is not below 25.
    const double expected[] = {2000.0, 2000.0, 2000.0, 4000.0, 8000.0, 7000.0, 6125.0, 5359.375, 5359.375};
    for (size_t frame = 0; frame < sizeof(expected) / sizeof(expected[0]); ++frame) {
        SCOPED_TRACE(frame);
        ZuglImage image;
        EXPECT_EQ(DrawAll(&image), 1);
        EXPECT_EQ(m_viewer->GetTrisRendered(), 6000u);
        EXPECT_EQ(context->GetTrisCulledByQueries(), 0u);
        EXPECT_DOUBLE_EQ(context->GetQueryTriangleThreshold(), expected[frame]);
        if (frame > 0 && expected[frame - 1] > 6000.0) {
            EXPECT_EQ(context->GetQueriesIssued(), 0);
        } else {
            EXPECT_GT(context->GetQueriesIssued(), 0);
        }
    }

    // With queries off the threshold falls to its floor and stays there.
    LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_OFF);
    double previous = context->GetQueryTriangleThreshold();
    for (int frame = 0; frame < 12; ++frame) {
        ZuglImage image;
        DrawAll(&image);
        EXPECT_EQ(context->GetQueriesIssued(), 0);
        EXPECT_DOUBLE_EQ(context->GetQueryTriangleThreshold(), std::max(2000.0, previous * 0.875));
        previous = context->GetQueryTriangleThreshold();
    }
    EXPECT_EQ(previous, 2000.0);
}

// A wall in front of 300 tiles. With queries on, the hidden tiles are found
// hidden and the picture is the one drawn without queries; the results are
// polled in batches, so the rasteriser is made to start on submitted work
// once per group of fragments queued or nodes checked, not once a query.
TEST_F(ViewerPhasesTest, QueriesArePolledOncePerGroupOfFragments)
{
    constexpr int kHidden = 300;
    m_partition->AddChild(new TileGeometry(0.0, 0.0, 1.0, 5.0, 10, LcLVec3f(0.9, 0.9, 0.9)));
    for (int j = 0; j < 15; ++j)
        for (int i = 0; i < 20; ++i)
            m_partition->AddChild(
                new TileGeometry(-1.9 + 0.2 * i, -1.4 + 0.2 * j, -1.0, 0.15, 10, LcLVec3f(0.8, 0.2, 0.2)));
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    const LcOaGLContext *context = m_viewer->GetRenderingContext();

    LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_OFF);
    ZuglImage plain;
    EXPECT_EQ(DrawAll(&plain), 1);
    EXPECT_EQ(context->GetQueriesIssued(), 0);
    EXPECT_EQ(m_viewer->GetTrisRendered(), unsigned(kHidden + 1) * 200u);

    LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_ON);
    ZuglImage queried;
    EXPECT_EQ(DrawAll(&queried), 1);
    LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_OFF);
    const int issued = context->GetQueriesIssued();
    EXPECT_GT(issued, 50);
    EXPECT_GT(context->GetTrisCulledByQueries(), 0u);
    EXPECT_LT(m_viewer->GetTrisRendered(), unsigned(kHidden + 1) * 200u);
    EXPECT_GE(context->GetQueryPolls(), 1);
    // Every fragment is queued once and every node checked once at most.
    EXPECT_LE(context->GetQueryBatchesPolled(), 1 + (kHidden + 1 + issued) / LcOaGLContext::kQueryPollGroup);
    ASSERT_EQ(plain.GetWidth(), queried.GetWidth());
    ASSERT_EQ(plain.GetHeight(), queried.GetHeight());
    EXPECT_TRUE(std::equal(plain.GetData(), plain.GetData() + plain.GetStride() * plain.GetHeight(),
                           queried.GetData()));
}

// On the software rasteriser a query costs about as much as drawing a
// hundred triangles, so 100 tiles of 32 triangles behind a wall are drawn
// without queries while tiles of 128 are queried and found hidden.
TEST_F(ViewerPhasesTest, SoftwareQueriesAreKeptForFragmentsWorthThem)
{
    constexpr int kTiles = 100;
    const struct
    {
        int cells; // two triangles a cell
        int queried;
    } cases[] = {{4, 0}, {8, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cells);
        // A fresh viewer over a fresh partition for each case.
        SimulatedClock::Remove();
        m_viewer.reset();
        m_partition->Unref();
        m_partition = new LcOaPartition;
        m_partition->Ref();
        m_partition->AddChild(new TileGeometry(0.0, 0.0, 1.0, 5.0, 10, LcLVec3f(0.9, 0.9, 0.9)));
        // Queries start once 2,000 triangles were drawn: the wall and the
        // first tiles go before any.
        for (int i = 0; i < kTiles; ++i)
            m_partition->AddChild(new TileGeometry(-1.6 + 0.35 * (i % 10), -1.6 + 0.35 * (i / 10), -1.0, 0.3,
                                                   c.cells, LcLVec3f(0.8, 0.2, 0.2)));
        if (!StartViewer(kW, kH, kEye))
            GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
        const LcOaGLContext *context = m_viewer->GetRenderingContext();
        LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_ON);
        ZuglImage image;
        EXPECT_EQ(DrawAll(&image), 1);
        LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_OFF);
        if (c.queried) {
            EXPECT_GT(context->GetQueriesIssued(), 0);
            EXPECT_GT(context->GetTrisCulledByQueries(), 0u);
        } else {
            EXPECT_EQ(context->GetQueriesIssued(), 0);
            EXPECT_EQ(m_viewer->GetTrisRendered(), 200u + unsigned(kTiles) * unsigned(2 * c.cells * c.cells));
        }
    }
}

// A custom render that draws every fragment as the drawing layer would and
// makes the user start to move once it has drawn a given number in a frame.
class InterruptingRender : public LcOaCustomRender
{
public:
    Status PreRender() override
    {
        m_drawn = 0;
        return eRENDER;
    }
    void RenderFragment(const LcOaFragment *f, const ZuglAppearance *, const ZuglGeomRef *) override
    {
        LcOaGLContext *context = GetViewer()->GetRenderingContext();
        context->SetActiveCustomRender(nullptr);
        const_cast<LcOaCoreShape *>(dynamic_cast<const LcOaCoreShape *>(f))->GLDraw(context);
        context->SetActiveCustomRender(this);
        if (++m_drawn == m_interrupt_after)
            GetViewer()->ForceNextFrameInteractive();
    }

    int m_drawn = 0;
    int m_interrupt_after = 0; // 0: never
};

// Three layers of overlapping tiles. A full-quality frame that stops when
// the user moves is cut in its end phase, and the frames after it finish
// that phase where it stopped.
TEST_F(ViewerPhasesTest, AnEndPhaseCutShortIsFinishedByTheFramesAfterIt)
{
    constexpr int kTiles = 48;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                m_partition->AddChild(
                    new TileGeometry(-1.2 + 0.7 * i + 0.2 * k, -0.9 + 0.6 * j + 0.15 * k, -0.4 * k, 0.8, 4,
                                     LcLVec3f(0.3 + 0.3 * k, 0.9 - 0.2 * j, 0.2 + 0.2 * i)));
    if (!StartViewer(kW, kH, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    ZuglAppearance *glass = Glass(0.2f, 0.6f, 1.0f, 0.4f);
    m_viewer->SetIndexedAppearance(1, glass);
    InterruptingRender custom;
    m_viewer->SetCustomRender(&custom);
    // Frames stop only when the user moves.
    m_viewer->SetPolicy(LcOcRenderTraversal::ePOLICY_INTERRUPT);

    const struct
    {
        const char *name;
        LcNvViewPoint::RenderStyle style;
        int glass;
        // Fragments drawn before the user moves: the transparent ones all
        // wait for the end phase; the hidden-line end phase follows a first
        // pass over every tile.
        int interrupt_after;
    } cases[] = {
        {"transparent", LcNvViewPoint::eSHADED, 1, 20},
        {"hidden-line", LcNvViewPoint::eHIDDENLINE, 0, kTiles + 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetStyle(c.style);
        for (LcOaFragment *f : Fragments(m_partition))
            f->SetAppearanceIndex(c.glass);

        custom.m_interrupt_after = 0;
        ZuglImage reference;
        EXPECT_EQ(DrawAll(&reference), 1);
        KeepPicture(reference, std::string("end-phase-reference-") + c.name);

        custom.m_interrupt_after = c.interrupt_after;
        m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        m_viewer->GLRender(1);
        LcOcPrioritizedTraversal *traversal = m_viewer->GetRenderTraversal();
        EXPECT_FALSE(traversal->IsInteractive());
        EXPECT_FALSE(traversal->IsFrameClipped());
        EXPECT_TRUE(traversal->IsEndRenderClipped());
        EXPECT_EQ(m_viewer->GetRenderingContext()->IsContinueEndPhase(), 1);
        EXPECT_TRUE(m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE);
        EXPECT_LT(m_viewer->GetRenderProgress(), 1.0);
        ZuglImage cut;
        ASSERT_EQ(m_viewer->ReadPicture(&cut), 1);
        KeepPicture(cut, std::string("end-phase-cut-") + c.name);

        custom.m_interrupt_after = 0;
        const int frames = m_viewer->DrawPending(50);
        EXPECT_GE(frames, 1);
        EXPECT_EQ(m_viewer->GetRedrawBits(), 0u);
        EXPECT_EQ(m_viewer->GetRenderingContext()->IsContinueEndPhase(), 0);
        ZuglImage finished;
        ASSERT_EQ(m_viewer->ReadPicture(&finished), 1);
        KeepPicture(finished, std::string("end-phase-finished-") + c.name);
        int differing = 0, differing_cut = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                differing += std::memcmp(finished.GetPixel(x, y), reference.GetPixel(x, y), 3) != 0;
                differing_cut += std::memcmp(cut.GetPixel(x, y), reference.GetPixel(x, y), 3) != 0;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(differing_cut, 0);
    }
    m_viewer->SetCustomRender(nullptr);
    for (LcOaFragment *f : Fragments(m_partition))
        f->SetAppearanceIndex(0);
    m_viewer->SetIndexedAppearance(1, nullptr);
}

} // namespace
