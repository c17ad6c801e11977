// Redline drawing and hit testing: camera space and window coordinates for
// both camera types, the label and outline boxes of tags and texts, the
// point and rectangle tests of every kind, and redlines drawn over a model
// through the kernel's render handlers with real off-screen OpenGL, their
// line pixels found where camera space puts them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../tool/ToolTestKernel.h"
#include "../viewer/KernelViewerFixture.h"
#include "camera/LcNvCamera.h"
#include "context/ZuglImage.h"
#include "light/LcOaLight.h"
#include "redline/LcOpRedlineCloud.h"
#include "redline/LcOpRedlineEllipse.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "redline/LcOpRedlineText.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "tool/LcOpRedlineTool.h"
#include "toolviewer/LcOpOffscreenKernelToolViewer.h"
#include "zumodel/tests/viewer/ViewerPictureFile.h"

namespace
{

LcNvCamera Camera(LcNvCamera::Projection projection, double height, double aspect)
{
    LcNvCamera camera;
    camera.SetProjection(projection);
    camera.SetHeightField(height);
    camera.SetAspectRatio(aspect);
    return camera;
}

// A redline tool whose texts cover a fixed box beside their position, and
// which draws the given redlines in every frame as the host's tool does.
class BoxTextTool : public LcOpRedlineTool
{
public:
    using LcOpRedlineTool::LcOpRedlineTool;
    LcLBox2f DrawTextA(const unsigned short *text, LcOpRedline::Type type, LcLPos3f,
                       LcLPos2f position) override
    {
        m_texts.push_back(std::to_string((int)type) + ":" + Narrow(text));
        return LcLBox2f(position, LcLPos2f(position[0] + m_width, position[1] + m_height));
    }
    void OpenGLDraw(LcOpKernelViewer *viewer) override
    {
        for (const LcOpRedline *redline : m_redlines)
            redline->OnOpenGLDrawText(this);
        LcOpRedline::BeginGL(viewer);
        for (const LcOpRedline *redline : m_redlines)
            redline->OnOpenGLDraw(this);
        LcOpRedline::EndGL();
    }
    static std::string Narrow(const unsigned short *text)
    {
        std::string out;
        for (; text && *text; ++text)
            out.push_back((char)*text);
        return out;
    }
    double m_width = 10.0;
    double m_height = 4.0;
    std::vector<const LcOpRedline *> m_redlines;
    std::vector<std::string> m_texts;
};

} // namespace

TEST(RedlineSpaceTest, WindowAndCameraSpace)
{
    for (LcNvCamera::Projection projection : {LcNvCamera::eORTHOGRAPHIC, LcNvCamera::ePERSPECTIVE}) {
        SCOPED_TRACE((int)projection);
        const LcNvCamera camera =
            Camera(projection, projection == LcNvCamera::eORTHOGRAPHIC ? 10.0 : 0.8, 2.0);
        for (const LcLPos2f &window : {LcLPos2f(0.25, 0.75), LcLPos2f(0.0, 0.0), LcLPos2f(1.0, 0.5)}) {
            const LcLPos2f back =
                LcOpRedline::CameraToWindowSpace(camera, LcOpRedline::WindowToCameraSpace(camera, window));
            EXPECT_NEAR(back[0], window[0], 1e-9);
            EXPECT_NEAR(back[1], window[1], 1e-9);
        }
    }
    const LcNvCamera ortho = Camera(LcNvCamera::eORTHOGRAPHIC, 10.0, 2.0);
    const LcLPos2f corner = LcOpRedline::WindowToCameraSpace(ortho, LcLPos2f(1.0, 1.0));
    EXPECT_NEAR(corner[0], 10.0, 1e-9);
    EXPECT_NEAR(corner[1], 5.0, 1e-9);
    const LcLPos2f centre = LcOpRedline::WindowToCameraSpace(ortho, LcLPos2f(0.5, 0.5));
    EXPECT_NEAR(centre[0], 0.0, 1e-9);
    EXPECT_NEAR(centre[1], 0.0, 1e-9);
    // A perspective camera's near plane at distance 1: the top edge is at
    // tan(half the field of view).
    const LcNvCamera persp = Camera(LcNvCamera::ePERSPECTIVE, 0.8, 1.0);
    EXPECT_NEAR(LcOpRedline::WindowToCameraSpace(persp, LcLPos2f(0.5, 1.0))[1], std::tan(0.4), 1e-9);
}

TEST(RedlineHitTest, PointsAndRectangles)
{
    BoxTextTool tool(nullptr);
    LcOpRedlineLine line(LcLPos2f(0, 0), LcLPos2f(2, 2));
    LcOpRedlineEllipse ellipse(LcLPos2f(0, 0), LcLPos2f(2, 1));
    // Its control points bulge outside the unit-ish square of its outline.
    LcOpRedlineCloud cloud({LcLPos2f(0, 0), LcLPos2f(2, 0), LcLPos2f(2, 2)});
    LcOpRedlineTag tag(7, LcLPos2f(-20, 0), LcLPos2f(0, 0), 0, LcLPos3f(0, 0, 0), 0, LcLBox3f());
    LcOpRedlineText text(reinterpret_cast<const unsigned short *>(u"Check"), LcLPos2f(0, 0));
    tag.OnOpenGLDrawText(&tool);
    text.OnOpenGLDrawText(&tool);
    EXPECT_EQ(tool.m_texts, (std::vector<std::string>{"3:7", "4:Check"}));

    // A label 10 wide and 4 high: an outline 24 wide and 7.6 high, same centre.
    const LcLBox2f outline = tag.GetOutlineBox();
    EXPECT_NEAR(outline.GetSize()[0], 24.0, 1e-12);
    EXPECT_NEAR(outline.GetSize()[1], 7.6, 1e-12);
    EXPECT_NEAR(outline.GetCenter()[0], 5.0, 1e-12);
    EXPECT_NEAR(outline.GetCenter()[1], 2.0, 1e-12);

    const LcLPos2f big0(-100, -100), big1(100, 100), small0(-0.5, -0.5), small1(2.5, 2.5);
    struct Case
    {
        const char *name;
        const LcOpRedline *redline;
        LcLPos2f a;
        const LcLPos2f *b;
        int hit;
    } cases[] = {
        {"line in rectangle", &line, LcLPos2f(2.5, 2.5), &small0, 1},
        {"line half out", &line, LcLPos2f(1, 1), &small0, 0},
        {"line by point", &line, LcLPos2f(0, 0), nullptr, 0},
        {"ellipse edges count", &ellipse, LcLPos2f(0, 0), &big1, 1},
        {"ellipse by point", &ellipse, LcLPos2f(1, 0.5), nullptr, 0},
        {"cloud, control points ignored", &cloud, small1, &small0, 1},
        {"cloud cut", &cloud, LcLPos2f(1.5, 2.5), &small0, 0},
        {"cloud by point", &cloud, LcLPos2f(1, 1), nullptr, 0},
        {"tag outline in rectangle", &tag, big0, &big1, 1},
        {"tag label only", &tag, LcLPos2f(-0.1, -0.1), &small1, 0},
        {"tag by point in the margin", &tag, LcLPos2f(-6.9, 3.0), nullptr, 1},
        {"tag by point outside", &tag, LcLPos2f(-7.1, 3.0), nullptr, 0},
        {"text by point", &text, LcLPos2f(9.9, 3.9), nullptr, 1},
        {"text by point in no margin", &text, LcLPos2f(10.1, 1.0), nullptr, 0},
        {"text in rectangle", &text, big0, &big1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.redline->HitTest(0.0, &c.a, c.b), c.hit);
    }
}

namespace
{

constexpr int kSize = 128;

class RedlineDrawTest : public KernelViewerFixture<LcOpOffscreenKernelToolViewer, tooltest::ToolKernel>
{
protected:
    RedlineDrawTest() : KernelViewerFixture(kSize) {}

    void StartKernelClasses() override
    {
        LcOpKernelTool::Initialise();
        LcOpRedlineTool::Initialise();
    }
    void EndKernelClasses() override
    {
        LcOpRedlineTool::Terminate();
        LcOpKernelTool::Terminate();
    }

    void SetUp() override
    {
        KernelViewerFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_kernel->Show({modeltest::MakeBoxModel(u"box", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1),
                                                LcLVec3f(0.2, 0.2, 0.9))});
        m_tool = std::make_unique<BoxTextTool>(m_kernel.get());
    }
    void TearDown() override
    {
        m_tool.reset();
        KernelViewerFixture::TearDown();
    }
    // Camera space of a window point of the viewer.
    LcLPos2f At(double x, double y) { return LcOpRedline::WindowToCameraSpace(Camera(), LcLPos2f(x, y)); }
    LcNvCamera Camera() { return m_viewer->GetAspectMappedCamera(); }
    void Draw(ZuglImage *image)
    {
        m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        m_viewer->DrawPending(50);
        ASSERT_EQ(m_viewer->ReadPicture(image), 1);
    }
    // Whether a line pixel (pure green) lies within two pixels of the
    // window point.
    static bool LineNear(const ZuglImage &image, double x, double y)
    {
        const int px = (int)(x * kSize), py = kSize - 1 - (int)(y * kSize);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int ix = px + dx, iy = py + dy;
                if (ix < 0 || iy < 0 || ix >= kSize || iy >= kSize)
                    continue;
                const unsigned char *p = image.GetPixel(ix, iy);
                if (p[1] > 200 && p[0] < 60 && p[2] < 60)
                    return true;
            }
        return false;
    }

    std::unique_ptr<BoxTextTool> m_tool;
};

} // namespace

TEST_F(RedlineDrawTest, EllipsesAndCloudsHaveLinePixelsWhereExpected)
{
    // A new redline tool draws red lines three pixels wide.
    double r = 0, g = 0, b = 0;
    m_tool->GetCurLineColor(r, g, b);
    EXPECT_EQ(r + 2 * g + 4 * b, 1.0);
    EXPECT_EQ(m_tool->GetCurLineThickness(), 3);
    // It sees input before any tool and draws in every frame.
    EXPECT_EQ(m_kernel->EditOverrideInputHandlers().Size(), 1);
    LcOpRedlineEllipse ellipse(At(0.1, 0.6), At(0.45, 0.9));
    ellipse.SetLineColor(0, 1, 0);
    ellipse.SetLineThickness(2);
    // Outline points at window (0.55, 0.1), (0.9, 0.1), (0.9, 0.45).
    LcOpRedlineCloud cloud({At(0.55, 0.1), At(0.9, 0.1), At(0.9, 0.45)});
    cloud.SetLineColor(0, 1, 0);
    cloud.SetLineThickness(2);
    m_tool->m_redlines = {&ellipse, &cloud};

    ZuglImage image;
    Draw(&image);
    KeepOpaquePicture(image, "TK_KERNEL_PNG_DIR", "redlines-ellipse-cloud");
    // The ellipse passes through the middles of its box's left and right
    // sides and leaves the box's centre empty.
    EXPECT_TRUE(LineNear(image, 0.1, 0.75));
    EXPECT_TRUE(LineNear(image, 0.45, 0.75));
    EXPECT_FALSE(LineNear(image, 0.275, 0.75));
    // Every outline point of the cloud is on a line, the first too: the
    // last arc closes the cloud.
    EXPECT_TRUE(LineNear(image, 0.55, 0.1));
    EXPECT_TRUE(LineNear(image, 0.9, 0.1));
    EXPECT_TRUE(LineNear(image, 0.9, 0.45));
    EXPECT_FALSE(LineNear(image, 0.8, 0.2));
    // The model is still drawn in the middle.
    const unsigned char *middle = image.GetPixel(kSize / 2, kSize / 2);
    EXPECT_GT(middle[2], 100);

    // A cloud of a single point draws nothing.
    LcOpRedlineCloud dot({At(0.2, 0.2)});
    dot.SetLineColor(0, 1, 0);
    m_tool->m_redlines = {&dot};
    Draw(&image);
    EXPECT_FALSE(LineNear(image, 0.2, 0.2));
}
