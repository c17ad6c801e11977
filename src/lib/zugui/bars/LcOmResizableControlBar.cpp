// Dock bars with laid-out controls and a saved layout.

#include "bars/LcOmResizableControlBar.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "profile/LcOmAppProfile.h"

namespace
{

// A stored size: refused when it is no size at all, raised to the minimum.
QSize ReadSize(const char *section, const char *cx, const char *cy, const QSize &present,
               const QSize &minimum)
{
    int w = LcOmAppProfile::GetProfileInt(section, cx, present.width());
    int h = LcOmAppProfile::GetProfileInt(section, cy, present.height());
    // One side over the limit refuses the pair, so 12000 x 300 gives back the present size whole.
    // Small or negative values are not refused: a stored width of -5 with a minimum of 100 becomes
    // 100.
    if (w > LcOmResizableControlBar::kMaxValidSize || h > LcOmResizableControlBar::kMaxValidSize)
        return present;
    return QSize(std::max(w, minimum.width()), std::max(h, minimum.height()));
}

} // namespace

LcOmResizableControlBar::LcOmResizableControlBar() = default;
LcOmResizableControlBar::~LcOmResizableControlBar() = default;

int LcOmResizableControlBar::Create(const char *title, QMainWindow *parent, QSize defaultSize, int hasGripper,
                                    int captioned, unsigned id, unsigned long style)
{
    // Both flags are stored before the base creates the bar, so a call of HasGripper or
    // NcPaintGripper during creation already sees them.
    m_bCaptioned = captioned;
    m_bHasGripper = hasGripper;
    return CSizingControlBarCF::Create(title, parent, defaultSize, hasGripper, id, style);
}

void LcOmResizableControlBar::InitLayout(QMainWindow *) {}

// The bar's own flag can only take the gripper away: when it is set, the base class still decides
// whether there is one at present.
int LcOmResizableControlBar::HasGripper() const
{
    return m_bHasGripper ? CSizingControlBarCF::HasGripper() : 0;
}

void LcOmResizableControlBar::NcPaintGripper(QPainter &painter, const QRect &strip)
{
    if (!HasGripper())
        return;
    if (m_bCaptioned) {
        CSizingControlBarCF::NcPaintGripper(painter, strip);
        return;
    }
    // A raised line along the strip.
    QRect line = strip.adjusted(1, 1, -1, -1);
    // On a horizontally docked bar the line stands upright, three pixels wide; otherwise it lies
    // flat, three pixels high. Either way it is shifted into the strip by the difference between
    // strip depth and gripper size.
    if (IsHorzDocked())
        line = QRect(line.left() + (kStripDepth - kGripperSize), line.top(), 3, line.height());
    else
        line = QRect(line.left(), line.top() + (kStripDepth - kGripperSize), line.width(), 3);
    // Light top and left edges with dark bottom and right ones make the line look raised. The dark
    // edges are drawn last and so own the two corners they share with the light ones.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(line.topLeft(), line.topRight());
    painter.drawLine(line.topLeft(), line.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(line.bottomLeft(), line.bottomRight());
    painter.drawLine(line.topRight(), line.bottomRight());
    // This goes straight to CSizingControlBarG, past CSizingControlBarCF, whose gripper drawing is
    // used for captioned bars only.
    CSizingControlBarG::NcPaintGripper(painter, strip);
}

int LcOmResizableControlBar::AddControl(QWidget *control, LcOmDlgItemEnum::RType left,
                                        LcOmDlgItemEnum::RType right, LcOmDlgItemEnum::RType top,
                                        LcOmDlgItemEnum::RType bottom, unsigned flags)
{
    return m_resizer.Add(control, left, right, top, bottom, flags);
}

int LcOmResizableControlBar::AddControl(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                                        LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom,
                                        unsigned flags)
{
    return m_resizer.Add(GetClient(), id, left, right, top, bottom, flags);
}

int LcOmResizableControlBar::AddHDivider(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                                         LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom,
                                         unsigned flags)
{
    return m_resizer.AddHDivider(GetClient(), id, left, right, top, bottom, flags);
}

int LcOmResizableControlBar::AddVDivider(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                                         LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom,
                                         unsigned flags)
{
    return m_resizer.AddVDivider(GetClient(), id, left, right, top, bottom, flags);
}

// The limit is inclusive: a side of 9998 passes and one of 9999 does not. A width or height of
// zero or less counts as empty.
int LcOmResizableControlBar::IsValidRect(const QRect &rect)
{
    return !rect.isEmpty() && rect.width() <= kMaxValidSize && rect.height() <= kMaxValidSize ? 1 : 0;
}

void LcOmResizableControlBar::ResizeControls()
{
    // The bar's own rectangle is tested though the client is what gets laid out. While the bar is
    // collapsed or oversized the controls stay where they were, instead of being squeezed or
    // stretched to a size that will not last.
    if (GetClient() && IsValidRect(geometry()))
        m_resizer.Resize(GetClient());
}

void LcOmResizableControlBar::SetDefaultSize(QSize size)
{
    // Only the kept sizes change here; the minimum sizes stay as they are and the window is not
    // resized.
    m_szHorz = m_szVert = m_szFloat = size;
}

void LcOmResizableControlBar::moveEvent(QMoveEvent *event)
{
    CSizingControlBarCF::moveEvent(event);
    // A floating bar moves as a whole window with its contents, so only a docked one is laid out
    // again.
    if (!isFloating() && GetClient())
        m_resizer.Resize(GetClient());
}

void LcOmResizableControlBar::OnLButtonDown(const QPoint &point)
{
    m_resizer.OnSetCursor(GetClient(), point);
    m_resizer.OnLButtonDown(GetClient(), 0, point);
}

void LcOmResizableControlBar::OnLButtonUp(const QPoint &point)
{
    m_resizer.OnLButtonUp(GetClient(), 0, point);
}

void LcOmResizableControlBar::OnMouseMove(const QPoint &point)
{
    m_resizer.OnMouseMove(GetClient(), 0, point);
}

void LcOmResizableControlBar::OnLButtonDblClk(const QPoint &point)
{
    if (isFloating())
        return;
    if (point.x() < 0 || point.y() < 0)
        CSizingControlBarCF::OnLButtonDblClk(point);
}

// Shifts the bar back first and cuts its size only when shifting is not enough, taking the screen
// to start at 0, 0. On 1280 x 1024, a bar of 400 x 300 at (1100, 900) moves to (880, 724) and
// keeps its size. A bar 1500 wide at x 50 would land at -220, so it is put at 0 and cut to 1280.
void LcOmResizableControlBar::KeepFloatingOnScreen(QPoint *pos, QSize *size, const QSize &screen)
{
    const int sw = screen.width(), sh = screen.height();
    int x = pos->x(), y = pos->y();
    if (x + size->width() > sw)
        x = sw - size->width();
    x = std::max(x, 0);
    if (y + size->height() > sh)
        y = sh - size->height();
    y = std::max(y, 0);
    // The size is worked out from the corrected x and y, so these lines have to follow both
    // shifts.
    size->setWidth(std::min(sw, x + size->width()) - x);
    size->setHeight(std::min(sh, y + size->height()) - y);
    *pos = QPoint(x, y);
}

void LcOmResizableControlBar::SaveState(const char *name, LcOmControlBarInfoList *barInfos)
{
    // Holds one profile save open until the method returns, so the record, the sizes and the
    // dividers go out together. It has to stay a named local, as a temporary would end at once.
    LcOmAppProfileSave save;
    LcOmControlBarInfo::FromBar(this).SaveState(name);
    // Records waiting in the list for this bar are dropped, so that the frame does not later apply
    // an older state to it. Empty entries are left in place.
    if (barInfos)
        barInfos->erase(std::remove_if(barInfos->begin(), barInfos->end(),
                                       [this](const std::unique_ptr<LcOmControlBarInfo> &info) {
                                           return info && info->m_pBar == this;
                                       }),
                        barInfos->end());
    // The sizes go to the section called name itself, while the docking record above went to name
    // with "-Bar0" added.
    LcOmAppProfile::WriteProfileInt(name, "sizeHorzCX", m_szHorz.width());
    LcOmAppProfile::WriteProfileInt(name, "sizeHorzCY", m_szHorz.height());
    LcOmAppProfile::WriteProfileInt(name, "sizeVertCX", m_szVert.width());
    LcOmAppProfile::WriteProfileInt(name, "sizeVertCY", m_szVert.height());
    LcOmAppProfile::WriteProfileInt(name, "sizeFloatCX", m_szFloat.width());
    LcOmAppProfile::WriteProfileInt(name, "sizeFloatCY", m_szFloat.height());
    m_resizer.SaveDividerState(GetClient(), name);
}

int LcOmResizableControlBar::LoadState(const char *name, LcOmControlBarInfoList *barInfos)
{
    // The record starts from the bar's present state, which is what any value missing from the
    // profile falls back on.
    auto info = std::make_unique<LcOmControlBarInfo>(LcOmControlBarInfo::FromBar(this));
    int loaded = info->LoadState(name);
    // The sizes are read whether or not a docking record was found, as they lie in a section of
    // their own. The floating size must be in place before it is fitted to the screen below.
    m_szHorz = ReadSize(name, "sizeHorzCX", "sizeHorzCY", m_szHorz, m_szMinHorz);
    m_szVert = ReadSize(name, "sizeVertCX", "sizeVertCY", m_szVert, m_szMinVert);
    m_szFloat = ReadSize(name, "sizeFloatCX", "sizeFloatCY", m_szFloat, m_szMinFloat);
    if (info->m_bFloating) {
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        QSize screenSize = screen ? screen->geometry().size() : QSize(1280, 1024);
        KeepFloatingOnScreen(&info->m_pointPos, &m_szFloat, screenSize);
    }
    m_resizer.LoadDividerState(GetClient(), name);
    // The record is handed over even when nothing was stored; it then describes the bar as it
    // stands. Nothing is docked or moved here, since the frame applies the list, so the position
    // had to be corrected before this point.
    if (barInfos)
        barInfos->push_back(std::move(info));
    return loaded;
}
