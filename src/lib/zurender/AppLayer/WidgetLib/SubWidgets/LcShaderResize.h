#pragma once
// LcShaderResize: what an argument editor needs to lay a control row out
// again: the control's own window. LayoutRow places up to three windows of
// a row (label, control, value box) in cells that are fractions of the
// parent's width, so every row of an editor lines up.
class QWidget;

class LcShaderResize
{
public:
    // Placement flags of a window in its row.
    static constexpr unsigned kKeepSize = 1, kHide = 2, kZeroKeepCell = 4, kStretch = 8;

    virtual ~LcShaderResize() = default;
    virtual QWidget *GetShaderResizeWnd() = 0;

    // Places the windows (null ones are absent) of the row at top with the
    // given height in the width of the parent of the own window; nothing
    // when the own window or its parent is missing.
    void LayoutRow(int top, int height, QWidget *first, unsigned firstFlags, QWidget *second = nullptr,
                   unsigned secondFlags = 0, QWidget *third = nullptr, unsigned thirdFlags = 0);
};
