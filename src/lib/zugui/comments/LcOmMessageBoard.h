#pragma once
// LcOmMessageBoard: the dockable bar that shows and edits the comments of
// the current comment holder.
//
// Whichever bar or tool makes a holder current (a saved viewpoint, a
// selection set, a tag) fills the review state's comment element with the
// holder's comments, its owner's name, the holder's icon and the current
// comment. The board keeps copies of those comments: its list shows body,
// date, author, id and status with the holder's icon, the pane below the
// divider the whole body of the current comment, and the position text its
// number and the count. Add (reply), edit and delete go through the comment
// element, the single source of truth, from which the owner carries them to
// the holder; add and delete are one undo step each.
//
// A list cell converts only what it can show (a body up to its first line
// break), so a body of megabytes costs the list no more than its first
// line; the pane shows it whole. GUI thread only.

#include <QString>

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableDialogBar.h"
#include "cmd/LcOmCmdRouter.h"
#include "comment/LcOpCommentList.h"
#include "lists/LcOmListCtrl.h"
#include "watcher/LcOpStateWatcher.h"

class LcOmResizableEditDlg;
class LcOmVPBarSite;
class LcOpSavedView;
class QLabel;
class QMenu;
class QPlainTextEdit;

class LcOmMessageBoard : public LcOmResizableDialogBar,
                         public LcOmBar<LcOmMessageBoard>,
                         public LcOpStateWatcher,
                         public LcOmListOwnerData,
                         public LcOmCmdHandler
{
public:
    static constexpr const char *kComponentName = "LcOmMessageBoard";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmMessageBoard";
    // The bar's component, not the state watcher's.
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
    // The bar's id in the frame's bar table and its template.
    static constexpr unsigned kBarId = 59396;
    static constexpr unsigned kTemplate = 240;
    // Controls: the list, the body pane, the position text, the divider.
    static constexpr int kListId = 13166;
    static constexpr int kPaneId = 13204;
    static constexpr int kPositionId = 13208;
    static constexpr int kDividerId = 13257;
    // Texts: the bar's title, the heading of the context menu.
    static constexpr unsigned kTitle = 13023;
    static constexpr unsigned kMenuHeading = 13149;
    // The context menu: its first popup off the rows, its second on a row.
    static constexpr unsigned kContextMenu = 13118;
    // Commands: add (reply), edit and delete a comment.
    static constexpr unsigned kCmdReply = 43245;
    static constexpr unsigned kCmdEdit = 43502;
    static constexpr unsigned kCmdDelete = 43246;
    // State parts that empty the board: a load, the scene, the document's
    // tree and its models.
    static constexpr unsigned kPartsClear = 0x30130000;
    // The owner name of the saved viewpoints' comments: deleting one of
    // them deletes the tag redline of the same id.
    static constexpr const char *kViewOwner = "LcOpViewWatcher";
    // Where the column widths are kept.
    static constexpr const char *kSection = "Message";
    static constexpr const char *kColumnSubSection = "Message Columns";
    // The size of a cell's text buffer: longer texts are cut.
    static constexpr int kCellTextSize = 260;

    enum Column
    {
        eCOLUMN_BODY = 0,
        eCOLUMN_DATE = 1,
        eCOLUMN_AUTHOR = 2,
        eCOLUMN_ID = 3,
        eCOLUMN_STATUS = 4
    };

    // Starts the comment element's component (the parent is not used).
    explicit LcOmMessageBoard(QWidget *parent = nullptr);
    // Saves the column widths and ends the comment element's component.
    ~LcOmMessageBoard() override;

    // The main window's commands and resources; may stay unset.
    void SetSite(LcOmVPBarSite *site) { m_site = site; }

    // Binds the board to the review state: watches, title, layout, columns.
    // 0 for a null state, else 1.
    int Init(LcOpState *state);

    // Shows list from the comment at index (a negative index: the last
    // comment, which becomes current); an empty list or an index without a
    // comment clears the texts.
    void SetText(const LcOpCommentList &list, int index);
    // Empties the pane, the position text and the list's text.
    void Clear();
    // Selects the row when it exists.
    void SelectComment(int index);
    void ShowComments(const LcOpSavedView *view, int index);

    // Copies text into a buffer of size bytes: at most size - 1 bytes, up to
    // the first control character, never cutting a UTF-8 character; always
    // terminated (size > 0); null or empty text gives an empty buffer.
    static void CopyBuffer(char *buffer, const char *text, int size);

    // The commands; each does nothing without a comment element.
    void OnReply();
    void OnEditComment();
    void OnDeleteItem();
    int CanAddComment() const;
    int CanEditComment() const;
    int CanDeleteComment() const;
    // A row became selected: it becomes current and is shown.
    void OnItemChangedSel(int row);
    // The context menu at a point of the screen.
    void OnContextMenu(const QPoint &globalPoint);

    LcOmListCtrl *GetList() { return &m_list; }
    QPlainTextEdit *GetPane() const { return m_pane; }
    QLabel *GetPosition() const { return m_position; }
    QWidget *GetDivider() const { return m_divider; }
    const LcOpCommentList &GetComments() const { return m_comments; }
    int GetCurrent() const { return m_current; }
    int GetIcon() const { return m_icon; }
    LcOpState *GetBarState() const { return m_state; }

    // State watcher.
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;

    // The rows' texts and icons.
    QString GetCellText(int row, int column) override;
    int GetRowImage(int row) override;

    // The command chain; the bar's own idle update of its window stays.
    using LcOmResizableDialogBar::OnUpdateCmdUI;
    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *cmdUI) override;

protected:
    QSize BuildTemplate(QWidget *client, const char *templateName) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs the edit dialog modally; its result (QDialog::Accepted for OK).
    virtual int RunEditDialog(LcOmResizableEditDlg *dialog);
    // Shows the context menu and answers the chosen command (0 for none).
    virtual unsigned TrackPopup(QMenu *menu, const QPoint &globalPoint);

private:
    // Takes the comment element's comments, icon and current comment.
    void LoadFromElement();
    void LoadColumn(const char *valueName, unsigned titleId, int defaultWidth);
    void SaveColumns();
    QMenu *MakeContextMenu(int onItem) const;

    LcOmListCtrl m_list;
    LcOpState *m_state = nullptr;
    LcOpCommentList m_comments;
    int m_icon = -1;
    int m_current = 0;
    QPlainTextEdit *m_pane = nullptr;
    QLabel *m_position = nullptr;
    QWidget *m_divider = nullptr;
    LcOmVPBarSite *m_site = nullptr;
};
