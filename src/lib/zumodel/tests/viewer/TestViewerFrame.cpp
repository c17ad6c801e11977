// The off-screen viewer draws a partition frame by frame as a user sees it:
// a lit cube in the headlight's colour, a clip plane that cuts it, and a
// two-million-triangle scene whose first frame stops within its budget and
// whose later frames finish the same picture as one frame that was never
// cut, with occlusion queries on and off.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "clock/LcOcClock.h"
#include "hud/LcOaHud.h"

using namespace viewertest;

namespace
{

// The colour a face straight towards the headlight shows: the light's
// ambient times the material's ambient plus the rest of its intensity, the
// share the ambient leaves, times the material's diffuse colour (the light
// model adds no ambient of its own). The shapes here have no material of
// their own and show the drawing layer's default one.
unsigned char LitChannel(double light_ambient, double intensity, double ambient, double diffuse)
{
    const double c = std::fmin(1.0, light_ambient * ambient + intensity * (1.0 - light_ambient) * diffuse);
    return (unsigned char)std::lround(c * 255.0);
}

void ExpectColour(const unsigned char *pixel, const unsigned char expected[3], const char *where)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pixel[i], expected[i], 2) << where << " channel " << i;
}

void ExpectBackground(const unsigned char *pixel, const char *where)
{
    EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0) << where;
}

class ViewerFrameTest : public ViewerTest
{
protected:
    // A cube of side 2 round the origin.
    void AddCube() { m_partition->AddChild(new CubeGeometry(LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1))); }

    // The default material's colours, which the cube shows.
    void DefaultMaterial(LcLVec3f *ambient, LcLVec3f *diffuse)
    {
        const ZuglMaterial *m = m_viewer->GetGLContext()->GetDefaultAppearance()->GetMaterial();
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < 3; ++i) {
            (*ambient)[i] = m->GetAmbient()[i];
            (*diffuse)[i] = m->GetDiffuse()[i];
        }
    }
};

TEST_F(ViewerFrameTest, LitCubeShowsTheHeadlightColourAtItsCentre)
{
    AddCube();
    if (!StartViewer(160, 120))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    LcLVec3f ambient, diffuse;
    DefaultMaterial(&ambient, &diffuse);

    // The viewer's own headlight, then a dimmer one with more ambient.
    const struct
    {
        double intensity, ambient;
    } lights[] = {{1.0, 0.3}, {0.5, 0.6}};
    for (const auto &light : lights) {
        m_viewer->SetHeadlightIntensity(light.intensity);
        m_viewer->SetHeadlightAmbient(light.ambient);
        ZuglImage image;
        EXPECT_EQ(DrawAll(&image), 1);
        KeepPicture(image, "lit-cube-" + std::to_string(light.intensity));
        unsigned char expected[3];
        for (int i = 0; i < 3; ++i)
            expected[i] = LitChannel(light.ambient, light.intensity, ambient[i], diffuse[i]);
        ExpectColour(image.GetPixel(80, 60), expected, "centre");
        ExpectBackground(image.GetPixel(2, 2), "corner");
        EXPECT_EQ(m_viewer->GetFragmentsRendered(), 1u);
        EXPECT_EQ(m_viewer->GetTrisRendered(), 12u);
        EXPECT_EQ(m_viewer->GetRedrawBits(), 0u);
    }
}

TEST_F(ViewerFrameTest, ClipPlaneThroughTheCentreLeavesTheBackgroundOnItsNegativeHalf)
{
    AddCube();
    if (!StartViewer(160, 120))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    LcLVec3f ambient, diffuse;
    DefaultMaterial(&ambient, &diffuse);
    unsigned char lit[3];
    for (int i = 0; i < 3; ++i)
        lit[i] = LitChannel(0.3, 1.0, ambient[i], diffuse[i]);

    // Planes through the cube's centre, with the pixel that must stay lit
    // and the one that must show the background.
    const struct
    {
        double nx, ny;
        int kept_x, kept_y, cut_x, cut_y;
    } cases[] = {
        {1, 0, 100, 60, 60, 60},  // x >= 0 stays: the left half is cut away
        {-1, 0, 60, 60, 100, 60}, // x <= 0 stays
        {0, 1, 80, 40, 80, 80},   // y >= 0 stays (rows run top down)
    };
    for (const auto &c : cases) {
        m_viewer->SetClipPlaneData(0, LcLPlane3f(LcLUnitVec3f(c.nx, c.ny, 0.0), 0.0));
        m_viewer->SetClipPlaneEnabled(0, 1);
        ZuglImage image;
        DrawAll(&image);
        KeepPicture(image, "clipped-cube-" + std::to_string(int(c.nx)) + std::to_string(int(c.ny)));
        ExpectColour(image.GetPixel(c.kept_x, c.kept_y), lit, "kept half");
        ExpectBackground(image.GetPixel(c.cut_x, c.cut_y), "cut half");
        EXPECT_EQ(m_viewer->GetRenderTraversal()->GetNumClipPlanes(), 1);
    }

    // Disabled again, the whole cube is back.
    m_viewer->SetClipPlaneEnabled(0, 0);
    ZuglImage image;
    DrawAll(&image);
    ExpectColour(image.GetPixel(60, 60), lit, "left of centre");
    ExpectColour(image.GetPixel(100, 60), lit, "right of centre");
    EXPECT_EQ(m_viewer->GetRenderTraversal()->GetNumClipPlanes(), 0);
}

// A window resized by the user: the next frame fills the new size, with the
// cube still in the middle and undistorted.
TEST_F(ViewerFrameTest, AResizedWindowIsFilledByTheNextFrame)
{
    AddCube();
    if (!StartViewer(160, 120))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ZuglImage before;
    DrawAll(&before);
    const struct
    {
        int w, h;
    } sizes[] = {{320, 240}, {120, 200}, {160, 120}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        ASSERT_EQ(m_viewer->Resize(size.w, size.h), 1);
        EXPECT_TRUE(m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_RESIZED);
        EXPECT_GE(m_viewer->DrawPending(10), 1);
        EXPECT_EQ(m_viewer->GetRedrawBits(), 0u);
        ZuglImage image;
        ASSERT_EQ(m_viewer->ReadPicture(&image), 1);
        ASSERT_EQ(image.GetWidth(), size.w);
        ASSERT_EQ(image.GetHeight(), size.h);
        KeepPicture(image, "resized-" + std::to_string(size.w) + "x" + std::to_string(size.h));
        // The cube's face is a square: as many lit pixels across the middle
        // row as down the middle column.
        int across = 0, down = 0;
        for (int x = 0; x < size.w; ++x)
            across += image.GetPixel(x, size.h / 2)[0] > 0;
        for (int y = 0; y < size.h; ++y)
            down += image.GetPixel(size.w / 2, y)[0] > 0;
        EXPECT_GT(across, 0);
        EXPECT_NEAR(across, down, 2);
        EXPECT_GT(image.GetPixel(size.w / 2, size.h / 2)[0], 0);
    }
}

// An off-screen viewer that writes down how it claims the surface and which
// buffers it reads and draws.
class BufferLogViewer : public LcOaOffscreenViewer
{
public:
    int StartFrame() override
    {
        m_log.push_back("start");
        return m_refuse_frames ? 0 : LcOaOffscreenViewer::StartFrame();
    }
    void EndFrame() override
    {
        m_log.push_back("end");
        LcOaOffscreenViewer::EndFrame();
    }
    void SwapBuffers() override
    {
        m_log.push_back("swap");
        LcOaOffscreenViewer::SwapBuffers();
    }

    std::vector<std::string> m_log;
    int m_refuse_frames = 0;

protected:
    void SelectReadAndDrawBuffer(int front) override
    {
        // Whether the drawing layer's frame is open says whether the front
        // buffer was touched inside it.
        const ZuglContext *zugl = GetGLContext();
        m_log.push_back(std::string(front ? "front" : "back") +
                        (zugl && zugl->IsRendering() ? " in frame" : " outside frame"));
        LcOaOffscreenViewer::SelectReadAndDrawBuffer(front);
    }
};

// A window's first size needs nothing; every later resize passes reading
// and drawing through the front buffer, inside a drawing-layer frame, back
// to the back buffer, on a surface claimed and released for it, before the
// frame of the new size draws.
TEST_F(ViewerFrameTest, ALaterResizePassesTheBuffersThroughTheFrontBeforeTheFrame)
{
    AddCube();
    BufferLogViewer *viewer = new BufferLogViewer;
    if (!StartViewer(160, 120, 5.0, viewer))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ZuglImage image;
    DrawAll(&image);
    const std::vector<std::string> frame = {"start", "swap", "end"};
    const std::vector<std::string> resized = {
        "start", "front in frame", "back outside frame", "end", "start", "swap", "end"};
    const struct
    {
        int w, h;
        int refuse;
        std::vector<std::string> log;
        unsigned bits_after;
    } cases[] = {
        {200, 150, 0, frame, 0u},   // the window's first size
        {240, 180, 0, resized, 0u}, // a user's resize
        {160, 120, 0, resized, 0u}, // and another
        // A surface that cannot be claimed: nothing is drawn and the
        // resize is still asked for.
        {200, 150, 1, {"start", "start"}, LcOaViewer::eREDRAW_RESIZED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ASSERT_EQ(m_viewer->Resize(c.w, c.h), 1);
        viewer->m_log.clear();
        viewer->m_refuse_frames = c.refuse;
        m_viewer->GLRender(1);
        EXPECT_EQ(viewer->m_log, c.log);
        EXPECT_EQ(m_viewer->GetRedrawBits(), c.bits_after);
    }

    // Once the surface can be had again the resize is done and the frame
    // fills the new size.
    viewer->m_log.clear();
    viewer->m_refuse_frames = 0;
    m_viewer->GLRender(1);
    EXPECT_EQ(viewer->m_log, resized);
    EXPECT_EQ(m_viewer->GetRedrawBits(), 0u);
    ASSERT_EQ(m_viewer->ReadPicture(&image), 1);
    ASSERT_EQ(image.GetWidth(), 200);
    EXPECT_GT(image.GetPixel(100, 75)[0], 0);
}

// Looks for a pixel that passes the test within radius pixels of (x, y)
// (rows top down): one-pixel lines fall on either side of their exact place.
template <class Test>
bool NearPixel(const ZuglImage &image, int x, int y, int radius, Test test)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < image.GetWidth() && py < image.GetHeight() &&
                test(image.GetPixel(px, py)))
                return true;
        }
    return false;
}

// The view a user gets: red, green and blue cubes on the positive x, y and z
// axes round a grey one at the origin, seen obliquely from above and to the
// right, with the world axes in the head-up display.
TEST_F(ViewerFrameTest, AnObliqueViewShowsTheModelUprightAndTheAxesInTheCorner)
{
    const struct
    {
        LcLPos3f centre;
        LcLVec3f colour;
        int channel; // the channel that dominates the cube's pixels, -1 grey
    } cubes[] = {{LcLPos3f(2.5, 0, 0), LcLVec3f(1, 0, 0), 0},
                 {LcLPos3f(0, 2.5, 0), LcLVec3f(0, 1, 0), 1},
                 {LcLPos3f(0, 0, 2.5), LcLVec3f(0, 0, 1), 2},
                 {LcLPos3f(0, 0, 0), LcLVec3f(0.8, 0.8, 0.8), -1}};
    for (const auto &c : cubes)
        m_partition->AddChild(new CubeGeometry(c.centre - LcLVec3f(0.5, 0.5, 0.5),
                                               c.centre + LcLVec3f(0.5, 0.5, 0.5), c.colour));
    constexpr int kW = 320, kH = 240;
    if (!StartViewer(kW, kH))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    LcNvNavigator *nav = m_viewer->GetNavigator();
    LcNvViewPoint vp = nav->GetViewPoint();
    LcNvCamera *camera = vp.EditCamera();
    camera->SetPosition(LcLPos3f(6, 5, 9));
    camera->PointAt(LcLPos3f(-2.0, -1.0, 0.0));
    camera->AlignUp(LcLVec3f(0, 1, 0));
    nav->SetViewPoint(vp);
    m_viewer->EditHud()->SetDisplayMode(LcOaHud::eAXES);
    ZuglImage image;
    EXPECT_EQ(DrawAll(&image), 1);
    KeepPicture(image, "oblique-view");

    // Where each cube's centre falls, from the camera's own axes: right is
    // right in the picture and up is up, so the picture is neither mirrored
    // nor upside down.
    const LcNvCamera &cam = nav->GetViewPoint().GetCamera();
    const LcLVec3f right = cam.RightVector(), up = cam.UpVector(), view = cam.ViewDir();
    const double t = std::tan(0.5 * cam.GetHeightField());
    const double aspect = double(kW) / kH;
    for (const auto &c : cubes) {
        const LcLVec3f d = c.centre - cam.GetPosition();
        const double depth = d.Dot(view);
        const double sx = d.Dot(right) / (depth * t * aspect);
        const double sy = d.Dot(up) / (depth * t);
        const int x = (int)std::lround((sx + 1.0) * 0.5 * kW);
        const int y = (int)std::lround((1.0 - sy) * 0.5 * kH);
        SCOPED_TRACE(testing::Message() << "cube at " << c.centre[0] << "," << c.centre[1] << ","
                                        << c.centre[2] << " drawn at " << x << "," << y);
        const unsigned char *p = image.GetPixel(x, y);
        if (c.channel < 0) {
            EXPECT_GT(p[0], 40);
            EXPECT_NEAR(p[0], p[1], 2);
            EXPECT_NEAR(p[1], p[2], 2);
        } else {
            // Lit by the headlight: bright in its own channel, dark in the others.
            EXPECT_GT(p[c.channel], 100);
            for (int k = 0; k < 3; ++k) {
                if (k != c.channel) {
                    EXPECT_LT(p[k], 20) << "channel " << k;
                }
            }
        }
    }
    // The background stays black in the top corners.
    ExpectBackground(image.GetPixel(2, 2), "top left");
    ExpectBackground(image.GetPixel(kW - 3, 2), "top right");

    // The head-up display: a grey disc round (80, 80) from the lower left,
    // and each world axis drawn from its centre the way the view turns it.
    const int cx = 80, cy = kH - 1 - 80;
    const unsigned char *disc = image.GetPixel(cx - 30, cy + 30);
    EXPECT_GT(disc[0], 100);
    EXPECT_EQ(disc[0], disc[1]);
    EXPECT_EQ(disc[1], disc[2]);
    const LcLVec3f axes[3] = {LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), LcLVec3f(0, 0, 1)};
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(testing::Message() << "axis " << a);
        const double dx = axes[a].Dot(right), dy = axes[a].Dot(up);
        const int x = cx + (int)std::lround(30.0 * dx), y = cy - (int)std::lround(30.0 * dy);
        EXPECT_TRUE(NearPixel(image, x, y, 1, [a](const unsigned char *p) {
            return p[a] > 200 && p[(a + 1) % 3] < 60 && p[(a + 2) % 3] < 60;
        }));
    }
    EXPECT_EQ(m_viewer->GetFragmentsRendered(), 4u);
}

// Near the walker the traversal ranks by one distance band, wide enough for
// the body and what it reaches in a step: the larger of its width and
// height, of ten steps' worth of speed beyond its radius, and of twice the
// third-person camera's distance; elsewhere the three default bands.
TEST(ViewerTraversalView, TheDistanceBandsFollowTheWalker)
{
    LcOcPrioritizedTraversal::Initialise();
    {
        LcOcPrioritizedTraversal traversal(nullptr);
        const struct
        {
            const char *name;
            int viewer_part, collision, third, speed;
            double band; // 0: the three default bands
        } cases[] = {
            {"no body", 0, 1, 0, 0, 0.0},
            {"body, no collision, first person", 1, 0, 0, 0, 0.0},
            {"walking", 1, 1, 0, 0, 1.8},
            {"walking fast", 1, 1, 0, 1, 2.0 * 10.0 + 0.4},
            {"third person", 1, 0, 1, 0, 2.0 * 3.5},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            LcNvViewPoint vp;
            vp.SetPrimitives(5);
            vp.RemovePart(LcNvViewPoint::eVIEWER | LcNvViewPoint::eLINEAR_SPEED);
            vp.SetParadigm(LcNvViewPoint::eWALK);
            if (c.viewer_part) {
                LcNvViewer body;
                body.SetRadius(0.4);
                body.SetHeight(1.8);
                body.SetCollisionDetection(c.collision);
                body.SetCameraMode(c.third ? LcNvViewer::eTHIRD_PERSON : LcNvViewer::eFIRST_PERSON);
                body.SetFirstToThirdDistance(3.5);
                vp.SetViewer(body);
            }
            if (c.speed)
                vp.SetLinearSpeed(2.0);
            LcOaViewer::DefaultConfigureRenderTraversalView(&traversal, vp, nullptr);
            EXPECT_EQ(traversal.GetPrimitiveBits(), 5u);
            if (c.band == 0.0) {
                ASSERT_EQ(traversal.GetNumDistanceScales(), 3);
                EXPECT_EQ(traversal.GetDistanceThresholds()[0], 10.0);
                EXPECT_EQ(traversal.GetDistanceThresholds()[2], 1000.0);
                EXPECT_EQ(traversal.GetDistanceScales()[1], 0.25);
            } else {
                ASSERT_EQ(traversal.GetNumDistanceScales(), 1);
                EXPECT_DOUBLE_EQ(traversal.GetDistanceThresholds()[0], c.band);
                EXPECT_EQ(traversal.GetDistanceScales()[0], 1e-6);
            }
        }
        // Without the primitives part every kind of primitive is drawn.
        LcNvViewPoint plain;
        plain.RemovePart(LcNvViewPoint::ePRIMITIVES);
        LcOaViewer::DefaultConfigureRenderTraversalView(&traversal, plain, nullptr);
        EXPECT_EQ(traversal.GetPrimitiveBits(), 15u);
    }
    LcOcPrioritizedTraversal::Terminate();
}

// Eight layers of tiles, each a little offset from the one in front, so
// that most of every layer but the first is hidden: 8 × 50 tiles of 5,000
// triangles, two million in all.
class ViewerBudgetTest : public ViewerTest
{
protected:
    static constexpr int kLayers = 8;
    static constexpr int kColumns = 10;
    static constexpr int kRows = 5;
    static constexpr int kCells = 50;
    static constexpr unsigned kTileTris = 2 * kCells * kCells;
    static constexpr unsigned kTotalTris = kLayers * kColumns * kRows * kTileTris;
    // Two million triangles take one simulated second to draw.
    static constexpr double kSecondsPerTri = 1.0 / 2e6;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    void SetUp() override
    {
        ViewerTest::SetUp();
        for (int k = 0; k < kLayers; ++k) {
            const double shade = 0.3 + 0.7 * (kLayers - k) / kLayers;
            const LcLVec3f colour(shade * ((k & 1) ? 0.4 : 1.0), shade * ((k & 2) ? 0.5 : 0.9),
                                  shade * ((k & 4) ? 0.3 : 0.8));
            for (int j = 0; j < kRows; ++j)
                for (int i = 0; i < kColumns; ++i) {
                    // Neighbouring tiles a little lighter and darker, so
                    // that a tile drawn wrongly shows.
                    const double f = ((i + j) & 1) ? 1.0 : 0.8;
                    m_partition->AddChild(new TileGeometry((i - 4.5) * 0.5 + 0.2 * (k % 2),
                                                           (j - 2) * 0.5 + 0.15 * (k / 2), -0.5 * k, 0.5,
                                                           kCells, colour * (0.6 * f)));
                }
        }
    }

    // A new viewer with the simulated clock; false without OpenGL.
    bool StartClockedViewer(SimulatedClock *clock)
    {
        if (!StartViewer(kWidth, kHeight, 6.0))
            return false;
        clock->Install(m_viewer.get(), kSecondsPerTri);
        return true;
    }
};

TEST_F(ViewerBudgetTest, FirstFrameStopsWithinTheBudgetAndLaterFramesFinishThePictureOfOneUncutFrame)
{
    // The reference: a target so long that nothing is cut.
    SimulatedClock reference_clock;
    if (!StartClockedViewer(&reference_clock))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    ASSERT_EQ(m_partition->GetNumTris(), kTotalTris);
    m_viewer->SetTargetFrameTime(1000.0);
    ZuglImage reference;
    EXPECT_EQ(DrawAll(&reference), 1);
    KeepPicture(reference, "budget-reference");
    EXPECT_FALSE(m_viewer->GetRenderTraversal()->IsFrameClipped());
    const unsigned reference_tris = m_viewer->GetTrisRendered();
    EXPECT_GT(reference_tris, 0u);
    EXPECT_LE(reference_tris, kTotalTris);

    const struct
    {
        const char *name;
        LcOaGLContext::SoftwareQueries queries;
        // 1: the first frame is interactive (the user is moving); 0: a
        // full-quality frame that pending input cuts short.
        int interactive;
    } cases[] = {
        {"interactive-no-queries", LcOaGLContext::eSOFTWARE_QUERIES_OFF, 1},
        {"interactive-queries", LcOaGLContext::eSOFTWARE_QUERIES_ON, 1},
        {"interrupted-no-queries", LcOaGLContext::eSOFTWARE_QUERIES_OFF, 0},
        {"interrupted-queries", LcOaGLContext::eSOFTWARE_QUERIES_ON, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LcOaGLContext::SetSoftwareQueries(c.queries);
        SimulatedClock clock;
        ASSERT_TRUE(StartClockedViewer(&clock));
        LcOcPrioritizedTraversal *traversal = m_viewer->GetRenderTraversal();
        const double target = m_viewer->GetTargetFrameTime();
        EXPECT_DOUBLE_EQ(target, 0.1);
        if (c.interactive)
            m_viewer->ForceNextFrameInteractive();
        else {
            m_viewer->SetPolicy(LcOcRenderTraversal::ePOLICY_INTERRUPT);
            clock.m_interrupt_at = clock.m_now + 0.5 * target;
        }

        m_viewer->GLRender(1);
        EXPECT_TRUE(traversal->IsFrameClipped());
        EXPECT_EQ(traversal->IsInteractive(), c.interactive);
        const unsigned first_tris = m_viewer->GetTrisRendered();
        EXPECT_GT(first_tris, 0u);
        EXPECT_LT(first_tris, reference_tris);
        // The walk stops at the first check after the high band of the
        // budget, which comes at most one tile later.
        const double high = target * traversal->GetHighBand();
        EXPECT_GT(traversal->GetLastFrameTime(), target * traversal->GetLowBand());
        EXPECT_LE(traversal->GetLastFrameTime(), high + 2 * kTileTris * kSecondsPerTri + 0.002);
        EXPECT_EQ(m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE, LcOaViewer::eREDRAW_CONTINUE);
        ZuglImage first;
        ASSERT_EQ(m_viewer->ReadPicture(&first), 1);
        KeepPicture(first, std::string("budget-first-") + c.name);

        // The continuation requests draw on until the picture is complete.
        const int frames = 1 + m_viewer->DrawPending(50);
        EXPECT_EQ(m_viewer->GetRedrawBits(), 0u);
        EXPECT_FALSE(traversal->IsFrameClipped());
        EXPECT_GE(frames, 2);
        ZuglImage finished;
        ASSERT_EQ(m_viewer->ReadPicture(&finished), 1);
        KeepPicture(finished, std::string("budget-finished-") + c.name);
        ASSERT_EQ(finished.GetWidth(), reference.GetWidth());
        ASSERT_EQ(finished.GetHeight(), reference.GetHeight());
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                differing += std::memcmp(finished.GetPixel(x, y), reference.GetPixel(x, y), 3) != 0;
        EXPECT_EQ(differing, 0);
        if (c.queries == LcOaGLContext::eSOFTWARE_QUERIES_ON) {
            // Hidden layers were found hidden without being drawn.
            EXPECT_GT(m_viewer->GetRenderingContext()->GetQueriesIssued() +
                          (int)traversal->GetTrisOcclusionCulled(),
                      0);
        } else
            EXPECT_EQ(m_viewer->GetRenderingContext()->GetQueriesIssued(), 0);
        SimulatedClock::Remove();
    }
}

// An off-screen viewer whose input arrives at a chosen check: from the
// arrive_at-th time a frame asks whether input waits until the test hands
// the input over (as a window's paint takes it), the answer is yes. Every
// picture it swaps onto the screen is read back.
class InputAtCheckViewer : public LcOaOffscreenViewer
{
public:
    int IsInputWaiting() override
    {
        ++m_checks;
        return m_arrive_at > 0 && m_checks >= m_arrive_at;
    }
    void SwapBuffers() override
    {
        LcOaOffscreenViewer::SwapBuffers();
        ZuglImage shown;
        EXPECT_EQ(ReadPicture(&shown), 1);
        m_swapped.push_back(std::move(shown));
    }
    void Arrive(int at_check)
    {
        m_checks = 0;
        m_arrive_at = at_check;
        m_swapped.clear();
    }
    void TakeInput() { m_arrive_at = 0; }

    int m_checks = 0;
    int m_arrive_at = 0;
    std::vector<ZuglImage> m_swapped;
};

int CountDiffering(const ZuglImage &a, const ZuglImage &b)
{
    EXPECT_EQ(a.GetWidth(), b.GetWidth());
    EXPECT_EQ(a.GetHeight(), b.GetHeight());
    int differing = 0;
    for (int y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y)
        for (int x = 0; x < std::min(a.GetWidth(), b.GetWidth()); ++x)
            differing += std::memcmp(a.GetPixel(x, y), b.GetPixel(x, y), 3) != 0;
    return differing;
}

TEST_F(ViewerBudgetTest, InputEndsAFrameOfTheViewOnShowAtTheNextCheckAndTheNextSwapShowsWhatItDid)
{
    auto *viewer = new InputAtCheckViewer;
    if (!StartViewer(kWidth, kHeight, 6.0, viewer))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    SimulatedClock clock;
    clock.Install(viewer, kSecondsPerTri);
    // No budget cuts a frame: only input ends one early. A whole picture
    // takes a simulated second, the checks for input come every 5 ms.
    viewer->SetTargetFrameTime(1000.0);
    LcNvNavigator *nav = viewer->GetNavigator();
    const LcNvViewPoint here = nav->GetViewPoint();
    LcNvViewPoint moved = here;
    LcNvCamera camera = moved.GetCamera();
    camera.SetPosition(LcLPos3f(0.6, 0.3, 6.0));
    moved.SetCamera(camera);
    ZuglImage picture_moved, picture_here;
    nav->SetViewPoint(moved);
    EXPECT_EQ(DrawAll(&picture_moved), 1);
    nav->SetViewPoint(here);
    EXPECT_EQ(DrawAll(&picture_here), 1);
    ASSERT_GT(CountDiffering(picture_here, picture_moved), kWidth * kHeight / 10);
    LcOcPrioritizedTraversal *traversal = viewer->GetRenderTraversal();

    const struct
    {
        const char *name;
        // 1: a budgeted frame, as a drive draws; 0: a full-quality one.
        int interactive;
        // 1: the frame draws a view other than the one on show.
        int view_moved;
        // 1: the input moves the view; 0: it moves nothing.
        int input_moves;
        // The frame gives way to the input.
        int ends;
    } cases[] = {
        {"budgeted-frame-of-the-view-on-show", 1, 0, 1, 1},
        {"full-quality-frame-of-the-view-on-show", 0, 0, 1, 1},
        {"input-that-moves-nothing", 0, 0, 0, 1},
        {"frame-of-a-moved-view", 1, 1, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        nav->SetViewPoint(here);
        ZuglImage settled;
        DrawAll(&settled);
        ASSERT_EQ(CountDiffering(settled, picture_here), 0);
        if (c.view_moved)
            nav->SetViewPoint(moved);
        viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        if (c.interactive)
            viewer->ForceNextFrameInteractive();
        constexpr int kArrival = 3;
        viewer->Arrive(kArrival);
        viewer->GLRender(1);
        EXPECT_EQ(traversal->IsInteractive(), c.interactive);
        if (c.ends) {
            // Ended at the check that found the input, before the walk
            // drew a tenth of the model, and never shown.
            EXPECT_TRUE(traversal->WasEndedForInput());
            EXPECT_EQ(viewer->m_checks, kArrival);
            EXPECT_LT(viewer->GetTrisRendered(), kTotalTris / 10);
            EXPECT_TRUE(viewer->m_swapped.empty());
            ZuglImage on_show;
            ASSERT_EQ(viewer->ReadPicture(&on_show), 1);
            EXPECT_EQ(CountDiffering(on_show, picture_here), 0);
        } else {
            // A frame of a moved view is what the user waits for: it keeps
            // its budget and is shown whole.
            EXPECT_FALSE(traversal->WasEndedForInput());
            EXPECT_EQ(viewer->m_checks, 0);
            ASSERT_EQ(viewer->m_swapped.size(), 1u);
            EXPECT_EQ(CountDiffering(viewer->m_swapped[0], picture_moved), 0);
        }
        // The window takes the input, which moves the view or not, and
        // draws what is asked for: the first picture it swaps shows the
        // input's view, whole.
        viewer->TakeInput();
        viewer->m_swapped.clear();
        if (c.input_moves) {
            nav->SetViewPoint(c.view_moved ? here : moved);
            viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        }
        const int input_view_moved = c.input_moves ? !c.view_moved : c.view_moved;
        viewer->DrawPending(20);
        EXPECT_EQ(viewer->GetRedrawBits(), 0u);
        ASSERT_FALSE(viewer->m_swapped.empty());
        EXPECT_EQ(CountDiffering(viewer->m_swapped[0], input_view_moved ? picture_moved : picture_here), 0);
        EXPECT_FALSE(traversal->WasEndedForInput());
    }

    // Input that moves nothing and goes on coming (a key the view ignores,
    // held down) holds the picture back no longer than one frame budget:
    // then a frame draws on regardless, and the picture is finished.
    SCOPED_TRACE("input-that-goes-on-coming");
    viewer->SetTargetFrameTime(0.1);
    viewer->Arrive(1);
    viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
    viewer->GLRender(1);
    EXPECT_TRUE(traversal->WasEndedForInput());
    EXPECT_TRUE(viewer->m_swapped.empty());
    viewer->DrawPending(300);
    EXPECT_EQ(viewer->GetRedrawBits(), 0u);
    EXPECT_FALSE(viewer->m_swapped.empty());
    ZuglImage finished;
    ASSERT_EQ(viewer->ReadPicture(&finished), 1);
    EXPECT_EQ(CountDiffering(finished, picture_here), 0);
}

} // namespace
