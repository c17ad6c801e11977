#pragma once
// LcOmGLTextPair: the GL text of one overlay-drawing tool, one for the
// window viewer and one for off-screen viewers.
//
// A tool calls Prepare before each draw with its font name key (such as
// "zugui_hyperlinktool") and the viewer: a window viewer's text is made once
// and kept, its surface resolution following the viewer's window; an
// off-screen viewer gets a new text for each draw, since its context (and
// with it the glyphs' display lists) lasts only for that draw. After the
// draw the tool calls ReleaseOffscreen (its context still current); when
// the tool goes, ReleaseWindow, which leaves the window's display lists to
// its context.

#include "text/LcOmDeviceContext.h"

class LcOmWin32GLText;
class LcOpKernelViewer;

class LcOmGLTextPair
{
public:
    LcOmGLTextPair() = default;
    // Forgets both texts without deleting display lists: the contexts may
    // be gone by then.
    ~LcOmGLTextPair();
    LcOmGLTextPair(const LcOmGLTextPair &) = delete;
    LcOmGLTextPair &operator=(const LcOmGLTextPair &) = delete;

    void Prepare(const char *name, LcOpKernelViewer *viewer);
    // The text to draw with: the off-screen one when there is one, else the
    // window's (null before Prepare).
    LcOmWin32GLText *GetText() const;
    LcOmWin32GLText *GetOffscreenText() const { return m_offscreen; }
    LcOmWin32GLText *GetWindowText() const { return m_window; }

    // Flushes OpenGL, deletes the off-screen text's display lists in the
    // current context and the text.
    void ReleaseOffscreen();
    // Deletes the window text, leaving its display lists to its context.
    void ReleaseWindow();

private:
    LcOmWin32GLText *m_offscreen = nullptr;
    LcOmWin32GLText *m_window = nullptr;
    LcOmDeviceContext m_offscreen_dc;
    LcOmDeviceContext m_window_dc;
};
