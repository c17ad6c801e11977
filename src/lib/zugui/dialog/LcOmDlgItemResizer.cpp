// Child control layout by edge rules, and the two draggable dividers.

#include "dialog/LcOmDlgItemResizer.h"
#include "text/LcOmUtils.h"

#include <QCursor>
#include <QWidget>
#include <algorithm>
#include <string>

#include "profile/LcOmAppProfile.h"

using namespace LcOmDlgItemEnum;

namespace
{

// One coordinate is stored for each divider; its thickness comes from the widget when the state is
// loaded.
const char kHDividerTop[] = "hdivider_top";
const char kVDividerLeft[] = "vdivider_left";

// The control's present rectangle in its parent's client coordinates.
LcOmDlgRect Place(const QWidget *control)
{
    return LcOmDlgRect::FromQRect(control->geometry());
}

// The origin is always 0, so right and bottom are also the width and height, which CalcRect relies
// on.
LcOmDlgRect Client(const QWidget *parent)
{
    return {0, 0, parent->width(), parent->height()};
}

void Move(QWidget *control, const LcOmDlgRect &r)
{
    control->setGeometry(r.ToQRect());
}

bool Inside(const LcOmDlgRect &r, const LcOmDlgRect &client)
{
    return r.left >= client.left && r.top >= client.top && r.right <= client.right &&
           r.bottom <= client.bottom;
}

// Right and bottom are exclusive, so a point on the border of two touching controls belongs to
// just one of them.
bool Contains(const LcOmDlgRect &r, const QPoint &p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

// A vertical divider travels sideways and therefore takes the horizontal split cursor.
Qt::CursorShape DividerCursor(int vertical)
{
    return vertical ? Qt::SplitHCursor : Qt::SplitVCursor;
}

} // namespace

LcOmDlgItemResizer::~LcOmDlgItemResizer()
{
    // The resizer owns the info records only; the widgets they point to are not deleted here.
    for (LcOmDlgItemInfo *item : m_items)
        delete item;
    delete m_hDivider.m_control;
    delete m_vDivider.m_control;
}

void LcOmDlgItemResizer::SetControlId(QWidget *control, int id)
{
    LcOmUtils::SetDlgCtrlID(control, id);
}

QWidget *LcOmDlgItemResizer::FindControl(QWidget *parent, int id)
{
    if (!parent)
        return nullptr;
    // Only the parent's own controls: the resizer places children of one window.
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QVariant stored = child->property(LcOmUtils::kControlIdProperty);
        // The validity test matters for id 0: a child without the property would also convert to 0
        // and match.
        if (stored.isValid() && stored.toInt() == id)
            return child;
    }
    return nullptr;
}

// Records the control's present geometry as its template, the base of later layouts. The control
// must therefore stand at its design position when it is added. Returns null for a missing control
// or one without a parent, which the callers turn into 0.
LcOmDlgItemInfo *LcOmDlgItemResizer::AddImpl(QWidget *control, RType left, RType right, RType top,
                                             RType bottom, unsigned flags)
{
    if (!control || !control->parentWidget())
        return nullptr;
    LcOmDlgItemInfo *info = new LcOmDlgItemInfo;
    info->m_left = left;
    info->m_right = right;
    info->m_top = top;
    info->m_bottom = bottom;
    info->m_flags = flags;
    info->m_wnd = control;
    info->m_template = Place(control);
    // The first control added fixes the design size for all of them, so the parent must already
    // have that size and keep it until the last control is added.
    if (m_initial.width() == 0 || m_initial.height() == 0)
        m_initial = control->parentWidget()->size();
    return info;
}

int LcOmDlgItemResizer::Add(QWidget *control, RType left, RType right, RType top, RType bottom,
                            unsigned flags)
{
    LcOmDlgItemInfo *info = AddImpl(control, left, right, top, bottom, flags);
    if (!info)
        return 0;
    m_items.push_back(info);
    return 1;
}

int LcOmDlgItemResizer::Add(QWidget *parent, int controlId, RType left, RType right, RType top, RType bottom,
                            unsigned flags)
{
    return Add(FindControl(parent, controlId), left, right, top, bottom, flags);
}

// Replaces an earlier divider of the same direction: its record is freed and its hover, drag and
// move state reset. The reference starts as the template at the design size and changes when a
// moved position is accepted in Resize.
void LcOmDlgItemResizer::SetDivider(LcOmDlgDivider *divider, LcOmDlgItemInfo *info)
{
    delete divider->m_control;
    *divider = LcOmDlgDivider();
    divider->m_control = info;
    divider->m_current = info->m_template;
    divider->m_reference = info->m_template;
    divider->m_referenceSize = m_initial;
}

int LcOmDlgItemResizer::AddHDivider(QWidget *control, RType left, RType right, RType top, RType bottom,
                                    unsigned flags)
{
    LcOmDlgItemInfo *info = AddImpl(control, left, right, top, bottom, flags);
    if (!info)
        return 0;
    // A divider is kept out of m_items, because Resize has to settle its position before the items
    // that follow it.
    SetDivider(&m_hDivider, info);
    return 1;
}

int LcOmDlgItemResizer::AddHDivider(QWidget *parent, int controlId, RType left, RType right, RType top,
                                    RType bottom, unsigned flags)
{
    return AddHDivider(FindControl(parent, controlId), left, right, top, bottom, flags);
}

int LcOmDlgItemResizer::AddVDivider(QWidget *control, RType left, RType right, RType top, RType bottom,
                                    unsigned flags)
{
    LcOmDlgItemInfo *info = AddImpl(control, left, right, top, bottom, flags);
    if (!info)
        return 0;
    SetDivider(&m_vDivider, info);
    return 1;
}

int LcOmDlgItemResizer::AddVDivider(QWidget *parent, int controlId, RType left, RType right, RType top,
                                    RType bottom, unsigned flags)
{
    return AddVDivider(FindControl(parent, controlId), left, right, top, bottom, flags);
}

// Works out one control's rectangle without touching any widget. Each edge is derived on its own
// from the reference rectangle, which was valid at referenceSize, and edges without a rule are
// then completed from the opposite edge.
LcOmDlgRect LcOmDlgItemResizer::CalcRect(const LcOmDlgItemInfo &control, const LcOmDlgRect &current,
                                         const LcOmDlgRect &client, const QSize &referenceSize,
                                         const LcOmDlgRect &reference, const LcOmDlgRect &hOrig,
                                         const LcOmDlgRect &hCur, const LcOmDlgRect &vOrig,
                                         const LcOmDlgRect &vCur)
{
    // Starting from the present place keeps a control where it is along an axis on which neither
    // edge has a rule.
    LcOmDlgRect result = current;
    const int cw = current.Width(), ch = current.Height();
    const int W = client.right, H = client.bottom;
    const int w0 = referenceSize.width(), h0 = referenceSize.height();
    const int dW = W - w0, dH = H - h0;
    // Halves are whole pixels: growth from 400 to 501 gives 101 / 2 = 50.
    const int hW = dW / 2, hH = dH / 2;

    switch (control.m_left) {
    case eRT_ANCHOR:
        result.left = reference.left;
        break;
    case eRT_HALF:
        result.left = reference.left + hW;
        break;
    case eRT_SCALE:
        // A left edge at 100 in a width of 400 moves to 600 * 100 / 400 = 150 in a width of 600. A
        // zero reference width gives 0 instead of a division by zero.
        result.left = w0 ? W * reference.left / w0 : 0;
        break;
    case eRT_DIVIDER:
        // A left edge follows the divider's right side and a right edge its left side, so the gaps
        // are kept. If the divider goes from 200..204 to 260..264, a left edge at 208 becomes 268
        // and a right edge at 196 becomes 256.
        result.left = reference.left + vCur.right - vOrig.right;
        break;
    default:
        break;
    }
    switch (control.m_right) {
    case eRT_ANCHOR:
        // Keeps the distance to the right border: 390 in a width of 400 becomes 490 in 500. The
        // limit W takes effect for a control whose reference reaches past the border.
        result.right = std::min(reference.right + dW, W);
        break;
    case eRT_HALF:
        result.right = reference.right + hW;
        break;
    case eRT_SCALE:
        result.right = w0 ? W * reference.right / w0 : 0;
        break;
    case eRT_DIVIDER:
        result.right = reference.right + vCur.left - vOrig.left;
        break;
    default:
        break;
    }
    switch (control.m_bottom) {
    case eRT_ANCHOR:
        result.bottom = std::min(reference.bottom + dH, H);
        break;
    case eRT_HALF:
        result.bottom = reference.bottom + hH;
        break;
    case eRT_SCALE:
        result.bottom = h0 ? H * reference.bottom / h0 : 0;
        break;
    case eRT_DIVIDER:
        // A control above the horizontal divider ends at the divider's top side, and one below it
        // starts from the bottom side.
        result.bottom = reference.bottom + hCur.top - hOrig.top;
        break;
    default:
        break;
    }
    switch (control.m_top) {
    case eRT_ANCHOR:
        result.top = reference.top;
        break;
    case eRT_HALF:
        result.top = reference.top + hH;
        break;
    case eRT_SCALE:
        result.top = h0 ? H * reference.top / h0 : 0;
        break;
    case eRT_DIVIDER:
        result.top = reference.top + hCur.bottom - hOrig.bottom;
        break;
    default:
        break;
    }
    // Runs after all the edges are set. A control 80 wide with only its right edge anchored, now
    // at 490, gets its left edge at 410. The size is the present one, not the reference's.
    if (control.m_left == eRT_NONE && control.m_right != eRT_NONE)
        result.left = result.right - cw;
    if (control.m_right == eRT_NONE && control.m_left != eRT_NONE)
        result.right = result.left + cw;
    if (control.m_top == eRT_NONE && control.m_bottom != eRT_NONE)
        result.top = result.bottom - ch;
    if (control.m_bottom == eRT_NONE && control.m_top != eRT_NONE)
        result.bottom = result.top + ch;
    return result;
}

LcOmDlgRect LcOmDlgItemResizer::CalcResize(QWidget *parent, const LcOmDlgItemInfo &control,
                                           const LcOmDlgRect &client, const QSize &referenceSize,
                                           const LcOmDlgRect &reference) const
{
    LcOmDlgRect current = Place(control.m_wnd);
    // Marks the old place for repainting, since the control may be about to leave it.
    parent->update(current.ToQRect());
    // Stands in for both the original and the current rectangle of an absent divider, so
    // eRT_DIVIDER then shifts an edge by 0.
    LcOmDlgRect none;
    const LcOmDlgItemInfo *h = m_hDivider.m_control, *v = m_vDivider.m_control;
    return CalcRect(control, current, client, referenceSize, reference, h ? h->m_template : none,
                    h ? m_hDivider.m_current : none, v ? v->m_template : none,
                    v ? m_vDivider.m_current : none);
}

// Settles the dividers, computes the items from them, and then moves the widgets. It does nothing
// until a control has been added, as there is no design size before that.
void LcOmDlgItemResizer::Resize(QWidget *parent)
{
    if (!parent || m_initial.width() == 0 || m_initial.height() == 0)
        return;
    // A minimised window's size says nothing about the layout; a pending divider move stays
    // pending.
    if (parent->isMinimized() || parent->window()->isMinimized())
        return;
    const LcOmDlgRect client = Client(parent);

    if (LcOmDlgItemInfo *h = m_hDivider.m_control) {
        LcOmDlgDivider &d = m_hDivider;
        // Uses the divider's own reference rather than the design size, so a position the user
        // chose is the base for later resizing.
        LcOmDlgRect r = CalcResize(parent, *h, client, d.m_referenceSize, d.m_reference);
        d.m_current.left = r.left;
        d.m_current.right = r.right;
        // A pending move has already put the wanted top and bottom in m_current; only the extent
        // across the window comes from the rules.
        if (!d.m_moved) {
            d.m_current.top = r.top;
            d.m_current.bottom = r.bottom;
        }
        const LcOmDlgRect &t = h->m_template;
        // The divider may not rise above its template place, which keeps the area above it at its
        // design height or more.
        if (d.m_current.top < t.top) {
            if (d.m_moved)
                d.m_requested = d.m_current;
            d.m_current.top = t.top;
            d.m_current.bottom = t.bottom;
        } else if (client.bottom - d.m_current.bottom - client.top < m_initial.height() - t.bottom) {
            // The wanted position is remembered before the clamp overwrites it.
            if (d.m_moved)
                d.m_requested = d.m_current;
            // Keeps the design space below the divider. With a design height of 300 and a divider
            // at 150..154, a client height of 400 shifts it by 100 to 250..254, and 146 pixels
            // remain below as in the design.
            int shift = client.bottom - m_initial.height() - client.top;
            d.m_current.top = t.top + shift;
            d.m_current.bottom = t.bottom + shift;
        } else if (d.m_moved) {
            // The move fits, so it becomes the new reference together with the client size it was
            // made at. The two must change as a pair, because the rules measure growth from that
            // size.
            d.m_reference = d.m_current;
            d.m_referenceSize = QSize(client.right, client.bottom);
            d.m_moved = 0;
        }
    }
    // The same steps along x: the design width is kept on both sides, and top and bottom come from
    // the rules.
    if (LcOmDlgItemInfo *v = m_vDivider.m_control) {
        LcOmDlgDivider &d = m_vDivider;
        LcOmDlgRect r = CalcResize(parent, *v, client, d.m_referenceSize, d.m_reference);
        d.m_current.top = r.top;
        d.m_current.bottom = r.bottom;
        if (!d.m_moved) {
            d.m_current.left = r.left;
            d.m_current.right = r.right;
        }
        const LcOmDlgRect &t = v->m_template;
        if (d.m_current.left < t.left) {
            if (d.m_moved)
                d.m_requested = d.m_current;
            d.m_current.left = t.left;
            d.m_current.right = t.right;
        } else if (client.right - d.m_current.right - client.left < m_initial.width() - t.right) {
            if (d.m_moved)
                d.m_requested = d.m_current;
            int shift = client.right - m_initial.width() - client.left;
            d.m_current.left = t.left + shift;
            d.m_current.right = t.right + shift;
        } else if (d.m_moved) {
            d.m_reference = d.m_current;
            d.m_referenceSize = QSize(client.right, client.bottom);
            d.m_moved = 0;
        }
    }

    std::vector<LcOmDlgRect> places;
    places.reserve(m_items.size());
    // Items are computed from their templates and the design size each time, so rounding does not
    // build up over repeated resizing. The dividers' m_current must be final by now.
    for (const LcOmDlgItemInfo *item : m_items)
        places.push_back(CalcResize(parent, *item, client, m_initial, item->m_template));

    if (m_hDivider.m_control)
        Move(m_hDivider.m_control->m_wnd, m_hDivider.m_current);
    if (m_vDivider.m_control)
        Move(m_vDivider.m_control->m_wnd, m_vDivider.m_current);

    for (size_t i = 0; i < m_items.size(); ++i) {
        LcOmDlgItemInfo *item = m_items[i];
        // Such an item is shown only while it fits entirely in the client area. One that other
        // code has hidden is also shown again at the next resize in which it fits.
        if (item->m_flags & LcOmDlgItemInfo::kHideOutside) {
            if (Inside(places[i], client)) {
                Move(item->m_wnd, places[i]);
                if (item->m_wnd->isHidden())
                    item->m_wnd->show();
            } else {
                item->m_wnd->hide();
            }
        } else {
            Move(item->m_wnd, places[i]);
        }
    }

    // A request a clamp held back stays, for a later, larger window.
    if (m_hDivider.m_control && m_hDivider.m_moved) {
        // Only m_current goes back to the request; the widget stays at the clamped place. In the
        // example above, a request for top 250 at a client height of 330 is shown at 180, and is
        // accepted once the height reaches 410, where the limit is 260.
        m_hDivider.m_current.top = m_hDivider.m_requested.top;
        m_hDivider.m_current.bottom = m_hDivider.m_requested.bottom;
    }
    if (m_vDivider.m_control && m_vDivider.m_moved) {
        m_vDivider.m_current.left = m_vDivider.m_requested.left;
        m_vDivider.m_current.right = m_vDivider.m_requested.right;
    }
}

int LcOmDlgItemResizer::OnSetCursor(QWidget *parent, const QPoint &point)
{
    LcOmDlgDivider *dividers[2] = {&m_vDivider, &m_hDivider};
    for (int i = 0; i < 2; ++i) {
        LcOmDlgDivider *d = dividers[i];
        if (!d->m_control)
            continue;
        d->m_hover = Contains(Place(d->m_control->m_wnd), point);
        // While dragging, the cursor is kept even if the pointer has run ahead of the divider.
        if (d->m_hover || d->m_dragging) {
            parent->setCursor(DividerCursor(i == 0));
            return 1;
        }
        return 0;
    }
    return 0;
}

// Relies on the hover flags that the earlier cursor and mouse move calls left behind. Where both
// dividers are hovered, the vertical one is taken.
int LcOmDlgItemResizer::OnLButtonDown(QWidget *parent, unsigned, const QPoint &point)
{
    LcOmDlgDivider *d = nullptr;
    if (m_vDivider.m_control && m_vDivider.m_hover)
        d = &m_vDivider;
    else if (m_hDivider.m_control && m_hDivider.m_hover)
        d = &m_hDivider;
    if (!d)
        return 0;
    d->m_dragging = 1;
    m_dragStart = point;
    // The starting point and rectangle stay fixed for the whole drag, so each move is measured
    // from them and clamped steps do not add up.
    m_dragStartRect = Place(d->m_control->m_wnd);
    // The grab keeps moves coming when the pointer leaves the parent; Qt lets only a visible
    // widget grab the mouse.
    if (parent->isVisible())
        parent->grabMouse();
    return 1;
}

int LcOmDlgItemResizer::OnMouseMoveDivider(LcOmDlgDivider *d, int vertical, QWidget *parent,
                                           const QPoint &point)
{
    if (!d->m_control)
        return 0;
    int hover = Contains(Place(d->m_control->m_wnd), point);
    // The cursor is changed only on entering or leaving the divider, and leaving does not reset it
    // in the middle of a drag.
    if (hover != d->m_hover) {
        d->m_hover = hover;
        if (hover)
            parent->setCursor(DividerCursor(vertical));
        else if (!d->m_dragging)
            parent->unsetCursor();
    }
    if (!d->m_dragging)
        return 0;
    LcOmDlgRect r = m_dragStartRect;
    // With a divider at 200..204 and a drag from x 202 to 262, the travel is 60 and the wanted
    // place 260..264.
    int travel = vertical ? point.x() - m_dragStart.x() : point.y() - m_dragStart.y();
    if (vertical) {
        r.left += travel;
        r.right += travel;
    } else {
        r.top += travel;
        r.bottom += travel;
    }
    d->m_current = r;
    // This is only a proposal: the flag makes Resize keep the position, apply the limits and move
    // the widget.
    d->m_moved = 1;
    return 1;
}

int LcOmDlgItemResizer::OnMouseMove(QWidget *parent, unsigned, const QPoint &point)
{
    LcOmDlgDivider *moved = nullptr;
    if (OnMouseMoveDivider(&m_vDivider, 1, parent, point))
        moved = &m_vDivider;
    else if (OnMouseMoveDivider(&m_hDivider, 0, parent, point))
        moved = &m_hDivider;
    if (moved) {
        Resize(parent);
        // An accepted move has cleared the flag already. After a clamped one, clearing it here
        // drops the request, so the next resize starts from the last accepted reference.
        moved->m_moved = 0;
    }
    return 0;
}

int LcOmDlgItemResizer::OnLButtonUp(QWidget *parent, unsigned, const QPoint &)
{
    if (m_vDivider.m_dragging || m_hDivider.m_dragging) {
        // The grab is skipped for an invisible parent, so it is released only if the parent really
        // holds it.
        if (QWidget::mouseGrabber() == parent)
            parent->releaseMouse();
        m_vDivider.m_dragging = 0;
        m_hDivider.m_dragging = 0;
    }
    return 0;
}

void LcOmDlgItemResizer::SaveDividerState(QWidget *, const char *section)
{
    // Saves where the widget stands, not m_current, which can hold a request that did not fit.
    if (m_hDivider.m_control)
        LcOmAppProfile::WriteProfileInt(section, kHDividerTop, Place(m_hDivider.m_control->m_wnd).top);
    if (m_vDivider.m_control)
        LcOmAppProfile::WriteProfileInt(section, kVDividerLeft, Place(m_vDivider.m_control->m_wnd).left);
}

// The dividers must have been added before this call, since an absent one is skipped.
void LcOmDlgItemResizer::LoadDividerState(QWidget *parent, const char *section)
{
    if (m_hDivider.m_control) {
        LcOmDlgRect r = Place(m_hDivider.m_control->m_wnd);
        // The present position is the default, so a section without an entry asks for no change.
        int top = LcOmAppProfile::GetProfileInt(section, kHDividerTop, r.top);
        m_hDivider.m_current = {r.left, top, r.right, top + r.Height()};
        // Treated like a finished drag: Resize limits the stored position and, if it does not fit
        // yet, keeps it pending for a larger window.
        m_hDivider.m_moved = 1;
        Resize(parent);
    }
    if (m_vDivider.m_control) {
        // Read after the horizontal divider's Resize, which may have moved this widget too.
        LcOmDlgRect r = Place(m_vDivider.m_control->m_wnd);
        int left = LcOmAppProfile::GetProfileInt(section, kVDividerLeft, r.left);
        m_vDivider.m_current = {left, r.top, left + r.Width(), r.bottom};
        m_vDivider.m_moved = 1;
        Resize(parent);
    }
}
