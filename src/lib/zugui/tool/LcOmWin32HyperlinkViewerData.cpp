/*
 * Gives a desktop window viewer its holder of link labels and tooltips on first request and
 * answers the same one on later calls. The constructor reads both hide delays once and then calls
 * ResetSmartTagTool, so the smart-tag tooltip has its tool from the start.
 */
#include "tool/LcOmWin32HyperlinkViewerData.h"

#include "kernel/LcOmWin32KernelViewer.h"
#include "registry/LcUSysRegistry.h"
#include "window/LcOmWindow.h"

LcOmWin32HyperlinkViewerData::LcOmWin32HyperlinkViewerData(LcOmWin32KernelViewer *viewer)
    : m_link_tip(viewer ? viewer->GetHWnd() : nullptr), m_smart_tag_tip(viewer ? viewer->GetHWnd() : nullptr),
      m_viewer(viewer)
{
    m_link_tip.SetAutoPopDelay(
        LcUSysRegistry::GetInt32(kLinkSection, kAutoPopValue, 0, LcUSysRegistry::Mode(9)));
    m_smart_tag_tip.SetAutoPopDelay(
        LcUSysRegistry::GetInt32(kSmartTagSection, kAutoPopValue, 0, LcUSysRegistry::Mode(9)));
    ResetSmartTagTool();
}

LcOmWin32HyperlinkViewerData::~LcOmWin32HyperlinkViewerData() = default;

LcOmWin32HyperlinkViewerData *LcOmWin32HyperlinkViewerData::Get(LcOpKernelViewer *viewer)
{
    auto *window = dynamic_cast<LcOmWin32KernelViewer *>(viewer);
    if (!window)
        return nullptr;
    if (!window->GetHyperlinkData())
        window->SetHyperlinkData(new LcOmWin32HyperlinkViewerData(window));
    return window->GetHyperlinkData();
}

void LcOmWin32HyperlinkViewerData::ResetSmartTagTool()
{
    // The old tool goes first because the same id is added again. The rectangle takes the window
    // size at this call, and is empty without a viewer.
    m_smart_tag_tip.DelTool(kSmartTagTool);
    int w = 0, h = 0;
    if (m_viewer)
        m_viewer->GetWindowSize(&w, &h);
    m_smart_tag_tip.AddCallbackTool(kSmartTagTool, QRect(0, 0, w, h));
}
