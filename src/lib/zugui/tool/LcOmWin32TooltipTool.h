#pragma once
// LcOmWin32TooltipTool: the desktop form of the tooltip tool. While the
// pointer rests over an item of the view it shows the item's smart tags in
// the viewer's smart-tag tooltip, unless a link's tooltip is showing. The
// item is picked again when the pointer moves, so moving onto another item
// shows that item's tags.

#include "kernel/LcOmWin32Handler.h"
#include "tool/LcOpTooltipTool.h"

#include <QString>

class LcOmWin32Kernel;

class LcOmWin32TooltipTool : public LcOpTooltipTool, public LcOmWin32Handler
{
public:
    explicit LcOmWin32TooltipTool(LcOmWin32Kernel *kernel);
    ~LcOmWin32TooltipTool() override;

    // Component "LcOmWin32TooltipTool": starts LcOpTooltipTool and
    // LcOmWin32BasicString.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    int PreTranslateMessage(LcOpKernelViewer *viewer, QEvent *event) override;
    void OnSize(LcOpKernelViewer *viewer, unsigned type, int cx, int cy) override;

    // The tip text for the stored pointer position (what the smart-tag
    // tooltip asks for when it is about to show).
    QString NeedText(LcOpKernelViewer *viewer);

    int GetPointerX() const { return m_x; }
    int GetPointerY() const { return m_y; }
    const LcOaFragment *GetFragment() const { return m_fragment; }
    const LcUStringBuffer &GetTipText() const { return m_text; }
    int GetMaxTipWidth() const { return m_max_width; }

private:
    LcOmWin32Kernel *m_win32_kernel;
    int m_max_width = 0;
};
