// Resizable dialogs: layout by the resizer, minimum size, size grip and the
// remembered placement.

#include "dialog/LcOmResizableDialog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSizeGrip>
#include <algorithm>

#include "registry/LcUSysRegistry.h"

namespace
{

// The user's copy, falling back to older versions' values, writing the
// default when absent.
constexpr int kPlacementMode = 11;

// The fixed size serves only when no screen is known at all.
QSize ScreenSize(const QWidget *w)
{
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1280, 1024);
}

} // namespace

// m_hasName records a null name separately, because m_name alone could not tell it from an empty
// one. Without a name no placement is read or written.
LcOmResizableDialog::LcOmResizableDialog(const char *name, int templateId, QWidget *parent)
    : QDialog(parent), m_name(name ? name : ""), m_hasName(name != nullptr), m_templateId(templateId)
{}

LcOmResizableDialog::~LcOmResizableDialog()
{
    SavePlacement();
}

int LcOmResizableDialog::AddControl(QWidget *control, LcOmDlgItemEnum::RType left,
                                    LcOmDlgItemEnum::RType right, LcOmDlgItemEnum::RType top,
                                    LcOmDlgItemEnum::RType bottom, unsigned flags)
{
    return m_resizer.Add(control, left, right, top, bottom, flags);
}

int LcOmResizableDialog::AddControl(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                                    LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags)
{
    return m_resizer.Add(this, id, left, right, top, bottom, flags);
}

// Call this before the first show: OnInitDialog hands the values to Qt once. A zero counts as not
// set and is replaced there by the initial client size.
void LcOmResizableDialog::SetMinSize(unsigned width, unsigned height)
{
    m_minWidth = width;
    m_minHeight = height;
}

void LcOmResizableDialog::GetPageRect(QRect *out) const
{
    if (!out)
        return;
    LcOmDlgRect page = LcOmDlgRect::FromQRect(m_pageRect);
    LcOmDlgRect initial = LcOmDlgRect::FromQRect(m_initialClient);
    page.right += width() - initial.right;
    page.bottom += height() - initial.bottom;
    *out = page.ToQRect();
}

bool LcOmResizableDialog::IsValidRect(const QRect &rect)
{
    return !rect.isEmpty() && rect.width() <= kMaxValidSize && rect.height() <= kMaxValidSize;
}

// Each axis is shifted first and clipped last. On a screen 1920 wide, left 1800 and right 2200
// become 1520 and 1920, with the width of 400 kept. Left 100 and right 2100 give left -80, raised
// to 0, then right 2000, clipped to 1920.
QRect LcOmResizableDialog::PullOnScreen(const QRect &stored, const QSize &screen)
{
    LcOmDlgRect s = LcOmDlgRect::FromQRect(stored);
    LcOmDlgRect r = s;
    const int sw = screen.width(), sh = screen.height();
    if (r.right > sw)
        r.left += sw - r.right;
    r.left = std::max(r.left, 0);
    // The right edge follows the corrected left edge, so the width is unchanged until the clip
    // below.
    r.right = s.right + (r.left - s.left);
    if (r.bottom > sh)
        r.top += sh - r.bottom;
    r.top = std::max(r.top, 0);
    r.bottom = s.bottom + (r.top - s.top);
    r.right = std::min(r.right, sw);
    r.bottom = std::min(r.bottom, sh);
    return r.ToQRect();
}

// The order matters: the reference size and the default minimum are taken from the client area
// before RestorePlacement may change it. Otherwise a restored size would be taken for the template
// size and the controls would be laid out against the wrong base.
int LcOmResizableDialog::OnInitDialog()
{
    m_initialising = 1;
    // This rectangle is 64000 wide, far above kMaxValidSize, so it fails the check below and is
    // replaced by the client rectangle unless something sets a usable one in between.
    m_pageRect = QRect(QPoint(-32000, -32000), QPoint(31999, 31999));
    m_initialising = 0;
    m_initialClient = rect();
    m_resizer.SetInitialSize(m_initialClient.size());
    if (m_minWidth == 0)
        m_minWidth = unsigned(m_initialClient.width());
    if (m_minHeight == 0)
        m_minHeight = unsigned(m_initialClient.height());
    if (!IsValidRect(m_pageRect))
        m_pageRect = rect();
    setMinimumSize(int(m_minWidth), int(m_minHeight));
    // Lifts any earlier upper limit, such as one from setFixedSize, that would keep the dialog
    // from growing.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    RestorePlacement();
    return 1;
}

void LcOmResizableDialog::setVisible(bool visible)
{
    if (visible && !m_initialised) {
        // Set before the call so that a nested show cannot initialise twice, and so that
        // resizeEvent already enforces the minimum.
        m_initialised = 1;
        OnInitDialog();
        // The controls registered after initialisation meet a restored size.
        m_resizer.Resize(this);
    }
    QDialog::setVisible(visible);
}

QRect LcOmResizableDialog::SizeGripRect() const
{
    int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QRect(width() - w, height() - w, w, w);
}

// Lays the controls out only after initialisation, when the reference size is known.
void LcOmResizableDialog::resizeEvent(QResizeEvent *event)
{
    // The minimum holds even where no window manager applies the size hints:
    // a smaller size is put back before anything is laid out.
    if (m_initialised && (unsigned(width()) < m_minWidth || unsigned(height()) < m_minHeight)) {
        // This resize brings its own event, which does the layout. With a minimum of 300 x 200, a
        // size of 250 x 400 becomes 300 x 400.
        resize(std::max(width(), int(m_minWidth)), std::max(height(), int(m_minHeight)));
        return;
    }
    QDialog::resizeEvent(event);
    m_pageRect = rect();
    // m_sizeGrip still holds the spot where the grip was last painted; repainting it clears the
    // grip from the old corner.
    if (!m_sizeGrip.isEmpty())
        update(m_sizeGrip);
    if (m_initialising || !m_initialised)
        return;
    // An empty or oversized client area leaves both the controls and the recorded placement as
    // they were.
    if (IsValidRect(m_pageRect) && IsValidRect(m_initialClient)) {
        m_resizer.Resize(this);
        m_placement = geometry();
    }
}

void LcOmResizableDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // Recorded on every move because SavePlacement writes this member and not the live geometry.
    // geometry() excludes the window frame, matching the setGeometry call that restores it.
    m_placement = geometry();
}

void LcOmResizableDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    QStyleOptionSizeGrip grip;
    grip.initFrom(this);
    grip.rect = SizeGripRect();
    grip.corner = Qt::BottomRightCorner;
    style()->drawControl(QStyle::CE_SizeGrip, &grip, &painter, this);
    // Remembered for resizeEvent, which needs the old position once the size has changed.
    m_sizeGrip = grip.rect;
}

void LcOmResizableDialog::mousePressEvent(QMouseEvent *event)
{
    m_resizer.OnSetCursor(this, event->position().toPoint());
    // A press that starts a divider drag stops here; the base class sees only the others.
    if (!m_resizer.OnLButtonDown(this, 0, event->position().toPoint()))
        QDialog::mousePressEvent(event);
}

void LcOmResizableDialog::mouseMoveEvent(QMouseEvent *event)
{
    m_resizer.OnMouseMove(this, 0, event->position().toPoint());
    QDialog::mouseMoveEvent(event);
}

void LcOmResizableDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_resizer.OnLButtonUp(this, 0, event->position().toPoint());
    QDialog::mouseReleaseEvent(event);
}

// Each edge falls back on its own to that of present, so a partly stored placement is completed
// from it. Right and bottom are exclusive: a window at left 100 and 400 wide has Right 500.
QRect LcOmResizableDialog::ReadPlacement(const char *name, const QRect &present, const QSize &screen)
{
    std::string section = std::string(name ? name : "") + "\\Dialog";
    LcOmDlgRect p = LcOmDlgRect::FromQRect(present);
    LcOmDlgRect stored;
    stored.top = LcUSysRegistry::GetInt32(section.c_str(), "Top", p.top, kPlacementMode);
    stored.left = LcUSysRegistry::GetInt32(section.c_str(), "Left", p.left, kPlacementMode);
    stored.bottom = LcUSysRegistry::GetInt32(section.c_str(), "Bottom", p.bottom, kPlacementMode);
    stored.right = LcUSysRegistry::GetInt32(section.c_str(), "Right", p.right, kPlacementMode);
    // A damaged placement (empty, or a side too large to be a window) is not
    // a place: the window stays where it is.
    QRect wanted = stored.ToQRect();
    if (!IsValidRect(wanted))
        wanted = present;
    // The fallback is pulled on screen too, so the result can differ from present even when
    // nothing is stored.
    return PullOnScreen(wanted, screen);
}

// Section, value names, exclusive edges and mode must stay the same as in ReadPlacement, or stored
// placements are no longer found or change size.
void LcOmResizableDialog::WritePlacement(const char *name, const QRect &placement)
{
    std::string section = std::string(name ? name : "") + "\\Dialog";
    LcOmDlgRect p = LcOmDlgRect::FromQRect(placement);
    LcUSysRegistry::WriteBatch batch;
    batch.SetInt32(section.c_str(), "Top", p.top);
    batch.SetInt32(section.c_str(), "Left", p.left);
    batch.SetInt32(section.c_str(), "Bottom", p.bottom);
    batch.SetInt32(section.c_str(), "Right", p.right);
    batch.Commit(kPlacementMode);
}

void LcOmResizableDialog::RestorePlacement()
{
    if (!m_hasName)
        return;
    // Without a stored place the dialog keeps the one it has: setting it
    // anyway would pin a dialog not yet shown at the screen's corner
    // instead of letting it open over its owner.
    const QRect wanted = ReadPlacement(m_name.constData(), geometry(), ScreenSize(this));
    if (wanted != geometry())
        setGeometry(wanted);
    // Read back, since Qt may have adjusted the wanted rectangle to the minimum size.
    m_placement = geometry();
    raise();
}

void LcOmResizableDialog::SavePlacement()
{
    // A dialog that was never shown has no real placement; writing would replace the user's stored
    // one with the 100 x 100 default or a position nobody chose.
    if (m_hasName && m_initialised)
        WritePlacement(m_name.constData(), m_placement);
}
