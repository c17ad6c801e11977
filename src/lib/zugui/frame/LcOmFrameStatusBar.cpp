// The main frame's status bar and its owner-drawn progress panes.
#include "frame/LcOmFrameStatusBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPaintEvent>

#include "fileurl/LcUFileURLStatusData.h"
#include "text/LcOmDesktopResourceModule.h"

// One pane: its text drawn plainly, or the bar's own drawing.
class LcOmFrameStatusBar::Pane : public QWidget
{
public:
    Pane(LcOmFrameStatusBar *bar, int index, unsigned id) : QWidget(bar), m_bar(bar), m_index(index), m_id(id)
    {
        setObjectName(QStringLiteral("pane%1").arg(index));
    }

    // A width of 0 means the pane sizes to its text. The 8 extra pixels cover the 3 pixel margin
    // paintEvent leaves on each side, plus 2 to spare.
    QSize sizeHint() const override
    {
        const int height = fontMetrics().height() + 4;
        if (m_width > 0)
            return QSize(m_width, height);
        return QSize(fontMetrics().horizontalAdvance(m_text) + 8, height);
    }

    // The bar is also the pane's Qt parent and deletes it, so this pointer stays valid for the
    // pane's life.
    LcOmFrameStatusBar *m_bar;
    int m_index;
    unsigned m_id;
    QString m_text;
    int m_width = 0;
    bool m_owner_drawn = false;
    int m_invalidations = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // An owner-drawn pane still stores text set on it, but does not show it.
        if (m_owner_drawn) {
            m_bar->DrawItem(painter, m_index, rect());
            return;
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }
};

// The module is kept as a plain pointer and first used when a progress pane is drawn, so it must
// still exist then.
LcOmFrameStatusBar::LcOmFrameStatusBar(const LcOmDesktopResourceModule *module, QWidget *parent)
    : QStatusBar(parent), m_module(module)
{
    setSizeGripEnabled(true);
}

LcOmFrameStatusBar::~LcOmFrameStatusBar() = default;

// Rebuilds the row from nothing: text, widths, owner-drawn flags and invalidation counts go with
// the old panes, so SetOwnerDrawn has to be called again. The values in m_progress stay. An empty
// list still removes the old panes before 0 is returned.
int LcOmFrameStatusBar::SetIndicators(const std::vector<unsigned> &ids)
{
    for (Pane *pane : m_panes) {
        // removeWidget only takes the pane out of the bar; the delete after it frees it.
        removeWidget(pane);
        delete pane;
    }
    m_panes.clear();
    for (size_t i = 0; i < ids.size(); ++i) {
        auto *pane = new Pane(this, int(i), ids[i]);
        m_panes.push_back(pane);
        // The message pane takes what the others leave.
        addWidget(pane, i == 0 ? 1 : 0);
        // A child created after its parent is visible stays hidden until shown.
        pane->show();
    }
    return ids.empty() ? 0 : 1;
}

unsigned LcOmFrameStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[size_t(index)]->m_id : 0;
}

int LcOmFrameStatusBar::CommandToIndex(unsigned id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[size_t(i)]->m_id == id)
            return i;
    return -1;
}

// The pane stays owner-drawn until SetIndicators replaces it. An index outside the row is ignored,
// as in the other methods that take one.
void LcOmFrameStatusBar::SetOwnerDrawn(int index, int width)
{
    if (index < 0 || index >= GetCount())
        return;
    Pane *pane = m_panes[size_t(index)];
    pane->m_owner_drawn = true;
    pane->m_width = width;
    pane->setFixedWidth(width);
    pane->updateGeometry();
}

bool LcOmFrameStatusBar::IsOwnerDrawn(int index) const
{
    return index >= 0 && index < GetCount() && m_panes[size_t(index)]->m_owner_drawn;
}

void LcOmFrameStatusBar::SetPaneText(int index, const QString &text)
{
    if (index < 0 || index >= GetCount())
        return;
    Pane *pane = m_panes[size_t(index)];
    pane->m_text = text;
    // The size hint depends on the text, so the layout has to ask for it again.
    pane->updateGeometry();
    Invalidate(index, 0);
}

QString LcOmFrameStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[size_t(index)]->m_text : QString();
}

QRect LcOmFrameStatusBar::GetItemRect(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[size_t(index)]->geometry() : QRect();
}

// Counts each request, though Qt may merge several update() calls into one paint. With immediate,
// repaint() draws before this returns.
void LcOmFrameStatusBar::Invalidate(int index, int immediate)
{
    if (index < 0 || index >= GetCount())
        return;
    Pane *pane = m_panes[size_t(index)];
    ++pane->m_invalidations;
    if (immediate)
        pane->repaint();
    else
        pane->update();
}

int LcOmFrameStatusBar::GetInvalidations(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[size_t(index)]->m_invalidations : 0;
}

namespace
{

// Truncates, then clamps to 0 to kLevels: 0.5 gives 15, 0.99 gives 29 and 1.2 gives 30. Only a
// fraction of 1 or more reads as full.
int Level(double fraction)
{
    const int level = int(fraction * LcOmFrameStatusBar::kLevels);
    return level < 0 ? 0 : level > LcOmFrameStatusBar::kLevels ? LcOmFrameStatusBar::kLevels : level;
}

// The file URL layer's channel states: 2 running, 3 remote.
int ChannelState(int raw)
{
    return raw == 2 ? 1 : raw == 3 ? 2 : 0;
}

} // namespace

void LcOmFrameStatusBar::SetRenderProgress(int state, double fraction, int immediate)
{
    const int level = Level(fraction);
    Progress &p = m_progress[kRenderPane - 1];
    // Going from 0.50 to 0.52 stays at level 15 (15.6 truncated), so nothing is redrawn.
    if (p.state == state && p.level == level)
        return;
    p.state = state;
    p.level = level;
    Invalidate(kRenderPane, immediate);
}

// Pane 2 pairs the local state with the read fraction, pane 3 the remote state with the download
// fraction. The two are compared together, so a change in either repaints both.
void LcOmFrameStatusBar::SetDownloadProgress(const LcUFileURLStatusData &status, int immediate)
{
    const Progress one{ChannelState(status.m_local_state), Level(status.m_read_fraction)};
    const Progress two{ChannelState(status.m_remote_state), Level(status.m_download_fraction)};
    Progress &a = m_progress[kFirstDownloadPane - 1];
    Progress &b = m_progress[kSecondDownloadPane - 1];
    if (a.state == one.state && a.level == one.level && b.state == two.state && b.level == two.level)
        return;
    a = one;
    b = two;
    Invalidate(kFirstDownloadPane, immediate);
    Invalidate(kSecondDownloadPane, immediate);
}

// For a progress pane the reference is to the live entry, which later progress calls change; any
// other number yields a constant idle entry.
const LcOmFrameStatusBar::Progress &LcOmFrameStatusBar::GetProgress(int pane) const
{
    static const Progress none;
    return pane >= kRenderPane && pane <= kSecondDownloadPane ? m_progress[pane - 1] : none;
}

// The two columns taken off are the outline's left and right edges. Level 15 in a 32 pixel pane
// gives 0.5 * 30 = 15 pixels.
int LcOmFrameStatusBar::FillLength(int level, int paneWidth)
{
    return int(double(level) / kLevels * (paneWidth - 2));
}

void LcOmFrameStatusBar::LoadIcons()
{
    // Set before loading, so a missing module or a failed load is not tried again at each paint.
    m_icons_loaded = true;
    if (m_module)
        m_module->LoadBitmapStrip(kIconBitmap, kIconWidth, &m_icons);
}

void LcOmFrameStatusBar::DrawItem(QPainter &painter, int index, const QRect &rect)
{
    if (index < kRenderPane || index > kSecondDownloadPane)
        return;
    if (!m_icons_loaded)
        LoadIcons();
    const Progress &p = m_progress[index - 1];
    const int stateImage = p.state == 1 ? 1 : p.state == 2 ? 2 : 0;
    // The strip holds three images per pane: 0 to 2 for the first download pane, 3 to 5 for
    // render, 6 to 8 for the second. Render in state 2 uses image 5.
    const int offset = index == kRenderPane ? 3 : index == kFirstDownloadPane ? 0 : 6;
    const size_t image = size_t(stateImage + offset);
    // With too few images the icon is left out and the bar is still drawn.
    if (image < m_icons.size())
        painter.drawImage(rect.topLeft(), m_icons[image]);
    // Only this local copy is raised to full; GetProgress keeps reporting 0.
    int level = p.level;
    if (index == kFirstDownloadPane && level == 0 && m_model_loaded && m_model_loaded())
        level = kLevels;
    // The outline covers the pane's last kBarHeight rows; the fill the rows
    // below its top edge, from the second column on.
    const int left = rect.left();
    // Right and bottom are the last column and row inside the pane. A 32 by 20 pane at the origin
    // has right 31 and bottom 19, so the outline spans rows 16 to 19.
    const int right = rect.left() + rect.width() - 1;
    const int bottom = rect.top() + rect.height() - 1;
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // A cosmetic pen outlines a rectangle one pixel wider and higher than
    // its size.
    painter.drawRect(QRect(left, bottom - kBarHeight + 1, right - left, kBarHeight - 1));
    // At full level in that pane the fill covers columns 1 to 30 and rows 17 to 19, over the
    // bottom outline but inside both side edges.
    const int fill = FillLength(level, rect.width());
    if (fill != 0) {
        const QColor blue(0, 0, 255);
        // With a pen the rectangle would grow by a pixel and cover the right edge.
        painter.setPen(Qt::NoPen);
        painter.setBrush(blue);
        painter.drawRect(QRect(QPoint(left + 1, bottom - kBarHeight + 2), QPoint(left + fill, bottom)));
    }
    painter.restore();
}
