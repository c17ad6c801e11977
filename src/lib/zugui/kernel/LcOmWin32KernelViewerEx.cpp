/*
 * Narrows the attached kernel to the kind that makes the desktop tools; any other kernel gives
 * null.
 */
#include "kernel/LcOmWin32KernelViewerEx.h"

#include "kernel/LcOmWin32KernelEx.h"

LcOmWin32KernelViewerEx::LcOmWin32KernelViewerEx(LcOmWindow *window, LcOmWin32KernelEx *kernel)
    : LcOmWin32KernelViewer(window, kernel)
{}

LcOmWin32KernelViewerEx::~LcOmWin32KernelViewerEx() = default;

LcOmWin32KernelEx *LcOmWin32KernelViewerEx::GetKernel() const
{
    return LcOmWin32KernelEx::FromState(LcOpKernelViewerEx::GetKernel());
}
