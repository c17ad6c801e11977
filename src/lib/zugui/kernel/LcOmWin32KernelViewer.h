// LcOmWin32KernelViewer: the kernel viewer of a desktop window. It passes
// the right button, the context menu, size changes and a first look at
// every window event to the kernel's window-event handlers (the desktop
// forms of the tools), and applies the speed and drawing options of the
// kernel's global properties to its viewer record: when it is reset and
// whenever the global properties change.
//
// Until a derived viewer binds the window services, redraw requests only
// accumulate redraw bits (attaching a kernel asks for one); the first
// paint draws what they ask for. SetStatusBarText is the host's: every
// concrete window viewer implements it.
#pragma once

#include "kernelex/LcOpKernelViewerEx.h"

class LcOmSpeedProps;
class LcOmWin32HyperlinkViewerData;
class LcOmWin32Kernel;
class QEvent;
class LcOmWindow;

class LcOmWin32KernelViewer : public LcOpKernelViewerEx
{
public:
    // The settings section and value the acceleration is written to.
    static constexpr const char *kAccelerationSection = "OpenGL";
    static constexpr const char *kAccelerationValue = "Acceleration";

    // window: the host window the viewer draws in (may be none); kernel:
    // the kernel AttachKernel attaches to (may be none). Attaching needs the
    // window services, which are the derived viewer's, so the constructor
    // does not attach: the most derived viewer, or the host, does.
    LcOmWin32KernelViewer(LcOmWindow *window, LcOmWin32Kernel *kernel);
    ~LcOmWin32KernelViewer() override;

    LcOmWindow *GetHWnd() const { return m_window; }
    // Attaches to the kernel given at construction, if any.
    void AttachKernel();
    // The desktop kernel the viewer is attached to; none when detached.
    LcOmWin32Kernel *GetKernel() const;

    // Each asks the kernel's handlers in order with this viewer: 1 when one
    // consumed the event, else 0 (also without a kernel).
    virtual int OnRButtonDown(unsigned flags, int x, int y);
    virtual int OnContextMenu(LcOmWindow *window, int x, int y);
    // Every handler is told.
    virtual void OnSize(unsigned type, int cx, int cy);
    virtual int PreTranslateMessage(QEvent *event);
    // Shows text where the host shows status texts (the tools call it).
    virtual void SetStatusBarText(const unsigned short *text) = 0;

    int IsWindowViewer() const override { return 1; }

    // The link labels' holder of this viewer (made by the first tool that
    // needs it); the viewer owns it and deletes it with itself.
    LcOmWin32HyperlinkViewerData *GetHyperlinkData() const { return m_hyperlink_data; }
    // Takes data, deleting a holder set before.
    void SetHyperlinkData(LcOmWin32HyperlinkViewerData *data);

    // Applies the speed part of the kernel's global properties, then the
    // kernel viewer's reset.
    void ResetViewer(unsigned bits) override;
    // A change of the global properties re-applies their speed part; then
    // the kernel viewer's notification.
    void Notify(unsigned parts, Access access) override;

    // Writes the acceleration to the settings store (mode 11) and sets the
    // stress, transparency, overhead, copy detail, point, snap point and
    // line sizes and the occlusion-culling request on the viewer record.
    // The render policy and the heads-up mode are not applied here.
    void SetProperties(const LcOmSpeedProps &props);

    // Whether a developing frame's detail is copied between the buffers.
    int GetCopyDetail() const { return m_copy_detail; }
    void SetCopyDetail(int on) { m_copy_detail = on ? 1 : 0; }

    // LcOaViewer: without window services, redraw requests only accumulate
    // redraw bits.
    void RequestDelayedRedraw(unsigned bits) override { AddRedrawBits(bits); }
    void RequestRedraw(unsigned bits) override { AddRedrawBits(bits); }

private:
    // The speed part of the kernel's global properties, when there is one.
    void ApplyKernelSpeedProps();

    LcOmWindow *m_window;
    LcOmWin32Kernel *m_kernel_to_attach;
    int m_copy_detail = 0;
    LcOmWin32HyperlinkViewerData *m_hyperlink_data = nullptr;
};
