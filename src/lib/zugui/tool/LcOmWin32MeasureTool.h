#pragma once
// LcOmWin32MeasureTool: the desktop form of the measure tool. The kernel
// tool measures; this form reads and moves the system pointer for it (in
// viewer coordinates, origin bottom left: client y = height - y - 1), and a
// right press during a measurement cancels the measurement and keeps the
// context menu from showing.

#include "kernel/LcOmWin32Handler.h"
#include "tool/LcOpMeasureTool.h"

class LcOmWin32Kernel;

class LcOmWin32MeasureTool : public LcOpMeasureTool, public LcOmWin32Handler
{
public:
    explicit LcOmWin32MeasureTool(LcOmWin32Kernel *kernel);
    ~LcOmWin32MeasureTool() override;

    // Component "LcOmWin32MeasureTool": starts LcOpMeasureTool.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    int SetCursorPos(LcOpKernelViewer *viewer, int x, int y) override;
    int GetCursorPos(LcOpKernelViewer *viewer, int *x, int *y) override;

    int OnRButtonDown(LcOpKernelViewer *viewer, unsigned flags, int x, int y) override;
    int OnContextMenu(LcOpKernelViewer *viewer, LcOmWindow *window, int x, int y) override;

private:
    LcOmWin32Kernel *m_win32_kernel;
};
