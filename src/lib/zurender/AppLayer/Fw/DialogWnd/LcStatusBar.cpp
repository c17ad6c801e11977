/*
 * Keeps a row of text panes filling a status bar, pane 0 taking Qt's own status messages and the
 * others the handler's texts. A configuration bit is turned into a pane index by walking the pane
 * order, and each pane's width is held beside it in a parallel vector. Every change of width or
 * size ends in PlacePanes, which in turn places the progress bar, since that bar sits just after
 * the text of pane 0.
 */
#include "DialogWnd/LcStatusBar.h"

#include "Api/LcHandler.h"
#include "CWidgets/LcBaseMgr.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>

namespace
{
// Configuration bits in pane order; 0x8 stands for two panes.
constexpr unsigned kPaneOrder[] = {0x2, 0x4, 0x8, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400};
} // namespace

LcStatusBar::LcStatusBar(int progressWidth, unsigned configuration, QWidget *parent)
    : QStatusBar(parent), m_progressWidth(progressWidth), m_configuration(configuration),
      m_indicators(LcBaseMgr::PaneIndicators(configuration))
{
    for (std::size_t i = 0; i < m_indicators.size(); ++i) {
        auto *pane = new QLabel(this);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panes.push_back(pane);
    }
    m_widths.assign(m_panes.size(), 0);
    setSizeGripEnabled(false);
    setFixedHeight(QFontMetrics(font()).height() + 6);
    // Since paintEvent is empty, QStatusBar never draws its message itself. This connection shows
    // it in pane 0, and blanks that pane when the message is cleared, because the signal then
    // carries an empty text.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString &text) { SetPaneText(0, text); });
}

// Applies the function at once for the present width, so the panes need not wait for a resize. An
// empty function leaves the last widths standing.
void LcStatusBar::SetPaneWidthsFor(std::function<std::vector<int>(int)> widths)
{
    m_widthsFor = std::move(widths);
    if (m_widthsFor)
        SetPaneWidths(m_widthsFor(width()));
}

void LcStatusBar::ShowHandlerTexts(LcHandler *handler)
{
    if (!handler)
        return;
    for (unsigned bit = 0x2; bit <= 0x400; bit <<= 1)
        if (m_configuration & bit)
            SetPaneText(GetPaneIndex(bit), QString::fromUtf8(handler->OnUpdateStatusBarPaneText(bit)));
}

void LcStatusBar::paintEvent(QPaintEvent *) {}

// Counts configured entries up to the first match, starting at 1 because pane 0 is the message
// pane. With configuration 0x1A, bit 0x8 gives 2, the first of its two panes, and bit 0x10 gives
// 4.
int LcStatusBar::GetPaneIndex(unsigned bit) const
{
    int count = 0;
    for (unsigned configured : kPaneOrder) {
        if (!(m_configuration & configured))
            continue;
        ++count;
        if (bit & configured)
            return count;
    }
    return 0;
}

unsigned LcStatusBar::PaneIndicator(int index) const
{
    return index >= 0 && index < PaneCount() ? m_indicators[index] : 0;
}

void LcStatusBar::SetPaneWidths(const std::vector<int> &widths)
{
    for (std::size_t i = 0; i < m_widths.size(); ++i)
        m_widths[i] = i < widths.size() && widths[i] > 0 ? widths[i] : 0;
    PlacePanes();
}

QRect LcStatusBar::PaneRect(int index) const
{
    return index >= 0 && index < PaneCount() ? m_panes[index]->geometry() : QRect();
}

void LcStatusBar::SetPaneText(int index, const QString &text)
{
    if (index >= 0 && index < PaneCount()) {
        m_panes[index]->setText(text);
        // The progress bar starts where the text of pane 0 ends, so a new text has to move it.
        PlaceProgress();
    }
}

QString LcStatusBar::PaneText(int index) const
{
    return index >= 0 && index < PaneCount() ? m_panes[index]->text() : QString();
}

unsigned LcStatusBar::ShowProgress(int show)
{
    if (!(m_configuration & kProgressAllowed))
        return 0;
    if (!show) {
        delete m_progress;
        m_progress = nullptr;
        return 0;
    }
    if (!m_progress) {
        m_progress = new QProgressBar(m_panes[0]);
        m_progress->setTextVisible(false);
        PlaceProgress();
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        m_progress->show();
    }
    return 0;
}

void LcStatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    if (m_widthsFor) {
        const std::vector<int> widths = m_widthsFor(width());
        for (std::size_t i = 0; i < m_widths.size(); ++i)
            m_widths[i] = i < widths.size() && widths[i] > 0 ? widths[i] : 0;
    }
    PlacePanes();
}

// Sets the panes edge to edge from the left: widths 200, 50 and 30 start at 0, 200 and 250. A pane
// of width 0 takes no room but keeps its index.
void LcStatusBar::PlacePanes()
{
    int x = 0;
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        m_panes[i]->setGeometry(x, 0, m_widths[i], height());
        x += m_widths[i];
    }
    PlaceProgress();
}

// Behind the message pane's text, as high as the pane.
void LcStatusBar::PlaceProgress()
{
    if (!m_progress)
        return;
    const int textWidth = QFontMetrics(m_panes[0]->font()).horizontalAdvance(m_panes[0]->text());
    // The coordinates are relative to pane 0, the bar's parent: a text 60 pixels wide puts the bar
    // at x 70.
    m_progress->setGeometry(textWidth + kProgressGap, 0, m_progressWidth, m_panes[0]->height());
}
