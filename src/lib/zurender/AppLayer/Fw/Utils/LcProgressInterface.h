#pragma once
// LcProgressInterface: what shows the progress of a kit operation: a
// progress bar, the application's own status-bar progress, or a notice
// window. The kit's nested progress levels each hold one of these (or none).
class QWidget;

class LcProgressInterface
{
public:
    virtual ~LcProgressInterface() = default;
    // 0 the application's progress, 1 a progress bar with its own thread,
    // 567 a notice window.
    virtual int GetKind() = 0;
    virtual unsigned Start(QWidget *parent, int style) = 0;
    virtual unsigned End() = 0;
    virtual unsigned SetTitle(const char *text) = 0;
    virtual unsigned SetSubText(const char *text) = 0;
    virtual unsigned SetPercent(double percent) = 0;
    virtual unsigned DisableCancel(int disable) = 0;
    virtual unsigned Centre() = 0;
};
