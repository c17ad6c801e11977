// Creating the viewer on a window of the test display from the graphics
// settings: a pixel format the display does not have falls back on the
// plain preferences, the graphics-driver test is lowered again afterwards,
// the switches, the near-clip settings and a forced feature word are
// taken, and a size change reaches the navigator.

#include <QApplication>

#include "../TestQtApplication.h"
#include "ViewerTestSupport.h"
#include "driver/LcNvNavigator.h"
#include "driver/LcOmGraphicsDriver.h"
#include "driver/LcOmViewerOpenGLInfo.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "window/LcOmWindow.h"

namespace
{

using viewertest::HostViewer;
using viewertest::ViewerFixture;

constexpr LcUSysRegistry::Mode kWrite = 9;

// Each test starts and ends with the settings key cleared, so values written by one test cannot
// reach the next. The window exists from SetUp on, but the viewer is made only when a test calls
// Create(), which leaves the test room to write its settings first.
class ViewerCreate : public ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        TestQtApplication();
        LcUStringBuffer root;
        LcUSysRegistry::GetBaseKey(&root);
        // The base key comes back relative to "Software\\", so the prefix is put in front before
        // clearing. This has to come before any viewer is created, because creation takes its
        // values from here.
        LcUSysRegistry::RegZapKey(9, (std::string("Software\\") + root.GetString()).c_str());
        m_window = std::make_unique<LcOmWindow>();
        m_window->resize(120, 80);
        m_window->show();
    }
    void TearDown() override
    {
        // A test may end without having called Create(), so the viewer can be null. The viewer was
        // given a raw pointer to the window, so it is shut down and released while the window
        // still exists.
        if (m_viewer)
            m_viewer->OnDestroy();
        m_viewer.reset();
        m_window.reset();
        LcUStringBuffer root;
        LcUSysRegistry::GetBaseKey(&root);
        LcUSysRegistry::RegZapKey(9, (std::string("Software\\") + root.GetString()).c_str());
        ViewerFixture::TearDown();
    }
    int Create()
    {
        // The viewer is stored before OnCreate() runs, so TearDown still finds and destroys it
        // when creation returns something other than 1.
        m_viewer = std::make_unique<HostViewer>(m_window.get(), 30);
        return m_viewer->OnCreate();
    }

    std::unique_ptr<LcOmWindow> m_window;
    std::unique_ptr<HostViewer> m_viewer;
};

TEST_F(ViewerCreate, AFormatTheDisplayLacksFallsBackAndTheSettingsAreTaken)
{
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Pixel Format", 100000, kWrite), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Near Clip Offset", 3, kWrite), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Texture Near Clip Offset", 25, kWrite), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Move Detail", 7, kWrite), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Inactive Detail", 0, kWrite), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Copy Detail", 2, kWrite), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Features", 0, kWrite), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Transparency Mode", 1, kWrite), 1);
    ASSERT_EQ(Create(), 1);
    EXPECT_GT(m_viewer->GetNavWnd().GetPixelFormat(), 0);
    EXPECT_NE(m_viewer->GetNavWnd().GetPixelFormat(), 100000);
    EXPECT_EQ(LcOmGraphicsDriver::GetGraphicsDriverTest(), 0);
    // The setting is a negative power of ten: 3 gives 10^-3 = 0.001. The exponent stops at 20, so
    // the 25 stored for textures gives 1e-20.
    EXPECT_FLOAT_EQ(m_viewer->GetNearClipOffset(), 0.001f);
    EXPECT_FLOAT_EQ(m_viewer->GetTextureNearClipOffset(), 1e-20f);
    // Switches are reduced to 0 or 1: the stored 7 here and the 2 for Copy Detail both read back
    // as 1.
    EXPECT_EQ(m_viewer->GetMoveDetail(), 1);
    EXPECT_EQ(m_viewer->GetInactiveDetail(), 0);
    EXPECT_EQ(m_viewer->GetCopyDetail(), 1);
    EXPECT_EQ(m_viewer->GetOpenGLFeatures(), 0u);
    EXPECT_EQ(m_viewer->GetTransparencyMode(), LcOaViewer::eTRANSP_REVERSE);
    // Absent switches take their defaults and are written back.
    EXPECT_EQ(m_viewer->GetDisabledDetail(), 0);
    EXPECT_EQ(m_viewer->GetForceClear(), 0);
    // The fallback passed here, -5, differs from the expected -1, so a value that was never
    // written back would show.
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Force Clear", -5, 1), -1);
}

TEST_F(ViewerCreate, WithoutAWindowCreationFailsAndLeavesTheDriverTestLowered)
{
    // Built directly because Create() would pass the fixture's window.
    HostViewer windowless(nullptr, 40);
    EXPECT_EQ(windowless.OnCreate(), 0);
    EXPECT_EQ(LcOmGraphicsDriver::GetGraphicsDriverTest(), 0);
}

TEST_F(ViewerCreate, TheDriverReportNamesTheContextsRenderer)
{
    ASSERT_EQ(Create(), 1);
    LcOmViewerOpenGLInfo info;
    m_viewer->GetOpenGLInfo(&info);
    // Must stop the test on null, since the next line builds a std::string from the pointer.
    ASSERT_NE(info.m_renderer.GetString(), nullptr);
    EXPECT_NE(std::string(info.m_renderer.GetString()), "");
    EXPECT_EQ(info.m_pixel_format, m_viewer->GetNavWnd().GetPixelFormat());
}

TEST_F(ViewerCreate, ASizeChangeAsksForAResizedInteractiveFrameAndSetsTheAspect)
{
    ASSERT_EQ(Create(), 1);
    struct Case
    {
        int cx, cy;
        double aspect;
    };
    // The aspect is width over height, 300 / 200 = 1.5 and 50 / 100 = 0.5; a zero or negative
    // height gives 1.0 instead of a division.
    for (const Case &c : {Case{300, 200, 1.5}, Case{100, 0, 1.0}, Case{100, -4, 1.0}, Case{50, 100, 0.5}}) {
        m_viewer->OnSize(0, c.cx, c.cy);
        EXPECT_TRUE(m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_RESIZED);
        EXPECT_DOUBLE_EQ(m_viewer->GetNavigator()->GetExternalAspectRatio(), c.aspect) << c.cx << "x" << c.cy;
    }
}

} // namespace
