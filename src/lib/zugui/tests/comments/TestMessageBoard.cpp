// The comments board over a real review document on the test display: the
// comment element's comments in the list (a cell up to the first control
// character, cut on a character boundary) and the pane (the whole body),
// the position text, the commands' states, a reply typed through xdotool
// that takes the kernel's next id, the time and the user's name as one undo
// step, edits that change only what changed, and deletes that take a saved
// view's tag redline of the same id with them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../viewpoints/VPBarFixture.h"
#include "TkTestRunProgram.h"
#include "comment/LcOpComment.h"
#include "comment/LcOpCommentElement.h"
#include "comments/LcOmFindCommentList.h"
#include "comments/LcOmMessageBoard.h"
#include "comments/LcOmResizableEditDlg.h"
#include "kernelex/LcOpKernelEx.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "standard/LcOpRedlineElement.h"
#include "string/LcUStringBuffer.h"
#include "text/LcOmImageList.h"
#include "../DisplayWait.h"

using namespace vpbartest;

namespace
{

// Plain data for one comment. MakeComment turns it into the kernel's object, casting the status,
// so a test can also give a number that has no status text.
struct CommentData
{
    std::u16string body;
    std::u16string user;
    std::int64_t time;
    std::uint64_t id;
    int status;
};

// The result comes from new and belongs to the caller, who gives it to a list through PushBackOwn
// or holds it in a unique_ptr.
LcOpComment *MakeComment(const CommentData &data)
{
    auto *comment = new LcOpComment(data.id);
    comment->SetBody(reinterpret_cast<const unsigned short *>(data.body.c_str()));
    comment->SetUser(reinterpret_cast<const unsigned short *>(data.user.c_str()));
    comment->SetTime(long(data.time));
    comment->SetStatus(LcOpComment::EStatus(data.status));
    return comment;
}

std::string Utf8(const std::u16string &text)
{
    return QString::fromStdU16String(text).toStdString();
}

// A board whose edit dialog and context menu the test answers.
class TestBoard : public LcOmMessageBoard
{
public:
    // Given: fills the dialog and answers for it; unset: runs it modally.
    std::function<int(LcOmResizableEditDlg *)> m_dialog;
    // Counts every dialog the board asked for, answered or modal. It lets a test show that a
    // command stopped before opening one.
    int m_dialogs = 0;
    // The last menu's entries (0 for the heading, -1 for a separator), its
    // default entry, and the command to choose.
    std::vector<int> m_menu;
    // All bits set means that the menu had no default entry. Zero can't serve for that, because it
    // is the value of the heading.
    unsigned m_default = ~0u;
    // Zero stands for a menu closed without a choice, so unless a test sets a command here the
    // menu runs nothing.
    unsigned m_choose = 0;
    int m_menus = 0;

protected:
    // With m_dialog unset the base class runs the dialog modally, which the typed reply needs.
    // Otherwise the dialog is shown without waiting, and the function given fills it and returns
    // the result code.
    int RunEditDialog(LcOmResizableEditDlg *dialog) override
    {
        ++m_dialogs;
        if (!m_dialog)
            return LcOmMessageBoard::RunEditDialog(dialog);
        dialog->show();
        return m_dialog(dialog);
    }
    // Opens no menu. It copies the entries while the menu exists and answers with m_choose, as if
    // the user had picked that command.
    unsigned TrackPopup(QMenu *menu, const QPoint &) override
    {
        ++m_menus;
        m_menu.clear();
        // The command number is kept in the action's data. The heading has none there, and an
        // empty QVariant reads as 0.
        for (QAction *action : menu->actions())
            m_menu.push_back(action->isSeparator() ? -1 : int(action->data().toUInt()));
        m_default = menu->defaultAction() ? menu->defaultAction()->data().toUInt() : ~0u;
        return m_choose;
    }
};

// Adds a message board to the document m_doc and the frame m_frame that the base class provides.
// The board isn't made in SetUp, since some tests must fill the comment element or the settings
// before it starts.
class MessageBoardTest : public VPBarTest
{
public:
    void TearDown() override
    {
        // The board sits in the frame and follows the document, so it must be gone before the base
        // class takes those down.
        m_board.reset();
        VPBarTest::TearDown();
    }

    void MakeBoard()
    {
        m_board = std::make_unique<TestBoard>();
        m_board->SetSite(this);
        ASSERT_EQ(
            m_board->Create(m_frame.get(), LcOmMessageBoard::kTemplate, 1, 1, 0, LcOmMessageBoard::kBarId),
            1);
        m_frame->addDockWidget(Qt::BottomDockWidgetArea, m_board.get());
        m_frame->show();
        ASSERT_TRUE(displaywait::Exposed(m_frame.get()));
        // Comes last, when the board is already on the screen. It ties the board to the document
        // and takes over comments that are there by then.
        ASSERT_EQ(m_board->Init(m_doc.get()), 1);
    }

    // The comment element as a holder's owner fills it.
    void Fill(const char *owner, const std::vector<CommentData> &comments, int icon, int current)
    {
        // Edit needs this lock. It is held to the end of the method, and callers look at the board
        // right after Fill returns.
        LcOpAutoLock lock(LcOpCommentElement::GetClass(), m_doc.get(), 0);
        LcOpCommentElement *element = LcOpCommentElement::Edit(m_doc.get(), lock);
        ASSERT_NE(element, nullptr);
        LcUWideStringBuffer name;
        name.SetFromUTF8String(owner);
        element->SetText(name.GetString());
        // Old comments go first, so a test can call Fill for each of its cases without rows adding
        // up.
        element->EditComments().Clear();
        for (const CommentData &data : comments)
            element->EditComments().PushBackOwn(MakeComment(data));
        // The icon number given here is what the board answers for its rows, with -1 for no icon.
        element->SetKept(icon);
        element->SetCurrentComment(current);
    }
    // Null when the document has no comment element, so tests that expect one must have filled it
    // or chosen a saved view first.
    const LcOpCommentElement *Element() const { return LcOpCommentElement::Get(m_doc.get()); }
    std::string Cell(int row, int column) { return m_board->GetCellText(row, column).toStdString(); }
    std::string Pane() const { return m_board->GetPane()->toPlainText().toStdString(); }
    std::string Position() const { return m_board->GetPosition()->text().toStdString(); }

    std::unique_ptr<TestBoard> m_board;
};

// Three comments that differ in every field, so a mix-up of rows shows whichever field is
// compared. The middle one has id 12 and status 1, which later tests rely on.
std::vector<CommentData> Three()
{
    return {{u"first", u"ann", 1700000000, 11, 0},
            {u"second", u"bob", 1700000100, 12, 1},
            {u"third", u"cy", 1700000200, 13, 3}};
}

// Formats the date through the function the find list uses. The expected text then agrees in any
// time zone or date format, at the price of not checking the format itself.
std::string DateText(std::int64_t time)
{
    LcOpComment comment(0);
    comment.SetTime(long(time));
    LcUStringBuffer text;
    LcOmFindCommentList::GetCommentText(comment, LcOmFindCommentList::eCOLUMN_DATE, &text);
    return text.IsNull() ? std::string() : text.GetString();
}

} // namespace

TEST_F(MessageBoardTest, ACellShowsUpToTheFirstControlCharacterCutOnACharacterAndThePaneTheWholeBody)
{
    MakeBoard();
    // 200 two-byte letters: the cell's 259 bytes end on a whole letter; 100
    // four-byte signs (pairs of UTF-16 units) likewise.
    std::u16string letters(200, u'\u00e9');
    std::u16string signs;
    for (int i = 0; i < 100; ++i)
        signs += u"\U0001F600";
    // Ten megabytes of lines after a short first one.
    std::u16string huge = u"head line\n";
    // A line of 100 characters with its break. Starting from the ten of the head line, 104858 of
    // them are added before the text passes 10 * 1024 * 1024 characters.
    const std::u16string line = std::u16string(99, u'x') + u'\n';
    while (huge.size() < 10u * 1024 * 1024)
        huge += line;
    const struct
    {
        const char *what;
        std::u16string body;
        // Limits in numbers: 129 letters of two bytes make 258 bytes, and one more would need 260,
        // above 259. 64 signs of four bytes make 256, and each takes two UTF-16 units, hence the
        // factor 2.
        std::string cell;
    } cases[] = {
        {"lines", u"first line\nsecond line\nthird", "first line"},
        {"a carriage return", u"one\rtwo", "one"},
        {"a tab", u"before\tafter", "before"},
        {"a delete character", u"keep\x7fgone", "keep"},
        {"a break first", u"\nall after", ""},
        {"two-byte letters", letters, Utf8(letters.substr(0, 129))},
        {"pairs", signs, Utf8(signs.substr(0, 2 * 64))},
        {"ten megabytes", huge, "head line"},
    };
    // All of them carry id 1. That does no harm, because the board addresses rows by position
    // here.
    std::vector<CommentData> comments;
    for (const auto &c : cases)
        comments.push_back({c.body, u"ann", 1700000000, 1, 0});
    Fill("test owner", comments, -1, 0);
    ASSERT_EQ(m_board->GetList()->GetItemCount(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(Cell(int(i), LcOmMessageBoard::eCOLUMN_BODY), cases[i].cell);
        // One byte of the cell size is kept for the closing zero, so the text may be one shorter
        // at most.
        EXPECT_LE(Cell(int(i), LcOmMessageBoard::eCOLUMN_BODY).size(),
                  size_t(LcOmMessageBoard::kCellTextSize - 1));
        m_board->SelectComment(int(i));
        EXPECT_EQ(m_board->GetCurrent(), int(i));
        // The pane keeps every line; a lone carriage return breaks one too.
        QString whole = QString::fromStdU16String(cases[i].body);
        // The expected text is brought to line feeds, because the pane gives each of its line
        // breaks back as one.
        whole.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        EXPECT_EQ(m_board->GetPane()->toPlainText(), whole);
    }
    // The list paints every row; the big body's cell is its first line.
    m_board->GetList()->repaint();
    const int last = int(std::size(cases)) - 1;
    // Asks the model as the view does when it paints, so the shortening is checked on that path as
    // well as through GetCellText.
    EXPECT_EQ(m_board->GetList()->model()->data(m_board->GetList()->model()->index(last, 0)).toString(),
              QStringLiteral("head line"));
}

TEST_F(MessageBoardTest, TheColumnsShowDateAuthorIdAndStatusInTheStandardWay)
{
    MakeBoard();
    // Edge values: id 0 shows as dots, the largest 64-bit id in full without turning negative, and
    // status 7, which has no text of its own, as dots.
    Fill("test owner",
         {{u"a", u"ann", 1700000000, 0, 2}, {u"b", u"bob", 1700003600, 18446744073709551615u, 7}}, -1, 0);
    const struct
    {
        // Column 5 lies after the last column and row 2 after the last comment. Both must give an
        // empty text instead of reading outside the list.
        int row, column;
        std::string text;
    } cases[] = {
        {0, LcOmMessageBoard::eCOLUMN_DATE, DateText(1700000000)},
        {0, LcOmMessageBoard::eCOLUMN_AUTHOR, "ann"},
        {0, LcOmMessageBoard::eCOLUMN_ID, "..."},
        {1, LcOmMessageBoard::eCOLUMN_ID, "18446744073709551615"},
        {1, LcOmMessageBoard::eCOLUMN_STATUS, "..."},
        {1, 5, ""},
        {2, LcOmMessageBoard::eCOLUMN_BODY, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Cell(c.row, c.column), c.text) << c.row << "," << c.column;
    LcUWideStringBuffer approved;
    LcOmFindCommentList::GetStatusText(2, &approved);
    EXPECT_EQ(Cell(0, LcOmMessageBoard::eCOLUMN_STATUS),
              Utf8(reinterpret_cast<const char16_t *>(approved.GetString())));
    // Guards the date comparison above: had DateText answered nothing, an empty cell would have
    // passed as correct.
    EXPECT_FALSE(DateText(1700000000).empty());
}

TEST_F(MessageBoardTest, SetTextShowsTheCommentAtItsPlaceAndTheLastForANegativeIndex)
{
    MakeBoard();
    Fill("test owner", Three(), -1, 0);
    // A list apart from the element's own, since SetText shows whatever comments it is handed.
    LcOpCommentList list;
    for (const CommentData &data : Three())
        list.PushBackOwn(MakeComment(data));
    const struct
    {
        int index;
        std::string pane, position;
        // For index 3, one past the end, the pane and the position are cleared but the current
        // index stays at 3. Index -1 is turned into the last one, 2.
        int current;
    } cases[] = {
        {-1, "third", "3/3", 2},
        {1, "second", "2/3", 1},
        {0, "first", "1/3", 0},
        // No comment there: everything is cleared.
        {3, "", "", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        m_board->SetText(list, c.index);
        EXPECT_EQ(Pane(), c.pane);
        EXPECT_EQ(Position(), c.position);
        EXPECT_EQ(m_board->GetCurrent(), c.current);
    }
    // The date and author are the list's own text.
    m_board->SetText(list, 1);
    // The list's window title carries the date and author of the comment on show, with a space
    // between them.
    EXPECT_EQ(m_board->GetList()->windowTitle().toStdString(), DateText(1700000100) + " bob");
    m_board->SetText(LcOpCommentList(), 0);
    EXPECT_EQ(Pane(), "");
    EXPECT_EQ(m_board->GetComments().Size(), 0);
    EXPECT_EQ(m_board->GetList()->windowTitle().toStdString(), "");
}

TEST_F(MessageBoardTest, TheBoardFollowsTheCommentElementAndEmptiesOnALoad)
{
    // Two images, so that icon 1 used below is a valid index. They are registered under the
    // owner's name, by which the board looks them up.
    LcOmImageList icons(16, 15);
    icons.Add(QImage(16, 15, QImage::Format_ARGB32));
    icons.Add(QImage(16, 15, QImage::Format_ARGB32));
    m_doc->AddCommentImageList("test owner", icons);
    // Comments on show before the board starts are taken at Init.
    Fill("test owner", Three(), 1, 1);
    // Made after Fill on purpose: the board gets no change notice for these comments and has to
    // read them in Init.
    MakeBoard();
    EXPECT_EQ(m_board->GetList()->GetItemCount(), 3);
    EXPECT_EQ(m_board->GetList()->GetSelectedItem(), 1);
    EXPECT_EQ(Pane(), "second");
    EXPECT_EQ(Position(), "2/3");
    // The number passed to Fill as the icon, not the number of the row or of the current comment.
    EXPECT_EQ(m_board->GetRowImage(0), 1);
    EXPECT_EQ(m_board->GetList()->GetImageList(), m_doc->GetCommentImageList("test owner"));

    // Another holder: its comments, no icon and no image list.
    Fill("other", {{u"only", u"dee", 1700000000, 5, 0}}, -1, 0);
    EXPECT_EQ(m_board->GetList()->GetItemCount(), 1);
    EXPECT_EQ(Pane(), "only");
    EXPECT_EQ(Position(), "1/1");
    EXPECT_EQ(m_board->GetRowImage(0), -1);
    // The list must let go of the former holder's images, as nothing is registered for the owner
    // "other".
    EXPECT_EQ(m_board->GetList()->GetImageList(), nullptr);

    // A chosen row becomes current.
    Fill("test owner", Three(), 1, 0);
    m_board->GetList()->SetItemSelected(2, true);
    EXPECT_EQ(m_board->GetCurrent(), 2);
    EXPECT_EQ(Pane(), "third");

    // The scene's parts empty it.
    {
        LcOpAutoLock lock(m_doc.get(), 0x10000000);
    }
    // The notice is delivered by hand. The comment element still exists afterwards, so it is the
    // notice itself that empties the board.
    m_board->Notify(LcOmMessageBoard::kPartsClear, LcOpNotify::eACCESS_NOTIFY);
    EXPECT_EQ(m_board->GetList()->GetItemCount(), 0);
    EXPECT_EQ(m_board->GetCurrent(), -1);
    EXPECT_EQ(Pane(), "");
    EXPECT_EQ(Position(), "");

    // The element gone: the board is empty and its commands are disabled.
    Fill("test owner", Three(), 1, 0);
    {
        // Deleting needs the same lock as editing. The inner block ends it before the checks, so
        // the board has had the news by then.
        LcOpAutoLock lock(LcOpCommentElement::GetClass(), m_doc.get(), 0);
        LcOpCommentElement::Delete(m_doc.get(), lock);
    }
    EXPECT_EQ(m_board->GetList()->GetItemCount(), 0);
    EXPECT_EQ(Pane(), "");
}

TEST_F(MessageBoardTest, WithoutACommentElementNothingRuns)
{
    MakeBoard();
    ASSERT_EQ(Element(), nullptr);
    // Would accept a dialog if one came up, so the count of zero further down shows that none was
    // opened.
    m_board->m_dialog = [](LcOmResizableEditDlg *) { return int(QDialog::Accepted); };
    for (unsigned id :
         {LcOmMessageBoard::kCmdReply, LcOmMessageBoard::kCmdEdit, LcOmMessageBoard::kCmdDelete}) {
        LcOmCmdUI ui(id);
        // The answer 1 says that the command belongs to the board, even though it is disabled. A
        // command of others gets 0, from this method and from OnCmdMsg alike.
        ASSERT_EQ(m_board->OnUpdateCmdUI(&ui), 1);
        EXPECT_FALSE(ui.m_enabled) << id;
        EXPECT_EQ(m_board->OnCmdMsg(id), 1);
    }
    EXPECT_EQ(m_board->m_dialogs, 0);
    // The reply command must not create the element on its own.
    EXPECT_EQ(Element(), nullptr);
    m_board->OnContextMenu(m_board->GetList()->viewport()->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(m_board->m_menus, 0);
    // Other commands are not the board's.
    LcOmCmdUI other(43000);
    EXPECT_EQ(m_board->OnUpdateCmdUI(&other), 0);
    EXPECT_EQ(m_board->OnCmdMsg(43000), 0);

    // With comments: add always, edit with a current comment, delete with
    // a chosen row.
    Fill("test owner", Three(), -1, -1);
    // Clears the chosen row but not the current comment. Fill passed -1, which makes the last
    // comment current, so editing stays possible while deleting has no row to act on.
    m_board->GetList()->clearSelection();
    const struct
    {
        unsigned id;
        bool enabled;
    } cases[] = {{LcOmMessageBoard::kCmdReply, true},
                 {LcOmMessageBoard::kCmdEdit, true},
                 {LcOmMessageBoard::kCmdDelete, false}};
    for (const auto &c : cases) {
        LcOmCmdUI ui(c.id);
        m_board->OnUpdateCmdUI(&ui);
        EXPECT_EQ(ui.m_enabled, c.enabled) << c.id;
    }
    m_board->SelectComment(0);
    LcOmCmdUI remove(LcOmMessageBoard::kCmdDelete);
    m_board->OnUpdateCmdUI(&remove);
    EXPECT_TRUE(remove.m_enabled);
}

TEST_F(MessageBoardTest, TheContextMenuOffersTheRowsCommandsUnderAHeadingAndGivesTheSelectionBack)
{
    MakeBoard();
    Fill("test owner", Three(), -1, 0);
    m_board->SelectComment(0);
    const QRect row2 = m_board->GetList()->GetItemRect(2);
    ASSERT_FALSE(row2.isEmpty());
    const QWidget *viewport = m_board->GetList()->viewport();
    // The entries are listed as TestBoard::TrackPopup records them: 0 is the heading, -1 the
    // separator, the rest are command numbers. Away from the rows a single command remains.
    const struct
    {
        const char *what;
        // Positions inside the viewport. The second lies three pixels above its lower edge, which
        // three rows don't reach.
        QPoint at;
        std::vector<int> entries;
    } cases[] = {
        {"on a row", row2.center(), {0, -1, 43245, 43502, 43246}},
        {"below the rows", QPoint(5, viewport->height() - 3), {0, -1, 43245}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_board->OnContextMenu(viewport->mapToGlobal(c.at));
        EXPECT_EQ(m_board->m_menu, c.entries);
        EXPECT_EQ(m_board->m_default, 0u);
        // Although the menu was opened over row 2, the selection is back on row 0 once it closes.
        EXPECT_EQ(m_board->GetList()->GetSelectedItem(), 0);
    }
    // A command chosen on a row runs on that row: delete takes the third.
    m_board->m_choose = LcOmMessageBoard::kCmdDelete;
    // Row 0 is selected at this moment, yet the third comment must go: the command runs while the
    // row under the mouse is the chosen one.
    m_board->OnContextMenu(viewport->mapToGlobal(row2.center()));
    ASSERT_EQ(Element()->GetComments().Size(), 2);
    EXPECT_EQ(Utf8(Element()->GetComments()[0]->GetBody()), "first");
    EXPECT_EQ(Utf8(Element()->GetComments()[1]->GetBody()), "second");
}

TEST_F(MessageBoardTest, AnEditChangesTheCurrentCommentOnlyWhenTextOrStatusChanged)
{
    MakeBoard();
    std::string user;
    // Asks the system for the login name, which an edited comment must carry as its author. The
    // output ends in a line break, so that is trimmed off.
    ASSERT_EQ(TkTestRunProgram({"id", "-un"}, &user), 0);
    while (!user.empty() && (user.back() == '\n' || user.back() == ' '))
        user.pop_back();
    // The starting point is always "second" with status 1. "Cancelled" alters both fields and must
    // still change nothing, and "Second" differs from the original by one capital.
    const struct
    {
        const char *what;
        bool ok;
        std::string text;
        int status;
        bool changed;
    } cases[] = {
        {"the same", true, "second", 1, false},           {"cancelled", false, "other", 2, false},
        {"a new status", true, "second", 3, true},        {"case counts", true, "Second", 1, true},
        {"a new text", true, "second, revised", 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Filled again for each case, so that the edit before it leaves no trace.
        Fill("test owner", Three(), -1, 1);
        ASSERT_EQ(m_board->GetCurrent(), 1);
        std::string title;
        // Checks first that the dialog opens with the current comment's text and status, then
        // enters the new values, and at last presses OK or gives up.
        m_board->m_dialog = [&](LcOmResizableEditDlg *dialog) {
            title = dialog->windowTitle().toStdString();
            EXPECT_EQ(dialog->GetTextEdit()->toPlainText().toStdString(), "second");
            EXPECT_EQ(dialog->GetStatusBox()->currentIndex(), 1);
            dialog->GetTextEdit()->setPlainText(QString::fromStdString(c.text));
            dialog->GetStatusBox()->setCurrentIndex(c.status);
            // The fields are already altered here, so this shows that a cancelled dialog's
            // contents are dropped.
            if (!c.ok) {
                dialog->reject();
                return int(QDialog::Rejected);
            }
            dialog->GetOkButton()->click();
            return dialog->result();
        };
        // The comment is stamped with the current time, which can't be known exactly. Two readings
        // around the edit give the range it must fall in.
        const std::time_t before = std::time(nullptr);
        m_board->OnEditComment();
        const std::time_t after = std::time(nullptr);
        LcUWideStringBuffer fallback;
        // The same look-up as for the real title: the text from the resources if there is one, and
        // this default if not.
        fallback.SetFromUTF8String(LcOmResizableEditDlg::kTitleDefault);
        EXPECT_EQ(title, Utf8(reinterpret_cast<const char16_t *>(LcUResource::FindString(
                             LcOmResizableEditDlg::kTitleKey, fallback.GetString()))));
        const LcOpComment &edited = *Element()->GetComments()[1];
        if (c.changed) {
            EXPECT_EQ(Utf8(edited.GetBody()), c.text);
            EXPECT_EQ(int(edited.GetStatus()), c.status);
            EXPECT_GE(edited.GetTime(), before);
            EXPECT_LE(edited.GetTime(), after);
            EXPECT_EQ(Utf8(edited.GetUser()), user);
            // An edit keeps the identity of the comment: text, status, time and user are new, but
            // the id stays.
            EXPECT_EQ(edited.GetId(), 12u);
            // The board shows the element's new text.
            EXPECT_EQ(Cell(1, LcOmMessageBoard::eCOLUMN_BODY), c.text);
        } else {
            // Compares the whole comment with a fresh copy of the original. The temporary
            // unique_ptr frees that copy at the end of the statement.
            EXPECT_EQ(*Element()->GetComments()[1], *std::unique_ptr<LcOpComment>(MakeComment(Three()[1])));
        }
        // The other comments are untouched.
        EXPECT_EQ(Utf8(Element()->GetComments()[0]->GetBody()), "first");
        EXPECT_EQ(Utf8(Element()->GetComments()[2]->GetBody()), "third");
    }
}

// The reply typed as a user does: xdotool types into the dialog on the test
// display and clicks OK. The comment goes to the saved view through the
// view watcher, and one undo takes it away again.
TEST_F(MessageBoardTest, AReplyTypedIntoTheDialogIsANewCommentAndOneUndoStep)
{
    // One saved view at the top level, at index 0. Later calls fetch it again by that path, before
    // and after the undo.
    Insert(P({}), 0, View("a", 4.0));
    {
        LcUWideStringBuffer body;
        body.SetFromUTF8String("earlier");
        At(P({0}))->AddComment(body.GetString(), 900);
    }
    MakeBoard();
    // Choosing the view brings its comment into the comment element, from where the board takes
    // its single row.
    m_doc->SetCurrentSavedView(At(P({0})));
    ASSERT_EQ(Element()->GetComments().Size(), 1);
    ASSERT_EQ(m_board->GetList()->GetItemCount(), 1);
    // Read before the undo list is emptied: the kernel reads the counter
    // under a write lock.
    const std::uint64_t nextId = m_doc->GetNextCommentId(0);
    // Leaves an empty undo list, so that one Undo followed by an empty list proves the reply to be
    // a single step.
    m_doc->ClearUndo();
    std::string user;
    ASSERT_EQ(TkTestRunProgram({"id", "-un"}, &user), 0);
    while (!user.empty() && (user.back() == '\n' || user.back() == ' '))
        user.pop_back();

    const std::string typed = "Looks right to me";
    // Waits for the dialog on the screen, types, waits for the text, then
    // clicks OK; gives up (Cancel) after the guard.
    QDeadlineTimer guard(60000);
    // 0 while waiting for the dialog, 1 once the typing was started, 2 once the click was sent.
    // Ending at 2 shows that OK was pressed with the mouse and that the guard didn't cut in.
    int step = 0;
    // Called by the timer from inside the modal dialog's own event loop, as OnReply doesn't return
    // until the dialog closes. Each call does one step at most and then lets the dialog work.
    std::function<void()> drive = [&] {
        auto *dialog = dynamic_cast<LcOmResizableEditDlg *>(QApplication::activeModalWidget());
        if (guard.hasExpired()) {
            if (dialog)
                dialog->reject();
            return;
        }
        // xdotool sends its keys to whichever window has the focus. Typing before the dialog is on
        // the screen and its text field focused would lose letters or send them elsewhere.
        if (dialog && step == 0 && dialog->windowHandle() && dialog->windowHandle()->isExposed() &&
            QGuiApplication::focusWindow() == dialog->windowHandle() && dialog->GetTextEdit()->hasFocus()) {
            // Advanced before the program is run, so a later tick can't type the text a second
            // time.
            step = 1;
            TkTestRunProgram({"xdotool", "type", "--delay", "1", typed});
        } else if (dialog && step == 1 && dialog->GetTextEdit()->toPlainText().toStdString() == typed) {
            step = 2;
            // The click needs screen coordinates, whereas the button's rectangle is relative to
            // the button.
            const QPoint ok = dialog->GetOkButton()->mapToGlobal(dialog->GetOkButton()->rect().center());
            TkTestRunProgram({"xdotool", "mousemove", "--sync", std::to_string(ok.x()),
                              std::to_string(ok.y()), "click", "1"});
        }
    };
    // A timer of the test's own, so that nothing of it runs after the test.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, drive);
    // Has to run before OnReply, because the next line of this test isn't reached while the dialog
    // is open.
    driver.start(20);
    const std::time_t before = std::time(nullptr);
    m_board->OnReply();
    const std::time_t after = std::time(nullptr);
    driver.stop();
    ASSERT_EQ(step, 2);
    EXPECT_EQ(m_board->m_dialogs, 1);

    ASSERT_EQ(Element()->GetComments().Size(), 2);
    const LcOpComment &reply = *Element()->GetComments()[1];
    EXPECT_EQ(Utf8(reply.GetBody()), typed);
    // The id read before the reply was made, so the reply took the kernel's next number and
    // skipped none.
    EXPECT_EQ(reply.GetId(), nextId);
    EXPECT_GE(reply.GetTime(), before);
    EXPECT_LE(reply.GetTime(), after);
    EXPECT_EQ(Utf8(reply.GetUser()), user);
    EXPECT_EQ(int(reply.GetStatus()), 0);
    EXPECT_EQ(m_board->GetList()->GetItemCount(), 2);
    // The new comment becomes the chosen row, at the end of the list.
    EXPECT_EQ(m_board->GetList()->GetSelectedItem(), 1);
    // The saved view holds it.
    const LcOpSavedView *view = At(P({0}));
    ASSERT_EQ(view->GetComments().Size(), 2);
    EXPECT_EQ(Utf8(view->GetComments()[1]->GetBody()), typed);

    // One undo step takes it back out of the saved view.
    ASSERT_EQ(m_doc->Undo(), 1);
    // The view is fetched anew by its path after each undo and redo, and no pointer from before is
    // used again.
    EXPECT_EQ(At(P({0}))->GetComments().Size(), 1);
    EXPECT_TRUE(m_doc->GetUndoList().IsEmpty());
    // And one redo brings it back.
    ASSERT_EQ(m_doc->Redo(), 1);
    ASSERT_EQ(At(P({0}))->GetComments().Size(), 2);
    EXPECT_EQ(Utf8(At(P({0}))->GetComments()[1]->GetBody()), typed);
    // The id stays taken: the next comment gets a new one.
    EXPECT_GT(m_doc->GetNextCommentId(0), nextId);
}

// Every case builds a view with tags 3 and 1 and four comments with the ids 0, 3, 1 and 7. It
// deletes one comment and compares the ids of the tags that are left.
TEST_F(MessageBoardTest, DeletingASavedViewsCommentDeletesTheTagOfItsIdAndOneWithIdZeroNone)
{
    const struct
    {
        const char *what;
        // The position in the list, not the id: index 1 is the comment with id 3, so tag 1
        // remains, and index 2 is the one with id 1, so tag 3 remains.
        int comment;
        std::vector<std::uint64_t> tags;
    } cases[] = {
        {"tag 3's comment", 1, {1}},
        {"tag 1's comment", 2, {3}},
        {"a comment without an id", 0, {3, 1}},
        {"an id no tag has", 3, {3, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DeleteViews();
        LcOpView *view = View("a", 4.0);
        // Gives the order line, tag 3, line, tag 1. The lines show that a delete takes the
        // matching tag and no neighbour, and the tags left over are expected in this order.
        for (std::uint64_t id : {3u, 1u}) {
            view->EditRedlines()->PushBackOwn(new LcOpRedlineLine(LcLPos2f(0, 0), LcLPos2f(1, 1)));
            view->EditRedlines()->PushBackOwn(new LcOpRedlineTag(
                id, LcLPos2f(0.1f, 0.1f), LcLPos2f(0.2f, 0.2f), 0, LcLPos3f(), 0, LcLBox3f()));
        }
        for (auto [body, id] : std::vector<std::pair<const char *, std::uint64_t>>{
                 {"untied", 0}, {"on tag 3", 3}, {"on tag 1", 1}, {"on 7", 7}}) {
            LcUWideStringBuffer wide;
            wide.SetFromUTF8String(body);
            view->AddComment(wide.GetString(), id);
        }
        Insert(P({}), 0, view);
        // One board serves all the cases, so it must also follow the change from a deleted view to
        // the next one.
        if (!m_board)
            MakeBoard();
        m_doc->SetCurrentSavedView(At(P({0})));
        ASSERT_EQ(m_board->GetList()->GetItemCount(), 4);
        m_board->SelectComment(c.comment);
        ASSERT_EQ(m_board->GetCurrent(), c.comment);

        // The Delete key in the list, as a user deletes.
        m_board->GetList()->setFocus();
        QTest::keyClick(m_board->GetList(), Qt::Key_Delete);

        EXPECT_EQ(m_board->GetList()->GetItemCount(), 3);
        // Fetched again after the delete, since the redlines are read from the view now stored in
        // the document.
        const auto *saved = dynamic_cast<const LcOpView *>(At(P({0})));
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->GetComments().Size(), 3);
        std::vector<std::uint64_t> tags;
        for (int i = 0; i < saved->GetRedlines().Size(); ++i)
            if (auto *tag = dynamic_cast<const LcOpRedlineTag *>(saved->GetRedlines()[i]))
                tags.push_back(tag->GetId());
        EXPECT_EQ(tags, c.tags);
        // Both lines stay.
        EXPECT_EQ(saved->GetRedlines().Size(), 2 + int(c.tags.size()));
        // The delete is one undo step.
        m_doc->ClearUndo();
    }
}

TEST_F(MessageBoardTest, ASelectionSetsCommentDeletesNoRedline)
{
    MakeBoard();
    {
        LcOpAutoLock lock(LcOpRedlineElement::GetClass(), m_doc.get(), 0);
        LcOpRedlineElement *redlines = LcOpRedlineElement::Edit(m_doc.get(), lock);
        ASSERT_NE(redlines, nullptr);
        // Its id 12 equals that of the comment deleted below. A delete that went by the id alone
        // would take this tag too.
        redlines->m_redlines.PushBackOwn(
            new LcOpRedlineTag(12, LcLPos2f(0.1f, 0.1f), LcLPos2f(0.2f, 0.2f), 0, LcLPos3f(), 0, LcLBox3f()));
    }
    // The owner here is a selection set and not a saved view, and no saved view is current in this
    // test.
    Fill("LcOmSelectionSetBar", Three(), -1, 1);
    m_board->SelectComment(1);
    m_board->OnDeleteItem();
    EXPECT_EQ(Element()->GetComments().Size(), 2);
    EXPECT_EQ(LcOpRedlineElement::Get(m_doc.get())->m_redlines.Size(), 1);
    // After the delete the same place shows the next comment.
    EXPECT_EQ(Pane(), "third");
    // The index stays at 1 while the count falls from three to two, so the former third comment
    // moves up into view.
    EXPECT_EQ(Position(), "2/2");
}

TEST_F(MessageBoardTest, StoredColumnWidthsAreTakenBetween1And999AndSavedAtTheEnd)
{
    LcUStringBuffer section;
    LcUSysRegistry::MakeSubSection(&section, LcOmMessageBoard::kSection, LcOmMessageBoard::kColumnSubSection);
    // Listed in column order, because the loop further down uses the index of a case as its column
    // number.
    const struct
    {
        const char *value;
        // 1 and 999 are the outermost values accepted. 0 and 1000 fall just outside, so those two
        // columns get their default widths, 75 and 100.
        int stored;
        int width;
    } cases[] = {
        {"Body Width", 300, 300}, {"Date Width", 0, 75},  {"Author Width", 1000, 100},
        {"Id Width", 999, 999},   {"Status Width", 1, 1},
    };
    for (const auto &c : cases)
        LcUSysRegistry::SetInt32(section.GetString(), c.value, c.stored,
                                 LcUSysRegistry::Mode(LcOmListCtrl::kSettingsMode));
    MakeBoard();
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(m_board->GetList()->GetColumnWidth(i), cases[i].width) << cases[i].value;
    // Differs from both the stored 1000 and the default 100, so reading 140 back can only come
    // from the board saving it as it is destroyed.
    m_board->GetList()->SetColumnWidth(LcOmMessageBoard::eCOLUMN_AUTHOR, 140);
    m_board.reset();
    EXPECT_EQ(LcUSysRegistry::GetInt32(section.GetString(), "Author Width", 0,
                                       LcUSysRegistry::Mode(LcOmListCtrl::kSettingsMode)),
              140);
}
