// The off-screen viewer beside an OpenGL window on the test display: its
// context shares display lists with the window's, unless the settings say
// not to, in which case the framebuffer target is refused too.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "offscreen/LcOmDIBViewer.h"
#include "offscreen/LcOmWglExtensions.h"
#include "registry/LcUSysRegistry.h"
#include "window/GLWindowFixture.h"

namespace
{

class DIBViewerWindow : public glwindowtest::GLWindowTest
{
protected:
    void SetUp() override
    {
        GLWindowTest::SetUp();
        LcOmDIBViewer::Initialise();
    }
    void TearDown() override
    {
        LcUSysRegistry::SetInt32("OpenGL", "Use WGL Extensions", -1, 11);
        LcOmDIBViewer::Terminate();
    }

    // A display list made in the window's context.
    static GLuint MakeList(LcOmGLWnd *gl)
    {
        EXPECT_TRUE(gl->StartFrame());
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glColor3f(1.0f, 0.0f, 0.0f);
        glEndList();
        gl->EndFrame();
        return list;
    }
    // Whether the list exists in the image's context.
    static bool ImageSees(LcOmDIBViewer *viewer, GLuint list)
    {
        EXPECT_EQ(viewer->GetOffscreenContext()->MakeCurrent(), 1);
        const bool seen = glIsList(list) == GL_TRUE;
        viewer->GetOffscreenContext()->DoneCurrent();
        return seen;
    }
};

TEST_F(DIBViewerWindow, TheImagesContextSharesTheWindowsDisplayLists)
{
    auto window = ShowWindow(32, 32);
    LcOmGLWnd gl;
    ASSERT_TRUE(Bind(&gl, window.get()));
    const GLuint list = MakeList(&gl);

    LcOmDIBViewer shared(16, 16, nullptr, nullptr);
    shared.SetContextWindow(&gl);
    EXPECT_EQ(shared.GetContextWindow(), &gl);
    const LcOmWglExtensions *probe = shared.GetWglExtensions();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetRC(), gl.GetRC());
    EXPECT_EQ(probe->GetPixelFormat(), gl.GetPixelFormat());
    ASSERT_NE(probe->GetExtensions(), nullptr);
    EXPECT_NE(std::string(probe->GetExtensions()).find("EGL_KHR_surfaceless_context"), std::string::npos);
    EXPECT_EQ(probe->CanShare(), 1);
    ASSERT_EQ(shared.SetTarget(LcOmDIBViewer::eTARGET_FRAMEBUFFER), 1);
    ASSERT_EQ(shared.BeginImage(), 1) << shared.GetErrorText();
    EXPECT_TRUE(ImageSees(&shared, list));
    // The picture stays in the framebuffer: there is no bitmap.
    EXPECT_EQ(shared.GetBits(), nullptr);

    // Without the window the framebuffer target cannot be had: it is
    // refused up front, or (when taken before) by BeginImage.
    shared.SetContextWindow(nullptr);
    EXPECT_EQ(shared.GetWglExtensions(), nullptr);
    EXPECT_EQ(shared.BeginImage(), 0);
    EXPECT_NE(
        std::string(shared.GetErrorText()).find("the framebuffer target needs a window's context to share"),
        std::string::npos)
        << shared.GetErrorText();
    LcOmDIBViewer alone(16, 16, nullptr, nullptr);
    EXPECT_EQ(alone.SetTarget(LcOmDIBViewer::eTARGET_FRAMEBUFFER), 0);
    EXPECT_EQ(alone.GetTarget(), LcOmDIBViewer::eTARGET_DIB);
    ASSERT_EQ(alone.BeginImage(), 1) << alone.GetErrorText();
    EXPECT_FALSE(ImageSees(&alone, list));

    // The window's context is current again after the image's.
    ASSERT_TRUE(gl.StartFrame());
    EXPECT_TRUE(glIsList(list));
    gl.EndFrame();
}

TEST_F(DIBViewerWindow, AWindowWhoseContextIsMadeAnewIsProbedAgain)
{
    auto first = ShowWindow(32, 32);
    auto second = ShowWindow(32, 32);
    LcOmGLWnd a, b;
    ASSERT_TRUE(Bind(&a, first.get()));
    ASSERT_TRUE(Bind(&b, second.get()));
    LcOmDIBViewer viewer(16, 16, nullptr, nullptr);
    viewer.SetContextWindow(&a);
    // Sharing with another window makes the window's context anew.
    ASSERT_TRUE(a.ShareDisplayLists(&b));
    ASSERT_NE(a.GetRC(), nullptr);
    const GLuint list = MakeList(&a);
    ASSERT_EQ(viewer.BeginImage(), 1) << viewer.GetErrorText();
    EXPECT_EQ(viewer.GetWglExtensions()->GetRC(), a.GetRC());
    EXPECT_TRUE(ImageSees(&viewer, list));
}

TEST_F(DIBViewerWindow, WithSharingSwitchedOffTheImageHasAContextOfItsOwn)
{
    auto window = ShowWindow(32, 32);
    LcOmGLWnd gl;
    ASSERT_TRUE(Bind(&gl, window.get()));
    const GLuint list = MakeList(&gl);
    LcUSysRegistry::SetInt32("OpenGL", "Use WGL Extensions", 0, 11);

    LcOmDIBViewer viewer(16, 16, nullptr, nullptr);
    viewer.SetContextWindow(&gl);
    EXPECT_EQ(viewer.GetWglExtensions(), nullptr);
    EXPECT_EQ(viewer.SetTarget(LcOmDIBViewer::eTARGET_FRAMEBUFFER), 0);
    EXPECT_EQ(viewer.GetTarget(), LcOmDIBViewer::eTARGET_DIB);
    ASSERT_EQ(viewer.BeginImage(), 1) << viewer.GetErrorText();
    EXPECT_NE(viewer.GetBits(), nullptr);
    EXPECT_FALSE(ImageSees(&viewer, list));
}

} // namespace
