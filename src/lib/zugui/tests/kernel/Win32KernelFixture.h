// Pieces for the desktop kernel tests: a fixture that starts what a viewing
// program starts (TkStartViewing) and the desktop kernel, and a window
// viewer of the desktop kernel without a window, whose status texts are
// kept for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TkViewingStart.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "kernel/LcOmWin32KernelViewerEx.h"

namespace kerneltest
{

class HeadlessViewer : public LcOmWin32KernelViewerEx
{
public:
    explicit HeadlessViewer(LcOmWin32KernelEx *kernel) : LcOmWin32KernelViewerEx(nullptr, kernel)
    {
        AttachKernel();
    }

    void GetWindowSize(int *w, int *h) const override
    {
        *w = 64;
        *h = 48;
    }
    int IsUserEventPending() override { return 0; }
    // Nothing is drawn: there is no surface.
    int StartFrame() override { return 0; }
    void SwapBuffers() override {}
    void CopyBackToFront() override {}
    void CopyFrontToBack() override {}
    void EndFrame() override {}
    void ReleaseGLContext() override {}
    void ClaimGLContext() override {}
    void SetStatusBarText(const unsigned short *text) override
    {
        m_status = text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
    }

    std::u16string m_status;
};

class Win32KernelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
    }
    void TearDown() override
    {
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }
};

} // namespace kerneltest
