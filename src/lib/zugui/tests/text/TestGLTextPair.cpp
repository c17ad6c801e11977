// The window and off-screen GL texts of an overlay-drawing tool.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "../kernel/Win32KernelFixture.h"
#include "context/ZuglOffscreenContext.h"
#include "text/LcOmGLTextPair.h"
#include "text/LcOmWin32GLText.h"
#include "text/ZuglTextGlyph2D.h"

namespace
{

using kerneltest::HeadlessViewer;
using kerneltest::Win32KernelFixture;

// A viewer that draws off screen, as the off-screen viewer does.
class OffscreenViewer : public HeadlessViewer
{
public:
    using HeadlessViewer::HeadlessViewer;
    int IsWindowViewer() const override { return 0; }
};

// The display list of the first glyph of "A" once loaded.
unsigned ListOfA(LcOmWin32GLText *text)
{
    LcUInt32Vector glyphs;
    const unsigned short a[] = {'A', 0};
    if (!text->FetchGlyphIndices(a, &glyphs) || glyphs.Size() != 1)
        return 0;
    ZuglTextGlyph2D *glyph = text->LoadGlyph2D(int(glyphs[0]));
    return glyph ? glyph->m_list : 0;
}

using GLTextPair = Win32KernelFixture;

} // namespace

TEST_F(GLTextPair, TheWindowTextIsKeptAndTheOffscreenTextLastsOneDraw)
{
    ZuglOffscreenContext::Initialise();
    {
        ZuglOffscreenContext gl;
        ASSERT_EQ(gl.Create(32, 32), 1) << gl.GetErrorText();
        LcOmWin32KernelEx kernel;
        HeadlessViewer window(&kernel);
        OffscreenViewer offscreen(&kernel);

        LcOmGLTextPair pair;
        EXPECT_EQ(pair.GetText(), nullptr);
        pair.Prepare("zutestpair", &window);
        LcOmWin32GLText *windowText = pair.GetWindowText();
        ASSERT_NE(windowText, nullptr);
        EXPECT_EQ(pair.GetText(), windowText);
        // A viewer without a window draws at the default resolution.
        ASSERT_NE(windowText->GetDC(), nullptr);
        EXPECT_EQ(windowText->GetDC()->GetLogPixelsY(), LcOmDeviceContext::kDefaultPixelsPerInch);
        pair.Prepare("zutestpair", &window);
        EXPECT_EQ(pair.GetWindowText(), windowText);
        const unsigned windowList = ListOfA(windowText);
        ASSERT_NE(windowList, 0u);

        pair.Prepare("zutestpair", &offscreen);
        LcOmWin32GLText *offscreenText = pair.GetOffscreenText();
        ASSERT_NE(offscreenText, nullptr);
        EXPECT_NE(offscreenText, windowText);
        EXPECT_EQ(pair.GetText(), offscreenText);
        const unsigned offscreenList = ListOfA(offscreenText);
        ASSERT_NE(offscreenList, 0u);
        EXPECT_EQ(glIsList(offscreenList), GL_TRUE);
        pair.ReleaseOffscreen();
        // The off-screen glyphs went with their draw; the window's stay.
        EXPECT_EQ(pair.GetOffscreenText(), nullptr);
        EXPECT_EQ(pair.GetText(), windowText);
        EXPECT_EQ(glIsList(offscreenList), GL_FALSE);
        EXPECT_EQ(glIsList(windowList), GL_TRUE);

        pair.ReleaseWindow();
        EXPECT_EQ(pair.GetText(), nullptr);
        // The window's lists are its context's to delete.
        EXPECT_EQ(glIsList(windowList), GL_TRUE);
        glDeleteLists(windowList, 1);
        pair.ReleaseOffscreen();
        pair.ReleaseWindow();
    }
    ZuglOffscreenContext::Terminate();
}
