/*
 * Keeps the tool in the kernel's two handler lists for as long as it lives and turns state
 * notifications into one invalid mark plus a redraw request. Begin and end events move a depth
 * counter, and notifications that arrive while it is above zero are left to the end of the block.
 */
#include "tool/LcOpHyperlinkTool.h"

#include "error/LcUComponent.h"
#include "tool/LcOpKernelTool.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpHyperlinkTool::LcOpHyperlinkTool(LcOpKernelTool *kernel) : m_kernel(kernel)
{
    if (m_kernel) {
        m_kernel->EditOverrideInputHandlers().AddHandler(this);
        m_kernel->EditRenderHandlers().AddHandler(this);
    }
}

LcOpHyperlinkTool::~LcOpHyperlinkTool()
{
    // Watching stops first, so no notification reaches a tool that is being taken apart.
    EndWatch();
    if (m_kernel) {
        m_kernel->EditRenderHandlers().RemoveHandler(this);
        m_kernel->EditOverrideInputHandlers().RemoveHandler(this);
    }
}

void LcOpHyperlinkTool::SetHyperlinksEnabled(int enabled)
{
    m_enabled = enabled;
    InvalidateData();
}

void LcOpHyperlinkTool::InvalidateData()
{
    // Set before the redraw request, so drawing that follows from it finds the mark.
    m_data_invalid = 1;
    if (m_kernel)
        m_kernel->RedrawViewers(0, 2);
}

void LcOpHyperlinkTool::Notify(unsigned, Access)
{
    if (m_edit_depth == 0)
        InvalidateData();
}

void LcOpHyperlinkTool::NotifyElement(const LcOpElementClass *, unsigned, Access)
{
    if (m_edit_depth == 0)
        InvalidateData();
}

void LcOpHyperlinkTool::NotifyEvent(const LcOpStateEvent *event, Access)
{
    if (m_kernel && event == m_kernel->GetBeginEditEvent())
        ++m_edit_depth;
    else if (m_kernel && event == m_kernel->GetEndEditEvent() && m_edit_depth > 0)
        --m_edit_depth;
    // Nested blocks run the depth through 1, 2, 1, 0, and only the last step invalidates. Any
    // other event outside a block invalidates too.
    if (m_edit_depth == 0)
        InvalidateData();
}

int LcOpHyperlinkTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpHyperlinkTool", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpInputHandler::Initialise();
    LcOpRenderHandler::Initialise();
    return 1;
}

int LcOpHyperlinkTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpRenderHandler::Terminate();
    LcOpInputHandler::Terminate();
    return 1;
}

int LcOpHyperlinkTool::IsInitialised()
{
    return s_component.IsInitialised();
}
