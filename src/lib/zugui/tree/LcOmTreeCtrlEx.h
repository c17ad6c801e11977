#pragma once
// LcOmTreeCtrlEx: a tree widget with multiple selection driven by its own
// mouse and key handling. A plain click selects one item, a control-click
// toggles one, a shift-click selects a range from the anchor, shift with the
// up and down arrows grows or shrinks a range, a press on a selected item
// followed by a drag starts a drag of the whole selection, and a second
// plain click on the focused item's label begins label editing (on the
// release, so that pressing there and dragging drags the item).
//
// The control keeps one caret item (Qt's current item) and a selected bit
// per item. Moving the caret moves the selected bit from the old caret to
// the new one, as a single-selection tree would; the control then sets the
// bits of other items itself. Only visible items (not inside a collapsed
// branch) carry the bit: collapsing a branch clears it on the branch's
// descendants.
//
// Qt's own selection handling is switched off (selection mode NoSelection,
// no edit triggers): the left button and the arrow keys never reach the
// base class, so Qt neither drag-selects nor moves the current item behind
// the control's back.
//
// What a parent window would be told by notification messages is emitted
// as Notify: one eSelChanged by mouse per mouse selection (the caret moves
// made while the control changes the selection itself are swallowed),
// eBeginDrag when a drag begins and eKeyDown after a shift-arrow step.
//
// GUI thread only.

#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>
#include <QTreeWidget>

#include <cstdint>

class QTreeWidgetItem;

// One item as a notification carries it: handle, whole state and datum.
struct LcOmTreeCtrlExItem
{
    QTreeWidgetItem *hItem = nullptr;
    unsigned state = 0;
    std::uintptr_t lParam = 0;
};

// What a parent is told.
struct LcOmTreeCtrlExNotify
{
    enum Code
    {
        eSelChanged,
        eBeginDrag,
        eKeyDown
    };
    Code code = eSelChanged;
    int action = 0; // eSelChanged: how the caret moved (TVC_…)
    LcOmTreeCtrlExItem itemOld;
    LcOmTreeCtrlExItem itemNew;
    QPoint ptDrag; // eBeginDrag: the pointer, viewport coordinates
    int wVKey = 0; // eKeyDown: the virtual key
    unsigned flags = 0;
};

class LcOmTreeCtrlEx : public QTreeWidget
{
    Q_OBJECT

public:
    // Styles (Create).
    static constexpr unsigned TVS_HASBUTTONS = 0x0001;
    static constexpr unsigned TVS_HASLINES = 0x0002;
    static constexpr unsigned TVS_LINESATROOT = 0x0004;
    static constexpr unsigned TVS_EDITLABELS = 0x0008;
    // Item state bits of a notification.
    static constexpr unsigned TVIS_SELECTED = 0x0002;
    static constexpr unsigned TVIS_EXPANDED = 0x0020;
    // How the caret moved.
    static constexpr int TVC_UNKNOWN = 0;
    static constexpr int TVC_BYMOUSE = 1;
    static constexpr int TVC_BYKEYBOARD = 2;
    // Mouse-message key flags (SelectMultiple).
    static constexpr unsigned MK_SHIFT = 0x0004;
    static constexpr unsigned MK_CONTROL = 0x0008;
    // Virtual keys of eKeyDown.
    static constexpr int VK_UP = 0x26;
    static constexpr int VK_DOWN = 0x28;

    // Where a point lies relative to an item (HitTest).
    enum HitArea
    {
        eNowhere,   // below the last item or outside the rows
        eIndent,    // in an item's indentation
        eButton,    // on an item's expand button
        eIcon,      // on an item's icon
        eLabel,     // on an item's text
        eItemRight, // on an item's row, right of its text
    };

    explicit LcOmTreeCtrlEx(QWidget *parent = nullptr);
    ~LcOmTreeCtrlEx() override;

    // Sets the style, places the control at rect as a child of parent
    // (none when null) with the control id, shows it; answers 1.
    int Create(unsigned style, unsigned extendedStyle, const QRect &rect, QWidget *parent, unsigned id);
    unsigned GetDlgCtrlID() const { return m_id; }
    unsigned GetStyle() const { return m_style; }

    // The datum of an item (0 for null or none set).
    static std::uintptr_t GetItemData(const QTreeWidgetItem *item);
    static void SetItemData(QTreeWidgetItem *item, std::uintptr_t data);

    // The caret (current) item, or null.
    QTreeWidgetItem *GetCaretItem() const;
    // Visible items in display order: the first root item, then the next
    // item below that is not inside a collapsed branch.
    QTreeWidgetItem *GetFirstVisibleItem() const;
    QTreeWidgetItem *GetNextVisibleItem(QTreeWidgetItem *item) const;
    QTreeWidgetItem *GetPrevVisibleItem(QTreeWidgetItem *item) const;

    // The item under a viewport point and the part of it hit.
    QTreeWidgetItem *HitTest(const QPoint &point, HitArea *area) const;

    int GetSelectedCount() const;
    QTreeWidgetItem *GetFirstSelectedItem() const;
    QTreeWidgetItem *GetNextSelectedItem(QTreeWidgetItem *item) const;
    QTreeWidgetItem *GetPrevSelectedItem(QTreeWidgetItem *item) const;

    // Adds item to the selection as the new caret and anchor; with the
    // caret itself: select true answers 0, select false removes the caret.
    int SelectItemEx(QTreeWidgetItem *item, bool select);
    // Selects exactly the visible items from one to the other, in either
    // direction, to becoming the caret; 0 when neither is visible.
    int SelectItems(QTreeWidgetItem *from, QTreeWidgetItem *to);
    // Clears every visible item's selected bit; removes the caret first
    // unless multiOnly.
    virtual void ClearSelection(bool multiOnly);
    // A mouse selection of item with mouse key flags (MK_SHIFT, MK_CONTROL).
    virtual void SelectMultiple(QTreeWidgetItem *item, unsigned keyFlags);

    // The first item from start (the first root item when null), depth
    // first through all items and on past start's subtree, whose datum is
    // data; null when none.
    QTreeWidgetItem *ItemFromData(std::uintptr_t data, QTreeWidgetItem *start = nullptr) const;

    // The fixed end of a shift range, or null.
    QTreeWidgetItem *GetAnchorItem() const;

signals:
    void Notify(const LcOmTreeCtrlExNotify &notify);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Moves the caret as a single-selection tree does: the old caret loses
    // its selected bit, the new one gains it, and a selection change is
    // reported (swallowed while the control changes the selection itself).
    void SetCaret(QTreeWidgetItem *item, int action);
    // A selection change of the caret, reflected: the parent hears it only
    // while the selection is complete.
    void ReflectSelChanged(const LcOmTreeCtrlExNotify &notify);
    // Clears the selected bit of every descendant of a collapsing item.
    void OnItemCollapsing(QTreeWidgetItem *item);
    QPersistentModelIndex Persistent(QTreeWidgetItem *item) const;
    QTreeWidgetItem *ClickedItem() const;
    void SetAnchor(QTreeWidgetItem *item);
    static LcOmTreeCtrlExItem Describe(QTreeWidgetItem *item);
    static unsigned KeyFlags(Qt::KeyboardModifiers modifiers);

    int m_pendingClick = 0;
    // A press on the focused caret's label: its release opens the label
    // edit unless a drag began.
    int m_pendingEdit = 0;
    QPoint m_pressPoint;
    // The clicked item and the anchor are held as persistent indices, so
    // that deleting either item forgets it instead of leaving a dangling
    // pointer.
    QPersistentModelIndex m_clickedItem;
    QPersistentModelIndex m_anchor;
    int m_selectionComplete = 1;
    unsigned m_style = 0;
    unsigned m_id = 0;
};
