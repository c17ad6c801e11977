/*
 * Keeps a list and a text pane in step with the comment element of the review state, and writes
 * the user's changes back to it. Init starts the watch; a change notice then leads through
 * NotifyElement to LoadFromElement, which copies the comments, selects the current row and fills
 * the pane through SetText. Selecting a row ends in SetText too, by way of OnItemChangedSel.
 * Display and commands share m_comments and m_current, which can change while a dialog is open, so
 * the commands look the element up again afterwards. BuildTemplate must have made the controls
 * before SetText can show a comment.
 */
#include "comments/LcOmMessageBoard.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include <ctime>
#include <memory>

#include "comment/LcOpComment.h"
#include "comment/LcOpCommentElement.h"
#include "comments/LcOmFindBar.h"
#include "comments/LcOmFindCommentList.h"
#include "comments/LcOmResizableEditDlg.h"
#include "doc/LcOmDoc.h"
#include "kernel/LcOpKernel.h"
#include "redline/LcOpRedlineTag.h"
#include "registry/LcUSysRegistry.h"
#include "standard/LcOpRedlineElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "file/LcUSysFile.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "viewpoints/LcOmVPBarSite.h"

using namespace LcOmDlgItemEnum;

namespace
{

// The template's size: the controls below are laid out on it.
constexpr int kTemplateWidth = 420;
constexpr int kTemplateHeight = 220;
// The position text's row above the list, and the divider's thickness.
constexpr int kPositionHeight = 18;
constexpr int kDividerHeight = 5;
constexpr int kListHeight = 110;

QString Wide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// Answers null without a state or while the element has no class, so callers need only one test
// before they touch the comments.
const LcOpCommentElement *CommentElement(const LcOpState *state)
{
    return state && LcOpCommentElement::GetClass() ? LcOpCommentElement::Get(state) : nullptr;
}

// The user name a new or edited comment takes; empty when it cannot be read.
void CurrentUser(LcUWideStringBuffer *user)
{
    LcUSysFile::GetUserNameW(user);
}

// The comment's body as the edit dialog takes it.
std::string BodyUtf8(const LcOpComment &comment)
{
    return Wide(comment.GetBody()).toStdString();
}

// One command of the context menu that the resources may lack.
struct MenuEntry
{
    unsigned id;
    const char *text;
};
constexpr MenuEntry kOffItem[] = {{LcOmMessageBoard::kCmdReply, "&Add Comment..."}};
constexpr MenuEntry kOnItem[] = {{LcOmMessageBoard::kCmdReply, "&Add Comment..."},
                                 {LcOmMessageBoard::kCmdEdit, "&Edit Comment..."},
                                 {LcOmMessageBoard::kCmdDelete, "&Delete Comment"}};

} // namespace

LcOmMessageBoard::LcOmMessageBoard(QWidget *)
{
    setObjectName(QStringLiteral("LcOmMessageBoard"));
    m_list.setObjectName(QStringLiteral("LcOmMessageBoardList"));
    LcOpCommentElement::Initialise();
}

LcOmMessageBoard::~LcOmMessageBoard()
{
    SaveColumns();
    m_list.removeEventFilter(this);
    // The list asks its owner for cell texts and icons, so the link is cut before the board's own
    // parts go away.
    m_list.SetOwnerData(nullptr);
    m_list.SetImageList(nullptr);
    EndWatch();
    // The list is a member: it must not also be deleted as a child.
    m_list.setParent(nullptr);
    LcOpCommentElement::Terminate();
}

QSize LcOmMessageBoard::BuildTemplate(QWidget *client, const char *)
{
    const int w = kTemplateWidth, h = kTemplateHeight;
    auto place = [](QWidget *control, int id, const QRect &rect) {
        LcOmDesktopResourceModule::SetControlId(control, id);
        control->setGeometry(rect);
    };
    // The position text at the top, the list below it, the divider, then
    // the pane taking the rest.
    m_position = new QLabel(client);
    place(m_position, kPositionId, QRect(4, 2, 120, kPositionHeight));
    const int listTop = kPositionHeight + 4;
    m_list.setParent(client);
    place(&m_list, kListId, QRect(4, listTop, w - 8, kListHeight));
    m_list.show();
    auto *divider = new QFrame(client);
    divider->setFrameShape(QFrame::HLine);
    divider->setCursor(Qt::SplitVCursor);
    m_divider = divider;
    const int dividerTop = listTop + kListHeight;
    place(m_divider, kDividerId, QRect(4, dividerTop, w - 8, kDividerHeight));
    m_pane = new QPlainTextEdit(client);
    m_pane->setReadOnly(true);
    // With the heights above, the list starts at 22, the divider at 132 and the pane at 137, which
    // leaves the pane 79 of the 220 after the margin of 4.
    const int paneTop = dividerTop + kDividerHeight;
    place(m_pane, kPaneId, QRect(4, paneTop, w - 8, h - paneTop - 4));
    return QSize(w, h);
}

int LcOmMessageBoard::Init(LcOpState *state)
{
    if (!state)
        return 0;
    BeginWatch(state, kPartsClear);
    if (const LcOpElementClass *comments = LcOpCommentElement::GetClass())
        AddWatch(comments);
    m_state = state;
    setWindowTitle(LayerText(kTitle, "Comments"));
    AddHDivider(kDividerId, eRT_ANCHOR, eRT_ANCHOR, eRT_SCALE, eRT_NONE);
    AddControl(kListId, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_DIVIDER);
    AddControl(kPaneId, eRT_ANCHOR, eRT_ANCHOR, eRT_DIVIDER, eRT_ANCHOR);
    ResizeControls();

    m_list.SetOwnerData(this);
    m_list.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list.setSelectionMode(QAbstractItemView::SingleSelection);
    // The order of these calls fixes the column numbers. GetCellText reads them as the Column
    // enum's values, body 0 to status 4, so a new column needs the same position in both places.
    LoadColumn("Body Width", 13149, 120);
    LoadColumn("Date Width", 13150, 75);
    LoadColumn("Author Width", 13151, 100);
    LoadColumn("Id Width", 43160, 100);
    LoadColumn("Status Width", 43161, 100);
    m_list.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&m_list, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint &at) { OnContextMenu(m_list.viewport()->mapToGlobal(at)); });
    // Only newly selected rows are acted on. Clearing the selection brings no selected range, so
    // the pane and m_current keep the last comment.
    QObject::connect(m_list.selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this](const QItemSelection &selected, const QItemSelection &) {
                         for (const QItemSelectionRange &range : selected)
                             for (int row = range.top(); row <= range.bottom(); ++row)
                                 OnItemChangedSel(row);
                     });
    // Lets eventFilter see the list's key presses before the list does.
    m_list.installEventFilter(this);
    // The comments already on show when the board starts.
    if (CommentElement(state))
        LoadFromElement();
    return 1;
}

void LcOmMessageBoard::LoadColumn(const char *valueName, unsigned titleId, int defaultWidth)
{
    LcUStringBuffer section;
    LcUSysRegistry::MakeSubSection(&section, kSection, kColumnSubSection);
    m_list.LoadColumn(section.GetString(), valueName, titleId, defaultWidth);
}

void LcOmMessageBoard::SaveColumns()
{
    // Without columns, as before Init, nothing is saved and the stored widths stay as they are.
    if (m_list.GetColumnCount() == 0)
        return;
    m_list.CacheColumnWidths();
    m_list.SaveColumns();
}

void LcOmMessageBoard::LoadFromElement()
{
    const LcOpCommentElement *element = CommentElement(m_state);
    // Without an element the board is emptied by the same path as a clearing notice from the
    // state. Before Init, with m_state null, Notify returns at once.
    if (!element) {
        Notify(kPartsClear, eACCESS_NOTIFY);
        return;
    }
    m_comments = element->GetComments();
    m_icon = element->GetKept();
    const LcOmImageList *images = nullptr;
    // Only a document supplies an image list, picked by the owner's name; with another kind of
    // state the list gets none.
    if (const auto *document = dynamic_cast<const LcOmDoc *>(m_state)) {
        LcUStringBuffer owner;
        LcUWideString::ExtractMultiString(element->GetText().GetString(), &owner);
        images = document->GetCommentImageList(owner.IsNull() ? "" : owner.GetString());
    }
    m_list.SetImageList(images);
    // The count has to be set before SelectComment, which ignores rows at or beyond it.
    m_list.SetItemCount(m_comments.Size());
    const int current = element->GetCurrentComment();
    const LcOpCommentList copy = m_comments;
    // Selecting a row already runs SetText through OnItemChangedSel. The direct call below is
    // still needed: a current of -1 selects nothing, and SetText then falls back to the last
    // comment.
    SelectComment(current);
    SetText(copy, current);
}

void LcOmMessageBoard::SetText(const LcOpCommentList &list, int index)
{
    m_current = index;
    if (&list != &m_comments)
        m_comments = list;
    m_list.RedrawItems(0, m_comments.Size() - 1);
    if (m_comments.Size() == 0 || index >= m_comments.Size()) {
        Clear();
        return;
    }
    // With three comments and an index of -1 the last one is shown: index and m_current become 2
    // and the position reads 3/3.
    if (index < 0) {
        index = m_comments.Size() - 1;
        m_current = index;
    }
    const LcOpComment &comment = *m_comments[index];
    m_pane->setPlainText(Wide(comment.GetBody()));
    LcUStringBuffer date, author;
    LcOmFindCommentList::GetCommentText(comment, LcOmFindCommentList::eCOLUMN_DATE, &date);
    LcOmFindCommentList::GetCommentText(comment, LcOmFindCommentList::eCOLUMN_AUTHOR, &author);
    m_list.setWindowTitle(QString::fromUtf8(date.IsNull() ? "" : date.GetString()) + QLatin1Char(' ') +
                          QString::fromUtf8(author.IsNull() ? "" : author.GetString()));
    m_position->setText(QStringLiteral("%1/%2").arg(index + 1).arg(m_comments.Size()));
    m_list.EnsureVisible(index);
}

void LcOmMessageBoard::Clear()
{
    if (m_pane)
        m_pane->clear();
    if (m_position)
        m_position->clear();
    m_list.setWindowTitle(QString());
}

void LcOmMessageBoard::SelectComment(int index)
{
    if (index < 0 || index >= m_list.GetItemCount())
        return;
    // Clearing first makes a row that is already selected count as newly selected, so its comment
    // is shown again.
    m_list.selectionModel()->clearSelection();
    m_list.SetItemSelected(index, true);
}

// The view is not looked at. The comments must already be loaded, as an index without a row
// changes nothing.
void LcOmMessageBoard::ShowComments(const LcOpSavedView *, int index)
{
    SelectComment(index);
}

void LcOmMessageBoard::CopyBuffer(char *buffer, const char *text, int size)
{
    LcOmFindBar::CopyBuffer(buffer, text, size);
}

QString LcOmMessageBoard::GetCellText(int row, int column)
{
    if (row < 0 || row >= m_comments.Size() || column < eCOLUMN_BODY || column > eCOLUMN_STATUS)
        return QString();
    LcUStringBuffer text;
    // The find list's columns start with the holder's name.
    LcOmFindCommentList::GetCommentText(*m_comments[row], column + 1, &text, kCellTextSize);
    // Two limits apply: the conversion stops after 260 UTF-16 units, and the copy keeps at most
    // 259 bytes plus the terminator. A body of 300 ASCII letters on one line therefore shows its
    // first 259.
    char buffer[kCellTextSize];
    CopyBuffer(buffer, text.IsNull() ? "" : text.GetString(), kCellTextSize);
    return QString::fromUtf8(buffer);
}

int LcOmMessageBoard::GetRowImage(int row)
{
    if (row < 0 || row >= m_comments.Size() || m_icon < 0)
        return -1;
    return m_icon;
}

void LcOmMessageBoard::OnItemChangedSel(int row)
{
    if (row < 0 || row >= m_comments.Size())
        return;
    m_current = row;
    const LcOpCommentList copy = m_comments;
    SetText(copy, row);
}

int LcOmMessageBoard::CanAddComment() const
{
    return CommentElement(m_state) != nullptr;
}

// The size test matters because SetText can leave m_current past the end of the list, for instance
// after the last comment was deleted.
int LcOmMessageBoard::CanEditComment() const
{
    return CommentElement(m_state) && m_current >= 0 && m_current < m_comments.Size();
}

int LcOmMessageBoard::CanDeleteComment() const
{
    return CommentElement(m_state) && m_list.GetSelectedItem() >= 0;
}

int LcOmMessageBoard::RunEditDialog(LcOmResizableEditDlg *dialog)
{
    return dialog->exec();
}

void LcOmMessageBoard::OnReply()
{
    if (!CommentElement(m_state))
        return;
    LcOmResizableEditDlg dialog(LcOmResizableEditDlg::kTemplate, nullptr, LcOpComment::eSTATUS_NEW, this);
    // The modal dialog runs its own event loop, during which the element may go away, so it is
    // looked up a second time.
    if (RunEditDialog(&dialog) == QDialog::Accepted && CommentElement(m_state)) {
        m_state->BeginEdit(nullptr);
        auto *kernel = dynamic_cast<LcOpKernel *>(m_state);
        // A state that is not a kernel cannot number the comment. It then gets id 0, for which
        // OnDeleteItem looks up no tag.
        auto *comment = new LcOpComment(kernel ? kernel->GetNextCommentId(1) : 0);
        LcUWideStringBuffer body;
        const std::u16string text = dialog.GetText().toStdU16String();
        body.SetString(reinterpret_cast<const unsigned short *>(text.c_str()), int(text.size()));
        comment->SetBody(body.GetString());
        comment->SetStatus(dialog.GetStatus());
        comment->SetTime(long(std::time(nullptr)));
        LcUWideStringBuffer user;
        CurrentUser(&user);
        if (user.GetLength() > 0)
            comment->SetUser(user.GetString());
        m_comments.PushBackOwn(comment);
        // The new comment, at the end of the list, is the current one.
        m_current = m_comments.Size() - 1;
        if (BeginWrite(LcOpCommentElement::GetClass(), 0)) {
            // The whole list is assigned, not just the new comment, so m_comments has to hold
            // everything the element is to keep.
            if (LcOpCommentElement *element = LcOpCommentElement::Edit(m_state, GetWriteLock()))
                element->EditComments() = m_comments;
            EndWrite(1);
        }
        m_state->EndEdit();
    }
    m_list.SetItemCount(m_comments.Size());
    SelectComment(m_current);
}

void LcOmMessageBoard::OnEditComment()
{
    if (!CanEditComment())
        return;
    // Held apart from m_current, which a reload or another selection may change while the dialog
    // is open.
    const int index = m_current;
    // Copies: the board's comments may be taken anew while the dialog runs.
    const std::string body = BodyUtf8(*m_comments[index]);
    const LcOpComment::EStatus status = m_comments[index]->GetStatus();
    LcOmResizableEditDlg dialog(LcOmResizableEditDlg::kTemplate, body.c_str(), status, this);
    if (RunEditDialog(&dialog) != QDialog::Accepted)
        return;
    const std::string text = dialog.GetText().toStdString();
    // An unchanged comment keeps its time and author.
    if (text == body && dialog.GetStatus() == status)
        return;
    const LcOpCommentElement *present = CommentElement(m_state);
    // The element may hold fewer comments after the dialog than before; if the index now lies
    // outside them, the edit is dropped.
    if (!present || index >= present->GetComments().Size())
        return;
    // Held to the end of the function, so body, time, status and user are written under one lock.
    // m_comments is not changed here; the new values reach it when NotifyElement reloads the
    // element.
    LcOpAutoLock lock(LcOpCommentElement::GetClass(), m_state, 0);
    LcOpCommentElement *element = LcOpCommentElement::Edit(m_state, lock);
    if (!element || index >= element->GetComments().Size())
        return;
    LcOpComment *edited = element->EditComments()[index];
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(text.c_str());
    edited->SetBody(wide.GetString());
    edited->SetTime(long(std::time(nullptr)));
    edited->SetStatus(dialog.GetStatus());
    LcUWideStringBuffer user;
    CurrentUser(&user);
    if (user.GetLength() > 0)
        edited->SetUser(user.GetString());
}

// Erases the element's comment at m_current, then the tag redline of the same id when the owner is
// kViewOwner. Both writes lie between one BeginEdit and EndEdit, so a single undo step covers the
// comment and its tag.
void LcOmMessageBoard::OnDeleteItem()
{
    const LcOpCommentElement *present = CommentElement(m_state);
    if (!present || m_current < 0 || m_current >= present->GetComments().Size())
        return;
    const int index = m_current;
    // Id and owner are read now because the erase below takes the comment away.
    const std::uint64_t id = present->GetComments()[index]->GetId();
    LcUStringBuffer owner;
    LcUWideString::ExtractMultiString(present->GetText().GetString(), &owner);
    const bool viewOwned = !owner.IsNull() && std::string(owner.GetString()) == kViewOwner;
    m_state->BeginEdit(nullptr);
    if (BeginWrite(LcOpCommentElement::GetClass(), 0)) {
        if (LcOpCommentElement *element = LcOpCommentElement::Edit(m_state, GetWriteLock())) {
            if (index < element->GetComments().Size())
                element->EditComments().Erase(element->EditComments().Begin() + index);
            m_comments = element->GetComments();
        }
        EndWrite(1);
    }
    m_list.SetItemCount(m_comments.Size());
    const LcOpCommentList copy = m_comments;
    // With three comments, deleting index 1 shows the one that followed it, as 2/2. Deleting index
    // 2 leaves the index equal to the size, and SetText clears the texts.
    SetText(copy, index);
    // BeginWrite stands last in the condition, so it is called only when the other tests hold, and
    // a successful call is matched by the EndWrite below. The first write has already ended by
    // then.
    if (id != 0 && viewOwned && LcOpRedlineElement::GetClass() &&
        BeginWrite(LcOpRedlineElement::GetClass(), 0)) {
        if (LcOpRedlineElement *redlines = LcOpRedlineElement::Edit(m_state, GetWriteLock())) {
            LcOpRedlineList &list = redlines->m_redlines;
            for (int i = 0; i < list.Size(); ++i) {
                const auto *tag = list[i] && list[i]->GetType() == LcOpRedline::eRL_TAG
                                      ? dynamic_cast<const LcOpRedlineTag *>(list[i])
                                      : nullptr;
                if (tag && tag->GetId() == id) {
                    list.Erase(list.Begin() + i);
                    break;
                }
            }
        }
        EndWrite(1);
    }
    m_state->EndEdit();
}

// The caller owns the returned menu. Entries are enabled once, from m_current and the selection at
// this moment, which is why OnContextMenu selects the clicked row before it calls this.
QMenu *LcOmMessageBoard::MakeContextMenu(int onItem) const
{
    auto *menu = new QMenu();
    LcOmDesktopResourceModule::Menu resource;
    const LcOmDesktopResourceModule *module = m_site ? m_site->GetResourceModule() : nullptr;
    const size_t popup = onItem ? 1 : 0;
    if (module && module->LoadMenu(kContextMenu, &resource) && resource.items.size() > popup &&
        resource.items[popup].popup) {
        LcOmDesktopResourceModule::BuildMenu(resource.items[popup].items, menu);
    } else if (onItem) {
        for (const MenuEntry &entry : kOnItem)
            menu->addAction(QString::fromUtf8(entry.text))->setData(entry.id);
    } else {
        for (const MenuEntry &entry : kOffItem)
            menu->addAction(QString::fromUtf8(entry.text))->setData(entry.id);
    }
    // The heading above a separator, with no command, as the default item.
    QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().front();
    // Goes before the first action, or at the end of an empty menu. With the heading inserted
    // before it, the menu reads heading, separator, commands.
    QAction *separator = new QAction(menu);
    separator->setSeparator(true);
    menu->insertAction(first, separator);
    QAction *heading = new QAction(LayerText(kMenuHeading, "Body"), menu);
    // An id of 0 makes choosing the heading the same as choosing nothing.
    heading->setData(0u);
    menu->insertAction(separator, heading);
    menu->setDefaultAction(heading);
    // Each command as the board would answer it now.
    for (QAction *action : menu->actions()) {
        const unsigned id = action->data().toUInt();
        if (id == kCmdReply)
            action->setEnabled(CanAddComment() != 0);
        else if (id == kCmdEdit)
            action->setEnabled(CanEditComment() != 0);
        else if (id == kCmdDelete)
            action->setEnabled(CanDeleteComment() != 0);
    }
    return menu;
}

unsigned LcOmMessageBoard::TrackPopup(QMenu *menu, const QPoint &globalPoint)
{
    QAction *chosen = menu->exec(globalPoint);
    return chosen ? chosen->data().toUInt() : 0u;
}

void LcOmMessageBoard::OnContextMenu(const QPoint &globalPoint)
{
    if (!CommentElement(m_state))
        return;
    const int row = m_list.HitTest(m_list.viewport()->mapFromGlobal(globalPoint));
    const int selected = m_list.GetSelectedItem();
    if (row >= 0)
        SelectComment(row);
    std::unique_ptr<QMenu> menu(MakeContextMenu(row >= 0));
    // A clicked row is already current through its selection. Off the rows this sets -1, so that
    // edit and delete find no comment.
    m_current = row;
    // Passing the flags on keeps the menu a popup window; setParent without them would turn it
    // into an ordinary child widget.
    menu->setParent(window(), menu->windowFlags());
    const unsigned id = TrackPopup(menu.get(), globalPoint);
    if (id && !OnCmdMsg(id) && m_site)
        m_site->SendCommand(id);
    // With row 4 selected and row 1 clicked, the command acts on row 1 and row 4 is selected again
    // afterwards. If nothing was selected, the value is negative and this does nothing.
    SelectComment(selected);
}

bool LcOmMessageBoard::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key is consumed here, so the list does not handle it as well; other events go on
    // to the base class.
    if (watched == &m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        OnDeleteItem();
        return true;
    }
    return LcOmResizableDialogBar::eventFilter(watched, event);
}

// An answer of 1 means the command was taken, even if its handler found nothing to do. On 0,
// OnContextMenu passes the id to the site.
int LcOmMessageBoard::OnCmdMsg(unsigned id)
{
    switch (id) {
    case kCmdReply:
        OnReply();
        return 1;
    case kCmdEdit:
        OnEditComment();
        return 1;
    case kCmdDelete:
        OnDeleteItem();
        return 1;
    default:
        return 0;
    }
}

int LcOmMessageBoard::OnUpdateCmdUI(LcOmCmdUI *cmdUI)
{
    switch (cmdUI->GetID()) {
    case kCmdReply:
        cmdUI->Enable(CanAddComment() != 0);
        return 1;
    case kCmdEdit:
        cmdUI->Enable(CanEditComment() != 0);
        return 1;
    case kCmdDelete:
        cmdUI->Enable(CanDeleteComment() != 0);
        return 1;
    default:
        return 0;
    }
}

void LcOmMessageBoard::Notify(unsigned parts, Access access)
{
    // One bit in common with kPartsClear is enough to empty the board.
    if (access != eACCESS_NOTIFY || !(parts & kPartsClear) || !m_state)
        return;
    m_comments.Clear();
    // With -1, edit and delete find no comment until the next load or selection sets a valid
    // index.
    m_current = -1;
    m_list.SetItemCount(0);
    m_list.viewport()->update();
    Clear();
}

void LcOmMessageBoard::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access access)
{
    // The null test is needed because GetClass may answer null too, and two nulls would compare
    // equal.
    if (access != eACCESS_NOTIFY || !elementClass || elementClass != LcOpCommentElement::GetClass())
        return;
    LoadFromElement();
}
