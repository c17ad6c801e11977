// The control's view of its kernel.
#include "control/ControlView.h"

#include "control/ControlKernel.h"

ControlView::ControlView(tkControl *owner) : m_owner(owner)
{
    Reset(1);
}

ControlView::~ControlView()
{
    Reset(0);
    EndWatch();
}

void ControlView::SetKernel(std::unique_ptr<ControlKernel> kernel)
{
    m_kernel = std::move(kernel);
}

void ControlView::SetViewer(std::unique_ptr<ControlViewer> viewer)
{
    m_viewer = std::move(viewer);
}

void ControlView::Reset(int firstTime)
{
    if (!firstTime && m_kernel)
        m_kernel->DeleteKernelContents();
    EndWatch();
    // The viewer goes before the kernel it is attached to.
    if (m_kernel) {
        m_kernel->DestroyTools();
        m_kernel->SetViewer(nullptr);
    }
    m_viewer.reset();
    m_kernel.reset();
    m_window = nullptr;
    m_documents_opened = 0;
    m_middle_button = false;
    m_menu_showing = false;
    m_interactive = false;
    m_item_focused = false;
    m_idle_timer = false;
    m_user_mode_selection = true;
}
