// The control's view of its kernel.
#include "control/ControlView.h"

#include "control/ControlAnimationHelper.h"
#include "control/ControlKernel.h"

// Owns the kernel, viewer and animation player of one window and takes them apart in a safe order
// of dependence. The owner hands them in through the setters, and each setter destroys the object
// it replaces. Reset serves both construction and window destruction; it leaves the force-events
// switch, the saved viewpoint and the localisation texts alone, so these last beyond one window.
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

void ControlView::SetAnimationHelper(std::unique_ptr<ControlAnimationHelper> helper)
{
    m_animation = std::move(helper);
}

void ControlView::Reset(int firstTime)
{
    if (!firstTime && m_kernel)
        m_kernel->DeleteKernelContents();
    EndWatch();
    // The player and the viewer go before the kernel they watch.
    m_animation.reset();
    if (m_kernel) {
        m_kernel->DestroyTools();
        // Detached first, so the kernel keeps no pointer to the viewer deleted next.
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
