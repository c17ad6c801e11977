// The image's context sharing textures with another off-screen viewer's
// context when there is no window: the framebuffer target is taken, and a
// texture made in the other context is one in the image's.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "offscreen/LcOmDIBViewer.h"
#include "viewer/LcOaOffscreenViewer.h"

TEST(DIBViewerShare, TheImageSharesTexturesWithAnotherOffscreenContext)
{
    LcOaViewer::Initialise();
    LcOmDIBViewer::Initialise();
    {
        LcOaOffscreenViewer main;
        if (!main.Create(16, 16)) {
            LcOmDIBViewer::Terminate();
            LcOaViewer::Terminate();
            GTEST_SKIP() << "no off-screen OpenGL: " << main.GetErrorText();
        }
        ZuglOffscreenContext *mine = main.GetOffscreenContext();
        ASSERT_EQ(mine->MakeCurrent(), 1);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindTexture(GL_TEXTURE_2D, 0);
        mine->DoneCurrent();

        LcOmDIBViewer alone(16, 16, nullptr, nullptr);
        EXPECT_EQ(alone.SetTarget(LcOmDIBViewer::eTARGET_FRAMEBUFFER), 0);

        LcOmDIBViewer shared(16, 16, nullptr, nullptr);
        shared.SetShareContext(mine->GetEGLDisplay(), mine->GetEGLContext());
        ASSERT_EQ(shared.SetTarget(LcOmDIBViewer::eTARGET_FRAMEBUFFER), 1);
        ASSERT_EQ(shared.BeginImage(), 1) << shared.GetErrorText();
        EXPECT_EQ(shared.GetBits(), nullptr);
        ASSERT_EQ(shared.GetOffscreenContext()->MakeCurrent(), 1);
        EXPECT_EQ(glIsTexture(texture), GL_TRUE);
        shared.GetOffscreenContext()->DoneCurrent();
        shared.EndImage();

        // Without it the target is refused again.
        shared.SetShareContext(nullptr, nullptr);
        EXPECT_EQ(shared.BeginImage(), 0);
    }
    LcOmDIBViewer::Terminate();
    LcOaViewer::Terminate();
}
