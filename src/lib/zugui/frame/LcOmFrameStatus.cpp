// The main frame's status bar: its panes, which of them the settings ask for,
// and what the frame shows in them.
#include "frame/LcOmFrame.h"

#include "frame/LcOmFrameStatusBar.h"
#include "doc/LcOmDoc.h"
#include "memory/LcUMemory.h"
#include "paging/LcUPage.h"
#include "registry/LcUSysRegistry.h"
#include "text/LcOmDesktopResourceModule.h"

namespace
{

// Registry reads of the status panes: the user section first, the default
// written back when missing.
constexpr LcUSysRegistry::Mode kPaneMode = LcUSysRegistry::eUser | LcUSysRegistry::eWriteDefault;

} // namespace

// The order in which ids are added here fixes each pane's index in the bar, and PaneToId computes
// the same order by hand. A pane added, dropped or moved here needs the same change there, or text
// lands in the wrong pane.
int LcOmFrame::CreateStatusBar()
{
    // The timing panes default to off, while the three settings below default to the value their
    // member already holds.
    m_timing_panes = LcUSysRegistry::GetBoolean(kSessionSection, "Timing Status Panes", 0, kPaneMode);
    m_alloc_pane = LcUSysRegistry::GetBoolean(kMemorySection, "Alloc Status Pane", m_alloc_pane, kPaneMode);
    m_usage_pane = LcUSysRegistry::GetBoolean(kMemorySection, "Usage Status Pane", m_usage_pane, kPaneMode);
    m_unit_size = LcUSysRegistry::GetInt32(kMemorySection, "Status Pane Unit Size", m_unit_size, kPaneMode);
    if (m_unit_size == 0)
        m_unit_size = 1;
    std::vector<unsigned> ids = {kPaneIds[0], kPaneIds[1], kPaneIds[2], kPaneIds[3]};
    if (m_timing_panes)
        ids.insert(ids.end(), {kPaneIds[4], kPaneIds[5], kPaneIds[6]});
    if (m_alloc_pane)
        ids.push_back(kPaneIds[ePANE_ALLOC]);
    if (m_usage_pane)
        ids.push_back(kPaneIds[ePANE_USAGE]);
    auto *bar = new LcOmFrameStatusBar(m_module, this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    LcOmDesktopResourceModule::SetControlId(bar, int(kBars[eBAR_STATUS].controlId));
    // The bar is stored in the frame's members only after this succeeds, so the delete on failure
    // leaves no member pointing at it.
    if (!bar->SetIndicators(ids)) {
        delete bar;
        return 0;
    }
    // The main window takes ownership of the bar here; m_status_bar and m_bars are plain
    // references to it.
    setStatusBar(bar);
    m_status_bar = bar;
    m_bars[eBAR_STATUS] = bar;
    // The query runs when pane 2 is drawn, not now, so it follows later changes of document. It
    // captures the frame, which has to be alive whenever the bar paints.
    bar->SetModelLoadedQuery([this] { return m_document && m_document->GetPartition() != nullptr; });
    // SetStatusPaneInfo does nothing while m_status_bar is null, so this has to follow the
    // assignment above.
    for (Pane pane : {ePANE_RENDER, ePANE_DOWNLOAD, ePANE_DOWNLOAD2})
        SetStatusPaneInfo(pane);
    return 1;
}

// Turns a pane into its current index in the bar, or -1 when the settings leave it out. The
// callers here drop a request for -1, so they need not check the settings first.
int LcOmFrame::PaneToId(Pane pane) const
{
    switch (pane) {
    case ePANE_MESSAGE:
    case ePANE_RENDER:
    case ePANE_DOWNLOAD:
    case ePANE_DOWNLOAD2:
        return int(pane);
    case ePANE_FPS:
    case ePANE_TIME:
    case ePANE_RATE:
        return m_timing_panes ? int(pane) : -1;
    // Four fixed panes come first, then three timing panes if enabled: alloc sits at 4 without
    // timing and at 7 with it.
    case ePANE_ALLOC:
        return m_alloc_pane ? (m_timing_panes ? 7 : 4) : -1;
    case ePANE_USAGE:
        if (!m_usage_pane)
            return -1;
        // Usage follows alloc, and moves down one when alloc is off. With timing on and alloc off
        // it is 8 - 1 = 7.
        return (m_timing_panes ? 8 : 5) - (m_alloc_pane ? 0 : 1);
    default:
        return -1;
    }
}

void LcOmFrame::SetStatusPaneInfo(Pane pane)
{
    const int index = PaneToId(pane);
    if (index >= 0 && m_status_bar)
        m_status_bar->SetOwnerDrawn(index, LcOmFrameStatusBar::kOwnerDrawnWidth);
}

void LcOmFrame::SetStatusPaneText(int pane, const QString &text)
{
    const int index = PaneToId(Pane(pane));
    if (index >= 0 && m_status_bar)
        m_status_bar->SetPaneText(index, text);
}

QString LcOmFrame::GetStatusPaneText(int pane) const
{
    const int index = PaneToId(Pane(pane));
    return index >= 0 && m_status_bar ? m_status_bar->GetPaneText(index) : QString();
}

void LcOmFrame::SetRenderProgress(int state, double fraction, int immediate)
{
    if (m_status_bar)
        m_status_bar->SetRenderProgress(state, fraction, immediate);
}

// Three significant digits: 59.94 shows as "59.9 fps".
void LcOmFrame::DrawPaneFps(double fps)
{
    if (m_timing_panes)
        SetStatusPaneText(ePANE_FPS, QString::asprintf("%.3g fps", fps));
}

void LcOmFrame::DrawPaneTime(double seconds)
{
    // From one second up a fourth digit is kept: 12.3456 gives "12.35 s", 0.012345 gives "0.0123
    // s".
    if (m_timing_panes)
        SetStatusPaneText(ePANE_TIME, seconds >= 1 ? QString::asprintf("%.4g s", seconds)
                                                   : QString::asprintf("%.3g s", seconds));
}

void LcOmFrame::DrawPaneRate(double rate)
{
    if (m_timing_panes)
        SetStatusPaneText(ePANE_RATE, QString::asprintf("%d t/s", int(rate)));
}

// An empty function is allowed: DrawPaneMem then reads the process's own counter instead.
void LcOmFrame::SetMemorySources(std::function<std::uint64_t()> allocated,
                                 std::function<std::uint64_t()> usage)
{
    m_allocated = std::move(allocated);
    m_usage = std::move(usage);
}

// Refreshes the memory panes at most once per kMemoryInterval unless forced. A forced call also
// restarts the interval.
void LcOmFrame::DrawPaneMem(int force)
{
    const std::uint32_t now = m_clock ? m_clock() : 0;
    // If the clock reads less than the last stamp, as after a wrap, the first test fails and the
    // update runs at once.
    if (!force && now >= m_last_mem_update && now - m_last_mem_update < kMemoryInterval)
        return;
    m_last_mem_update = now;
    const char *unit = m_unit_size == 1         ? ""
                       : m_unit_size == 1024    ? "KB"
                       : m_unit_size == 1048576 ? "MB"
                                                : "??";
    const std::uint64_t divisor = std::uint64_t(m_unit_size > 0 ? m_unit_size : 1);
    if (m_alloc_pane) {
        const std::uint64_t bytes = m_allocated ? m_allocated() : LcUMemory::GetMemoryAllocated64();
        // Whole units, rounded down: 5000000 bytes at 1048576 per unit show as "4 MB".
        const auto shown = std::uint32_t(bytes / divisor);
        // SetPaneText repaints even for equal text, so the number last shown is compared first.
        if (shown != m_last_alloc) {
            SetStatusPaneText(ePANE_ALLOC, QString::asprintf("%u %s", shown, unit));
            m_last_alloc = shown;
        }
    }
    if (m_usage_pane) {
        const std::uint64_t bytes = m_usage ? m_usage() : LcUPage::GetProcessPrivateMemoryUsage64();
        const auto shown = std::uint32_t(bytes / divisor);
        if (shown != m_last_usage) {
            SetStatusPaneText(ePANE_USAGE, QString::asprintf("%u %s", shown, unit));
            m_last_usage = shown;
        }
    }
}

// Asks the command handlers for the timing panes' text through the router. A pane whose command
// nobody handles keeps its text.
void LcOmFrame::OnIdleUpdate()
{
    if (!m_timing_panes || !m_status_bar)
        return;
    for (Pane pane : {ePANE_FPS, ePANE_TIME, ePANE_RATE}) {
        LcOmCmdUI ui(kPaneIds[pane]);
        if (!m_router.RouteUpdate(&ui))
            continue;
        // A handler that disables the pane blanks it, even if it also set a text.
        if (ui.m_enable_set && !ui.m_enabled)
            SetStatusPaneText(pane, QString());
        else if (ui.m_text_set && ui.m_text != GetStatusPaneText(pane))
            SetStatusPaneText(pane, ui.m_text);
    }
}

// Index 0 is the message pane, present under every setting.
void LcOmFrame::DisplayStatus(const QString &text)
{
    if (m_status_bar)
        m_status_bar->SetPaneText(0, text);
}
