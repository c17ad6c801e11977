#pragma once
// LcOmDlgItemResizer: lays out the child controls of a window when it changes
// size.
//
// Each registered control carries one rule per edge, relative to the layout
// the window had when the controls were registered (its template layout):
// anchored to a side, moved by half the change, scaled, or following one of
// two dividers the user drags. On every size change the owner calls Resize,
// which recomputes each control's rectangle from its template rectangle in
// plain integer arithmetic (CalcRect) and moves it. The owner forwards its
// mouse events while it has dividers; divider positions are kept in the
// application profile. Coordinates are pixels in the owner's client area;
// rectangles are left, top, right, bottom with right and bottom exclusive.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace LcOmDlgItemEnum
{
// The rule of one edge.
enum RType
{
    eRT_NONE = 0,   // follows the opposite edge, keeping the present width or height
    eRT_ANCHOR = 1, // keeps its template distance from its own side of the window
    eRT_HALF = 2,   // moves by half the change in width or height
    eRT_SCALE = 3,  // scaled by the new size over the reference size
    eRT_DIVIDER = 4 // follows the divider of its axis
};
} // namespace LcOmDlgItemEnum

// Four ints, right and bottom exclusive.
struct LcOmDlgRect
{
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const LcOmDlgRect &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    static LcOmDlgRect FromQRect(const QRect &r)
    {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
};

// One registered control.
struct LcOmDlgItemInfo
{
    // Hide the control while it does not lie wholly inside the client area.
    static constexpr unsigned kHideOutside = 1;

    LcOmDlgItemEnum::RType m_left = LcOmDlgItemEnum::eRT_NONE;
    LcOmDlgItemEnum::RType m_right = LcOmDlgItemEnum::eRT_NONE;
    LcOmDlgItemEnum::RType m_top = LcOmDlgItemEnum::eRT_NONE;
    LcOmDlgItemEnum::RType m_bottom = LcOmDlgItemEnum::eRT_NONE;
    unsigned m_flags = 0;
    QWidget *m_wnd = nullptr;
    LcOmDlgRect m_template;
};

// The state of one divider.
struct LcOmDlgDivider
{
    int m_moved = 0;                      // set by a drag or a load, not yet accepted as the reference
    LcOmDlgItemInfo *m_control = nullptr; // owned by the resizer
    LcOmDlgRect m_current;
    LcOmDlgRect m_reference;     // the divider's rules apply to this rectangle
    QSize m_referenceSize{0, 0}; // the client size when m_reference was taken
    int m_hover = 0;
    int m_dragging = 0;
    // Where the user asked the divider to be while a clamp held it elsewhere.
    LcOmDlgRect m_requested;
};

class LcOmDlgItemResizer
{
public:
    typedef LcOmDlgItemEnum::RType RType;

    // Cursor resources of the dividers: moving left-right and up-down.
    static constexpr int kVDividerCursor = 30980;
    static constexpr int kHDividerCursor = 30981;
    // Sizes at or above this are not a layout (an unmapped or garbage window).
    static constexpr int kMaxLayoutSize = 9999;

    LcOmDlgItemResizer() = default;
    virtual ~LcOmDlgItemResizer();
    LcOmDlgItemResizer(const LcOmDlgItemResizer &) = delete;
    LcOmDlgItemResizer &operator=(const LcOmDlgItemResizer &) = delete;

    // Registers a control with rules for its left, right, top and bottom
    // edges; the first registration fixes the reference size unless
    // SetInitialSize did. The id form takes the parent's own child that
    // carries that control id (LcOmUtils::SetDlgCtrlID); a missing control is
    // not registered (0).
    int Add(QWidget *control, RType left, RType right, RType top, RType bottom, unsigned flags);
    int Add(QWidget *parent, int controlId, RType left, RType right, RType top, RType bottom, unsigned flags);
    // Registers the divider dragged up and down (horizontal) or left and right
    // (vertical); a second one on an axis replaces the first.
    int AddHDivider(QWidget *control, RType left, RType right, RType top, RType bottom, unsigned flags);
    int AddHDivider(QWidget *parent, int controlId, RType left, RType right, RType top, RType bottom,
                    unsigned flags);
    int AddVDivider(QWidget *control, RType left, RType right, RType top, RType bottom, unsigned flags);
    int AddVDivider(QWidget *parent, int controlId, RType left, RType right, RType top, RType bottom,
                    unsigned flags);

    void SetInitialSize(int width, int height) { m_initial = QSize(width, height); }
    void SetInitialSize(const QSize &size) { m_initial = size; }
    QSize GetInitialSize() const { return m_initial; }

    // Lays every control out for the parent's present client size; nothing
    // while the parent is minimised or no reference size is known.
    void Resize(QWidget *parent);

    // Mouse handling the owner forwards (points in parent client coordinates).
    // OnSetCursor: 1 when the divider cursor was set.
    int OnSetCursor(QWidget *parent, const QPoint &point);
    // 1 when a divider drag began.
    int OnLButtonDown(QWidget *parent, unsigned keyFlags, const QPoint &point);
    // Always 0: the owner runs its own handling too.
    int OnMouseMove(QWidget *parent, unsigned keyFlags, const QPoint &point);
    int OnLButtonUp(QWidget *parent, unsigned keyFlags, const QPoint &point);

    // "hdivider_top" and "vdivider_left" in the application profile section.
    void SaveDividerState(QWidget *parent, const char *section);
    void LoadDividerState(QWidget *parent, const char *section);

    // The rectangle a control gets: its edges by their rules from reference
    // (the template rectangle of referenceSize), current its present place,
    // client the new client area; hOrig/hCur and vOrig/vCur the dividers'
    // template and present rectangles (all zero without one).
    static LcOmDlgRect CalcRect(const LcOmDlgItemInfo &control, const LcOmDlgRect &current,
                                const LcOmDlgRect &client, const QSize &referenceSize,
                                const LcOmDlgRect &reference, const LcOmDlgRect &hOrig,
                                const LcOmDlgRect &hCur, const LcOmDlgRect &vOrig, const LcOmDlgRect &vCur);

    // Names a child so the id forms of Add find it.
    static void SetControlId(QWidget *control, int id);
    static QWidget *FindControl(QWidget *parent, int id);

    const LcOmDlgDivider &GetHDivider() const { return m_hDivider; }
    const LcOmDlgDivider &GetVDivider() const { return m_vDivider; }
    size_t GetCount() const { return m_items.size(); }

private:
    LcOmDlgItemInfo *AddImpl(QWidget *control, RType left, RType right, RType top, RType bottom,
                             unsigned flags);
    void SetDivider(LcOmDlgDivider *divider, LcOmDlgItemInfo *info);
    LcOmDlgRect CalcResize(QWidget *parent, const LcOmDlgItemInfo &control, const LcOmDlgRect &client,
                           const QSize &referenceSize, const LcOmDlgRect &reference) const;
    int OnMouseMoveDivider(LcOmDlgDivider *divider, int vertical, QWidget *parent, const QPoint &point);

    std::vector<LcOmDlgItemInfo *> m_items;
    QSize m_initial{0, 0};
    LcOmDlgDivider m_hDivider;
    LcOmDlgDivider m_vDivider;
    QPoint m_dragStart;
    LcOmDlgRect m_dragStartRect;
};
