#pragma once
// LcOmWin32TreeCtrl: a tree view that draws its rows itself. It keeps only
// the structure of the tree (items with parent, child and sibling links,
// expansion flags and one 32-bit datum per item); everything it shows comes
// on demand from the deriving class through IGetDispInfo: text, icons,
// bold, colour, whether an item has children and whether it is selected. A
// tree of many thousands of model items thus costs one small record per
// item, and the owner's data stays the one source of truth.
//
// It supports multiple selection with Shift and Control, caches the
// selection state of each item (asked for once, until the cache of that
// item is cleared), shows the full text of a row that is cut off in a
// tooltip over the row, and scrolls by rows. Row positions and scroll
// values are 32-bit, so trees of more than 65,535 rows scroll to their end.
//
// Structural changes only record what must be recalculated; the next paint
// does the work. SetRedraw(0) defers EnsureVisible to that paint too.
//
// Window messages are Qt events here: presses and releases, the context
// menu, wheel, keys (as virtual-key numbers, LcOmVirtualKey), focus, size,
// scroll-bar actions and tooltip requests reach the OnMsg… handlers.
//
// GUI thread only.

#include <QAbstractScrollArea>
#include <QFont>
#include <QRect>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vector/LcLVecTypes.h"

class LcOmImageList;
class QLabel;

// One item of the tree.
struct LcOmWin32TreeCtrlItem
{
    // Flag bits.
    static constexpr std::uint8_t kExpanded = 0x01;
    static constexpr std::uint8_t kExpandedOnce = 0x02;
    static constexpr std::uint8_t kBold = 0x04;
    static constexpr std::uint8_t kSelectedKnown = 0x08;
    static constexpr std::uint8_t kSelected = 0x10;
    static constexpr std::uint8_t kContainsKnown = 0x20;
    static constexpr std::uint8_t kContains = 0x40;

    std::uint8_t flags = kSelectedKnown | kContainsKnown;
    LcOmWin32TreeCtrlItem *parent = nullptr;
    LcOmWin32TreeCtrlItem *firstChild = nullptr;
    LcOmWin32TreeCtrlItem *nextSibling = nullptr;
    LcOmWin32TreeCtrlItem *prevSibling = nullptr;
    std::uint32_t data = 0;
};

// What IGetDispInfo is asked for (mask bits) and answers. The record is
// zero-filled before each call.
struct ITEMINFOX
{
    static constexpr std::uint32_t kHasChildren = 0x01;
    static constexpr std::uint32_t kImage = 0x02;
    static constexpr std::uint32_t kSelectedImage = 0x04;
    static constexpr std::uint32_t kText = 0x08;
    static constexpr std::uint32_t kSelected = 0x10;
    static constexpr std::uint32_t kBold = 0x20;
    static constexpr std::uint32_t kContainsSelection = 0x40;
    static constexpr std::uint32_t kTextColor = 0x80;

    std::uint32_t mask = 0;
    std::int32_t hasChildren = 0;
    std::int16_t imageNdx = 0;
    std::int16_t selectedImageNdx = 0;
    std::int32_t bold = 0;
    std::int32_t selected = 0;
    std::int32_t containsSelection = 0;
    // Red, green, blue from 0 to 1; all 0 means the normal text colour.
    LcLVec3f textColor{0.0, 0.0, 0.0};
    // UTF-16, owned by the callee; it must stay valid until the next call.
    const unsigned short *text = nullptr;
};

// One painted row: where its text went and what was drawn.
struct LcOmWin32TreeCtrlHitData
{
    LcOmWin32TreeCtrlItem *item = nullptr;
    QRect textRect;
    int level = 0;
    int row = 0;
    // The full text (UTF-8) when the row is cut off by either side, else
    // empty.
    std::string fullText;
    int hasChildren = 0;

    bool operator==(const LcOmWin32TreeCtrlHitData &other) const { return this == &other; }
};

class LcOmWin32TreeCtrl : public QAbstractScrollArea
{
public:
    using Item = LcOmWin32TreeCtrlItem;

    enum EExpand
    {
        eEXPAND = 0,
        eCOLLAPSE = 1,
        eCOLLAPSE_RESET = 2, // collapse and delete the children
        eTOGGLE = 3
    };
    enum EHit
    {
        eHIT_NONE = 0,
        eHIT_TEXT = 1,
        eHIT_BUTTON = 2,
        eHIT_ICON = 4
    };
    // Scroll-bar codes of OnMsgVScroll and OnMsgHScroll.
    enum EScroll
    {
        eSB_LINEUP = 0, // or line left
        eSB_LINEDOWN = 1,
        eSB_PAGEUP = 2,
        eSB_PAGEDOWN = 3,
        eSB_THUMBPOSITION = 4,
        eSB_THUMBTRACK = 5,
        eSB_TOP = 6, // or left edge
        eSB_BOTTOM = 7,
        eSB_ENDSCROLL = 8
    };
    // Pending recalculations, done by the next paint.
    enum ERecalc
    {
        eRECALC_NONE = 0,
        eRECALC_ENSURE_VISIBLE = 1,
        eRECALC_RESET = 2,
        eRECALC_COLLAPSED = 3,
        eRECALC_EXPANDED = 4,
        eRECALC_SCROLLED = 6
    };
    static constexpr int kDefaultRowHeight = 16;
    static constexpr int kWheelRowsPerNotch = 3;
    static constexpr int kLevelIndent = 16;

    explicit LcOmWin32TreeCtrl(QWidget *parent = nullptr);
    ~LcOmWin32TreeCtrl() override;
    LcOmWin32TreeCtrl(const LcOmWin32TreeCtrl &) = delete;
    LcOmWin32TreeCtrl &operator=(const LcOmWin32TreeCtrl &) = delete;

    // Window.
    // Binds the control to its window: the ITEMINFOX bits asked for, empty
    // scroll bars, the dialog font and the row tooltips.
    void Attach(unsigned mask);
    unsigned GetInfoMask() const { return m_mask; }
    // The icons (not owned; null for none) and their size.
    void SetImageList(const LcOmImageList *images);
    // Returns the previous flag; turning redraw back on repaints.
    int SetRedraw(int redraw);
    int GetRedraw() const { return m_redraw; }
    // The item under a viewport point and the part hit; null when none.
    Item *HitTest(const QPoint &point, EHit *part) const;
    int GetRowHeight() const { return m_row_height; }
    int GetHorizontalPos() const { return m_hpos; }
    int GetContentWidth() const { return m_content_width; }
    // The rows of the last paint.
    const std::vector<std::unique_ptr<LcOmWin32TreeCtrlHitData>> &GetHitData() const { return m_hit; }
    // The text shown by the tooltip of a viewport point (empty when the row
    // there is not cut off), and the rectangle it covers.
    QString GetToolTipAt(const QPoint &point, QRect *rect) const;
    // Shows the tooltip of a viewport point over its row (what a tooltip
    // request does); false, the tip hidden, when the row is not cut off.
    bool ShowTipAt(const QPoint &point);
    void HideTip();
    // The tooltip window (made by Attach).
    QLabel *GetToolTipWindow() const { return m_tip; }
    // The rows' fonts.
    const QFont &GetRowFont() const { return m_font; }
    const QFont &GetBoldRowFont() const { return m_bold_font; }

    // Structure.
    // A new item under parent (null: top level) after `after` (null: last).
    Item *AddChildItem(Item *parent, Item *after = nullptr);
    void InsertAfter(Item *after, Item *item);
    int DeleteAllItems();
    Item *GetRootItem() const { return m_root; }
    Item *GetChildItem(Item *item) const { return item ? item->firstChild : nullptr; }
    Item *GetNextSiblingItem(Item *item) const { return item ? item->nextSibling : nullptr; }
    Item *GetPrevSiblingItem(Item *item) const { return item ? item->prevSibling : nullptr; }
    Item *GetPreviousSiblingItem(Item *item) const { return GetPrevSiblingItem(item); }
    Item *GetLastSiblingItem(Item *item) const;
    // Null for top-level items.
    Item *GetParentItem(Item *item) const;
    void SetItemData(Item *item, std::uint32_t data);
    std::uint32_t GetItemData(Item *item) const { return item ? item->data : 0; }
    // 1 + the items on the parent chain: 2 for a top-level item.
    int GetItemLevel(const Item *item) const;

    // Visible order.
    Item *GetFirstVisibleItem() const { return m_top; }
    Item *GetNextVisibleItem(Item *item);
    Item *GetPrevVisibleItem(Item *item) const;
    // The rows that fit from the top item, capped by the items that remain.
    int GetVisibleCount();
    // The place of item in the visible order (0 for the root item), -1 when
    // it is not in it (a collapsed branch, or null). 64-bit: no tree here
    // outgrows it.
    std::int64_t GetVisiblePosition(const Item *item);
    std::int64_t GetVisibleItemCount();
    // The item at a place of the visible order, or null.
    Item *GetVisibleItemAt(std::int64_t position);
    int EnsureVisible(Item *item);
    // Makes item the top row.
    void SelectSetFirstVisible(Item *item);
    int GetRowsThatFit() const;

    // State.
    int Expand(Item *item, EExpand kind);
    int GetItemState_Expanded(Item *item) const { return item && (item->flags & Item::kExpanded) ? 1 : 0; }
    int GetItemState_ExpandedOnce(Item *item) const
    {
        return item && (item->flags & Item::kExpandedOnce) ? 1 : 0;
    }
    int GetItemState_Selected(Item *item);
    void SetItemState_Selected(Item *item, int selected);
    int GetItemState_ContainsSelection(Item *item);
    void SetItemState_ContainsSelection(Item *item, int contains);
    int GetItemState_Bold(Item *item);
    void SetItemState_Bold(Item *item, int bold);
    // Null without the text bit of the mask; valid until the next question.
    const unsigned short *GetItemState_Text(Item *item);
    int GetItemState_HasChildren(Item *item);
    int GetItemState_ImageNdx(Item *item);
    int GetItemState_SelectedImageNdx(Item *item);
    LcLVec3f GetItemState_TextColor(Item *item);
    // These values come only from IGetDispInfo; the setters do nothing.
    void SetItemState_Text(Item *, const unsigned short *) {}
    void SetItemState_ImageNdx(Item *, int) {}
    void SetItemState_SelectedImageNdx(Item *, int) {}
    void SetItemState_TextColor(Item *, const LcLVec3f &) {}
    // Forgets the cached selection states of item, or of every item of the
    // visible order (null), so that they are asked for again.
    void ClearSelectionCache(Item *item);
    Item *GetFirstSelectedItem();
    Item *GetNextSelectedItem(Item *item);
    Item *GetCurrentItem() const { return m_current; }
    void SetCurrentItem(Item *item);
    Item *GetAnchorItem() const { return m_anchor; }

    // Overridable operations.
    // Every item of the visible order becomes known and unselected.
    virtual void ClearSelection();
    // A click's selection of item (null: empty space), reading Shift and
    // Control from the keyboard state.
    virtual void SelectMultiple(Item *item);
    virtual void IGetDispInfo(Item *, ITEMINFOX *) {}
    // 0 refuses the change.
    virtual int IItemExpanding(Item *, EExpand) { return 1; }
    virtual void IItemExpanded(Item *, EExpand) {}
    virtual void ISelChanged(int) {}
    virtual void ISelChanging(int) {}
    virtual void IItemSelChanged(Item *) {}

    // The handlers of the window's messages; key handlers answer 1 when
    // they took the key.
    virtual void OnMsgPaint();
    virtual void OnMsgLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point);
    virtual int OnMsgLButtonUp(Qt::KeyboardModifiers, const QPoint &) { return 0; }
    virtual void OnMsgRButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point);
    virtual void OnMsgRButtonUp(Qt::KeyboardModifiers, const QPoint &) {}
    virtual int OnMsgContextMenu(const QPoint &) { return 0; }
    virtual void OnMsgVScroll(int code, int position);
    virtual void OnMsgHScroll(int code, int position);
    virtual void OnMsgSetFocus();
    virtual void OnMsgKillFocus();
    // vk: the virtual key; typed: the text the key types.
    virtual int OnMsgKeyDown(unsigned vk, const QString &typed, Qt::KeyboardModifiers modifiers);
    virtual void OnMsgSize(int width, int height);
    virtual void OnMsgMouseWheel(int delta);

    // The work of a vertical scroll; wheel: signed notches (0 for none).
    void OnInternalVScroll(int code, int wheel);
    std::int64_t GetPendingRecalc() const { return m_recalc; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    Item *NewItem();
    void FreeItem(Item *item);
    // Deletes the descendants of item, depth first; a deleted top item
    // becomes replacement.
    void InternalDestroyAllChildren(Item *replacement, Item *item);
    void InternalRecalculate();
    void RequestRedraw();
    void UpdateFonts();
    // Forgets what is known of the visible order after a change of it.
    void OrderChanged();
    bool IsInVisibleOrder(const Item *item) const;
    void SetVerticalBar(std::int64_t max, int page, std::int64_t pos);
    void SetHorizontalBar();
    void Ask(Item *item, ITEMINFOX *info, std::uint32_t mask);
    void Select(Item *item);
    // Marks item and its ancestors as containing a selection.
    void MarkContainsUpwards(Item *item);
    void OnVerticalAction(int action);
    void OnHorizontalAction(int action);

    Item *m_top = nullptr;
    Item *m_root = nullptr;
    Item *m_current = nullptr;
    Item *m_anchor = nullptr;
    std::vector<std::unique_ptr<LcOmWin32TreeCtrlHitData>> m_hit;
    int m_level = 0;
    int m_hpos = 0;
    int m_content_width = 0;
    int m_redraw = 1;
    unsigned m_mask = 0;
    Item *m_hidden_root = nullptr;
    const LcOmImageList *m_images = nullptr;
    int m_image_width = 0;
    int m_image_height = 0;
    Item *m_pending = nullptr;
    int m_recalc = eRECALC_SCROLLED;
    bool m_horizontal_changed = false;
    bool m_size_changed = false;
    bool m_recalculating = false;
    // The scroll bars are being set by the control itself.
    bool m_setting_bars = false;
    int m_row_height = kDefaultRowHeight;
    QFont m_font;
    QFont m_bold_font;
    QLabel *m_tip = nullptr;
    // A row of the visible order and its place, where the next position
    // search starts; the count of rows (-1: not known).
    Item *m_cursor = nullptr;
    std::int64_t m_cursor_pos = -1;
    std::int64_t m_count = -1;
    // The item added last, where the next child of its parent goes.
    Item *m_last_added = nullptr;
    // The text last handed out by GetItemState_Text, kept valid for the caller.
    ITEMINFOX m_text_info;
};
