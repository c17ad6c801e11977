/*
 * Shows the smart tags of the item under the pointer in a viewer's tooltip. Mouse moves reach
 * PreTranslateMessage, which stores the pointer position and takes the tip down once the pointer
 * has left the picked item. The tip calls back into NeedText, which picks the item at the stored
 * position and builds the text. The two share m_fragment: NeedText sets it and the next move
 * compares a new pick with it. The kernel must outlive the tool, as the destructor still uses it.
 */
#include "tool/LcOmWin32TooltipTool.h"

#include <QMouseEvent>
#include <QScreen>
#include <vector>

#include "error/LcUComponent.h"
#include "kernel/LcOmWin32Kernel.h"
#include "kernel/LcOmWin32KernelViewer.h"
#include "options/LcOpGlobalProps.h"
#include "smarttag/LcOpSmartTags.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"
#include "tool/LcOmWin32HyperlinkViewerData.h"
#include "tool/LcOpSelectTool.h"
#include "window/LcOmWindow.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOmWin32TooltipTool::LcOmWin32TooltipTool(LcOmWin32Kernel *kernel)
    : LcOpTooltipTool(kernel), m_win32_kernel(kernel)
{
    kernel->EditWin32Handlers().AddHandler(this);
}

LcOmWin32TooltipTool::~LcOmWin32TooltipTool()
{
    m_win32_kernel->EditWin32Handlers().RemoveHandler(this);
    // The viewers' smart-tag tooltips ask this tool for their texts.
    std::vector<LcOaViewer *> viewers;
    m_win32_kernel->GetViewers(&viewers);
    for (LcOaViewer *viewer : viewers)
        if (auto *window = dynamic_cast<LcOmWin32KernelViewer *>(viewer))
            if (LcOmWin32HyperlinkViewerData *data = window->GetHyperlinkData()) {
                data->GetSmartTagTip().Pop();
                // The callback holds this tool's address, so leaving it in place would let the tip
                // call a destroyed object.
                data->GetSmartTagTip().SetTextCallback(nullptr);
            }
}

int LcOmWin32TooltipTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmWin32TooltipTool", __FILE__);
    // Only the first start goes on to the components below; a later one returns 0 without starting
    // them again.
    if (!start.IsFirst())
        return 0;
    LcOpTooltipTool::Initialise();
    LcOmWin32BasicString::Initialise();
    return 1;
}

int LcOmWin32TooltipTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // Stops in the reverse order of Initialise.
    LcOmWin32BasicString::Terminate();
    LcOpTooltipTool::Terminate();
    return 1;
}

int LcOmWin32TooltipTool::IsInitialised()
{
    return s_component.IsInitialised();
}

int LcOmWin32TooltipTool::PreTranslateMessage(LcOpKernelViewer *viewer, QEvent *event)
{
    if (!viewer || !event || event->type() != QEvent::MouseMove)
        return 0;
    LcOmWin32HyperlinkViewerData *data = LcOmWin32HyperlinkViewerData::Get(viewer);
    if (!data)
        return 0;
    // Set on each move because the callback carries the viewer that NeedText has to pick in.
    data->GetSmartTagTip().SetTextCallback([this, viewer](unsigned) { return NeedText(viewer); });
    QPoint client = static_cast<QMouseEvent *>(event)->position().toPoint();
    int w = 0, h = 0;
    viewer->GetWindowSize(&w, &h);
    m_x = client.x();
    // The event counts y from the top of the window and the picks take the flipped value, so the
    // window height is read first.
    m_y = LcOmWindow::FlipY(client.y(), h);
    if (m_fragment) {
        LcOaFragment *now = viewer->PickPixel(m_x, m_y, 1.0, 1, nullptr, 0, 16);
        // A null pick differs too, so moving off the item onto empty space also takes the tip
        // down.
        if (now != m_fragment) {
            m_fragment = nullptr;
            data->GetSmartTagTip().Pop();
        }
    }
    // Also runs when the block above has just cleared the item. While the pointer stays on the
    // same item there is no reset.
    if (!m_fragment)
        data->ResetSmartTagTool();
    data->GetSmartTagTip().RelayMouseMove(client);
    return 0;
}

QString LcOmWin32TooltipTool::NeedText(LcOpKernelViewer *viewer)
{
    m_text = "";
    LcOmWin32HyperlinkViewerData *data = LcOmWin32HyperlinkViewerData::Get(viewer);
    if (!viewer || !data || !GetTooltipsEnabled() || data->GetLinkTip().GetCurrentTool() != 0)
        return QString();
    m_fragment = viewer->PickPixel(m_x, m_y, 1.0, 1, nullptr, 0, 16);
    if (!m_fragment)
        return QString();
    LcUWideStringBuffer buffer;
    // An override replaces the item's own tags; only without one is the path looked up, by the
    // selection behaviour in the options or its default.
    if (!m_win32_kernel->GetSmartTagsOverride(m_fragment, &buffer)) {
        const LcOpGlobalProps *props = m_win32_kernel->GetGlobalProps();
        const LcOaPathLink *path =
            LcOpSelectTool::GetSelPath(m_win32_kernel, m_fragment,
                                       LcOpSelectTool::BehaviourType(props ? props->m_select.m_behaviour
                                                                           : LcOpSelectProps().m_behaviour));
        LcUWideStringBuffer separator;
        separator.SetFromUTF8String("\r\n");
        if (path)
            LcOpSmartTags::GetSmartTagsForPath(m_win32_kernel, path, separator.GetString(), &buffer);
    }
    // Worked out once, as 0 means not yet known: five inches of the viewer's screen, so 96 dots
    // per inch give 480 pixels.
    if (m_max_width == 0) {
        auto *window = dynamic_cast<LcOmWin32KernelViewer *>(viewer);
        QScreen *screen = window && window->GetHWnd() ? window->GetHWnd()->screen() : nullptr;
        m_max_width = screen ? int(5 * screen->logicalDotsPerInchX()) : 2000;
    }
    data->GetSmartTagTip().SetMaxTipWidth(m_max_width);
    QString text = buffer.IsNull()
                       ? QString()
                       : QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer.GetString()));
    if (!text.isEmpty())
        m_text = text.toLocal8Bit().constData();
    return text;
}

void LcOmWin32TooltipTool::OnSize(LcOpKernelViewer *viewer, unsigned, int, int)
{
    if (LcOmWin32HyperlinkViewerData *data = LcOmWin32HyperlinkViewerData::Get(viewer))
        data->ResetSmartTagTool();
}
