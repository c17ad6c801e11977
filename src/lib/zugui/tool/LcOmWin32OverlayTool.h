#pragma once
// LcOmWin32OverlayTool: the desktop form of the overlay text tool. It draws
// each line the kernel tool hands it as 2D text on top of the view: lines
// placed at the top stack downwards from the top edge, lines placed at the
// bottom stack upwards from the bottom edge (the kernel tool gives those
// last line first).

#include "text/LcOmGLTextPair.h"
#include "tool/LcOpOverlayTool.h"

class LcOmWin32OverlayTool : public LcOpOverlayTool
{
public:
    static constexpr const char *kTableName = "zugui_overlaytool";

    explicit LcOmWin32OverlayTool(LcOpKernelTool *kernel);
    ~LcOmWin32OverlayTool() override;

    // Component "LcOmWin32OverlayTool": starts LcOpOverlayTool.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    void DrawDisplayText(LcOpKernelViewer *viewer, const LcLVec3f &colour) override;

    // The pixel row (y up) the next line is placed from; 0 before the first.
    int GetLinePosition() const { return m_line_position; }
    // Places a line of the given extent (pixels, y up, relative to its pen)
    // in a window of the given height: answers the pen's row and advances
    // the line position.
    int PlaceLine(int minY, int maxY, int height);

private:
    LcOmGLTextPair m_font;
};
