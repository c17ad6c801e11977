#pragma once
// LcOmSelectionSetBar: the dock bar that lists the review's saved sets: a
// selection set keeps explicit model paths, a search set keeps a find
// specification whose items are found anew whenever it is used. The user
// makes, marks, updates, renames, copies, reorders, deletes and reveals
// them here.
//
// The list holds no data of its own: row i shows set i of the review's
// selection-sets element. Marking sets makes the review selection the
// union of their items; when only search sets with compatible finds are
// marked their conditions, as alternative groups, become the review's
// current find, and marking a selection set among them clears it. The set
// in focus shows its comments through the review's comment element; edits
// of those comments are written back into the set.
//
// Flags keep the bar from answering its own changes: "quiet" while it
// moves the list marks itself, "made current" while a set is made current
// from outside (a comment list), "storing" while it stores the review
// selection into a set. A selection made anywhere else unmarks the sets.
//
// Sets are dragged within the list with the mouse captured and a picture
// of the dragged sets following the pointer (no platform drag and drop);
// a drop moves them, or copies them under unique names with Control held.
//
// GUI thread only.

#include <QPoint>
#include <vector>

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableControlBar.h"
#include "text/LcOmImageList.h"
#include "watcher/LcOpStateWatcher.h"

class LcOpSelectionSet;
class LcOpSelectionSetList;
class LcUWideStringBuffer;
class LcOmListCtrl;
class LcOmSelectionSetListData;
class QLabel;
class QLineEdit;
class QMenu;

// What the bar needs of the window around it: the commands of its menu
// that other parts of the program carry out (the comment commands).
class LcOmSelectionSetBarSite
{
public:
    virtual ~LcOmSelectionSetBarSite() = default;
    virtual void SendCommand(unsigned id) = 0;
};

class LcOmSelectionSetBar : public LcOmResizableControlBar,
                            public LcOmBar<LcOmSelectionSetBar>,
                            public LcOpStateWatcher
{
public:
    // Control id of the list; the bar's own id in the frame.
    static constexpr unsigned kListId = 13028;
    static constexpr unsigned kBarId = 59398;
    // Commands.
    static constexpr unsigned kCmdCopy = 43239;
    static constexpr unsigned kCmdAddSelection = 43235;
    static constexpr unsigned kCmdAddSearch = 43399;
    static constexpr unsigned kCmdUpdate = 43240;
    static constexpr unsigned kCmdDelete = 43241;
    static constexpr unsigned kCmdShow = 43570;
    static constexpr unsigned kCmdRename = 43470;
    // Strings of the resource module: the bar's title, the stem of a new
    // selection set's and search set's name, the name of the reveal edit.
    static constexpr unsigned kStringTitle = 13159;
    static constexpr unsigned kStringSelectionSet = 13152;
    static constexpr unsigned kStringSearchSet = 13450;
    static constexpr unsigned kStringReveal = 13127;
    // Bitmap strips (and masks) of the set icons and the drag images.
    static constexpr unsigned kSetImages = 13113;
    static constexpr unsigned kSetImagesMask = 13112;
    static constexpr unsigned kSearchImages = 13131;
    static constexpr unsigned kSearchImagesMask = 13132;
    static constexpr unsigned kDragImages = 13107;
    static constexpr unsigned kDragImagesMask = 13108;
    static constexpr int kImageWidth = 16;
    static constexpr int kImageHeight = 15;
    // The name the bar's comments and icons go by.
    static constexpr const char *kOwnerName = "LcOmSelectionSetBar";
    // State parts: a document loaded, the scene replaced, the selection.
    static constexpr unsigned kPartLoad = 0x10000;
    static constexpr unsigned kPartScene = 0x20000;
    static constexpr unsigned kPartSelection = 0x40000;

    // The parent is not used: the bar is placed by Create.
    explicit LcOmSelectionSetBar(QWidget *parent = nullptr);
    ~LcOmSelectionSetBar() override;

    // The one sets bar of the process (the last constructed that still
    // lives), or null.
    static LcOmSelectionSetBar *GetBar() { return s_bar; }

    // Component "LcOmSelectionSetBar" (LcOmBar, not the state watcher's):
    // starts the comment element and the comment plug-ins' component and
    // registers the sets' comment plug-in unless the plug-in database holds
    // one of its name.
    static constexpr const char *kComponentName = "LcOmSelectionSetBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmSelectionSetBar";
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
    static void StartParts();
    static void StopParts();

    // Creates the list over the bar's client, watches the state and loads
    // the icons. Call after Create. 0 without a state, else 1.
    int Init(LcOpState *state);

    // Not owned; may be null (then the comment commands go nowhere).
    void SetSite(LcOmSelectionSetBarSite *site) { m_site = site; }

    LcOmListCtrl *GetList() const { return m_list; }
    const LcOmImageList &GetSetIcons() const { return m_setIcons; }
    const LcOmImageList &GetDragImages() const { return m_dragImages; }

    // The sets of the state's selection-sets element; null without one.
    const LcOpSelectionSetList *GetCurrentSetList() const;
    // The name of set index; a single space when there is no such set.
    void GetViewName(int index, LcUWideStringBuffer *name) const;
    // Makes set index the only marked set (so its items become the review
    // selection) and shows its comments with comment current.
    void MakeCurrent(int index, int comment);
    // Shows the comments of set index in the comment element, comment
    // current (the last when negative); another index deletes the element.
    void SetComments(int index, int comment);
    // The review selection becomes the union of the marked sets' items;
    // see the file comment for the find.
    void SetItemsToSelection();
    // Unmarks every set; with review set also empties the review selection.
    void ClearSelection(int review);

    // The marked rows, in list order.
    std::vector<int> GetMarkedItems() const;
    // Marks exactly rows (the focus on the last); quietly when quiet is set.
    void MarkItems(const std::vector<int> &rows, int quiet);
    int GetCommentSet() const { return m_commentSet; }
    int GetContextItem() const { return m_contextItem; }

    // A new set from the review's current selection (search 0) or current
    // find (search 1), named by its stem and the first free number; its
    // name is then open for editing. 1 when a set was added.
    int AddSelectionSet(int search);
    // Whether the current find can make a search set: it has a scope and a
    // condition.
    int CanAddSearchSet() const;
    // Set index takes the review's current selection or find again.
    void UpdateSelectionSet(int index);
    // Deletes the marked sets.
    void DeleteSelectionSets();
    // Moves the marked sets to target (a row, or the row count for the
    // end), or inserts copies there under unique names when copy is set;
    // the moved or inserted sets end marked.
    void MoveItem(int target, int copy);
    // Each marked set shows its items.
    void ShowSelectionSets();
    // Starts editing the name of the one marked set.
    void RenameSelectionSet();
    // Opens the name editor over row; Enter or leaving it ends the edit
    // with its text, Escape cancels.
    void EditLabel(int row);
    // The open name editor, or null.
    QLineEdit *GetLabelEditor() const { return m_labelEditor; }
    // The end of a name edit of row: a non-empty text that differs from the
    // set's name becomes its name (names need not be unique).
    void EndLabelEdit(int row, const unsigned short *text);

    // Runs a command of the bar; 1 when it was one.
    int OnCommand(unsigned id);
    // Whether the command is enabled; -1 for a command not the bar's.
    int OnUpdateCommand(unsigned id) const;

    // Dragging: the press that starts a drag of the marked sets (list
    // client coordinates), a move, and the release (Control copies).
    void BeginDrag(const QPoint &press);
    void DragMove(const QPoint &point, int leftDown);
    void EndDrag(const QPoint &release, int copy);
    int IsDragging() const { return m_dragging; }
    // The row a release at point drops onto: the row at half a row below
    // the point, the row count below the last row, -1 outside the list.
    int DropTarget(const QPoint &point) const;
    // The picture that follows the pointer during a drag (null otherwise).
    QLabel *GetDragOverlay() const { return m_dragOverlay; }

    // The context menu at a point of the list (global point for showing);
    // runs it and restores the marks afterwards. The chosen command is run
    // before the marks come back.
    void OnContextMenu(const QPoint &listPoint, const QPoint &globalPoint);
    // Builds the context menu for row (-1 for empty space); the caller owns it.
    QMenu *MakeContextMenu(int row) const;

    // Row count and column width follow the sets.
    void RefreshList();

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;

    // Hooks for the list's signals.
    void OnMarksChanged(const std::vector<int> &gained, const std::vector<int> &lost);
    void OnItemClicked(int row, unsigned modifiers);
    // Delete and F2 in the list; 1 when handled.
    int OnKeyDownList(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs edit on the sets element's list in a write of that class; 0 when
    // the element cannot be written.
    template <class Edit>
    int WriteSets(Edit edit);
    void LoadImages();
    void UpdateColumnWidth();
    // The text of a resource string, or fallback when the module has none.
    static void LoadText(unsigned id, const char *fallback, LcUWideStringBuffer *out);

    static LcOmSelectionSetBar *s_bar;

    // Ends the open name edit; with commit its text is taken.
    void EndLabelEditor(int commit);

    LcOmListCtrl *m_list = nullptr;
    LcOmSelectionSetListData *m_data = nullptr;
    QLineEdit *m_labelEditor = nullptr;
    int m_labelRow = -1;
    int m_contextItem = -1;
    LcOmImageList m_setIcons{kImageWidth, kImageHeight};
    LcOmImageList m_dragImages{kImageWidth, kImageHeight};
    int m_dragging = 0;
    int m_dragKey = 0;
    bool m_trackingBefore = false;
    int m_madeCurrent = 0;
    QPoint m_dragStart;
    int m_commentSet = -1;
    int m_quietList = 0;
    int m_storingSet = 0;
    QLabel *m_dragOverlay = nullptr;
    LcOmSelectionSetBarSite *m_site = nullptr;
};
