// ViewerTestHost: a host of the interactive viewer, as the control's window
// or a desktop view hosts it: a window of ours whose messages are forwarded
// to the viewer (paint with the paint check, timers, size, mouse, wheel and
// keys), a desktop kernel with the viewer attached and its tools made, and
// a document opened into it.
#pragma once

#include <QSize>

#include <memory>
#include <string>

#include "ViewerTestSupport.h"
#include "window/LcOmUpdateRegion.h"
#include "window/LcOmWindow.h"
#include "window/LcOmWindowHandler.h"

namespace viewertest
{

class ViewerTestHost : public LcOmWindowHandler
{
public:
    // Base timer id of the viewer's navigation window.
    static constexpr unsigned kTimerId = 100;

    ViewerTestHost(int width, int height)
    {
        m_window = std::make_unique<LcOmWindow>();
        m_window->resize(width, height);
        m_window->SetHandler(this);
        LcOmViewer::PreCreateWindow(m_window.get());
        m_kernel = std::make_unique<LcOmWin32KernelEx>();
        m_viewer = std::make_unique<HostViewer>(m_window.get(), kTimerId);
    }
    ~ViewerTestHost() override
    {
        m_window->SetHandler(nullptr);
        if (m_created)
            m_viewer->OnDestroy();
        m_kernel->DestroyTools();
        m_kernel->SetViewer(nullptr);
        m_viewer.reset();
        m_kernel.reset();
        m_window.reset();
    }

    // Shows the window, binds the viewer and attaches it to the kernel; 1
    // on success.
    int Create()
    {
        m_window->show();
        m_created = m_viewer->OnCreate();
        if (!m_created)
            return 0;
        m_kernel->SetViewer(m_viewer.get());
        m_viewer->Attach(m_kernel.get());
        m_kernel->CreateTools();
        return 1;
    }
    // The load's file status.
    int Open(const std::string &path)
    {
        std::u16string name(path.begin(), path.end());
        return m_kernel->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr);
    }

    void OnPaint(const LcOmUpdateRegion &region) override
    {
        ++m_paints;
        m_viewer->PrePaintCheck(region);
        if (m_viewer->PrePaint())
            m_viewer->OnPaint(1);
    }
    void OnSize(unsigned type, int cx, int cy) override
    {
        m_size = QSize(cx, cy);
        m_viewer->OnSize(type, cx, cy);
    }
    void OnTimer(unsigned id) override { m_viewer->OnTimer(id); }
    void OnLButtonDown(unsigned flags, int x, int y) override { m_viewer->OnLButtonDown(flags, x, y); }
    void OnLButtonUp(unsigned flags, int x, int y) override { m_viewer->OnLButtonUp(flags, x, y); }
    void OnMButtonDown(unsigned flags, int x, int y) override { m_viewer->OnMButtonDown(flags, x, y); }
    void OnMButtonUp(unsigned flags, int x, int y) override { m_viewer->OnMButtonUp(flags, x, y); }
    void OnMouseMove(unsigned flags, int x, int y) override { m_viewer->OnMouseMove(flags, x, y); }
    void OnMouseWheel(unsigned flags, short delta, int x, int y) override
    {
        m_viewer->OnMouseWheel(flags, delta, x, y);
    }
    void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) override
    {
        m_viewer->OnKeyDown(vk, repeat, flags);
    }
    void OnKeyUp(unsigned vk, unsigned repeat, unsigned flags) override
    {
        m_viewer->OnKeyUp(vk, repeat, flags);
    }

    std::unique_ptr<LcOmWindow> m_window;
    std::unique_ptr<LcOmWin32KernelEx> m_kernel;
    std::unique_ptr<HostViewer> m_viewer;
    int m_created = 0;
    int m_paints = 0;
    // The client size the last size message gave.
    QSize m_size;
};

} // namespace viewertest
