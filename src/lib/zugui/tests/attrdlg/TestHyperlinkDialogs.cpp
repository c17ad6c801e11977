// The hyperlinks dialog and the link dialog over a real review on the test
// display: the grid's commands move and delete rows with the icon on the
// first row; editing an item's links writes only a changed list; a typed
// category becomes a new user category that OK enters into the global
// properties; the browse filter from the hyperlink tool's table; opening a
// row goes through the hyperlink tool's allow-list (a recording xdg-open
// first on PATH); an attachment point picked with an xdotool click equals
// the kernel's pick at that pixel in the item's local coordinates.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "../view/ViewTestKit.h"
#include "app/LcOmApp.h"
#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"
#include "attrdlg/LcOmEditLinkDialog.h"
#include "attrdlg/LcOmURLAttributeDialog.h"
#include "doc/LcOmDocHyperlinkTool.h"
#include "doc/LcOmEditHyperlinks.h"
#include "fragment/LcOaFragment.h"
#include "hyperlink/LcOaURLDefVector.h"
#include "name/LcOaName.h"
#include "options/LcOpGlobalProps.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "path/LcOaFragPath.h"
#include "resource/LcUResource.h"
#include "tool/LcOmLinkTarget.h"
#include "transform/LcLTransform3f.h"
#include "view/LcOmRenderWnd.h"
#include "window/LcOmWindow.h"

namespace
{

using G = LcOmHyperlinkListCtrl;
using D = LcOmURLAttributeDialog;

// How long a window test waits for a window or an event on a loaded
// machine before it gives up.
constexpr int kGuardMs = 60000;

// The length comes from the QString, so zeros inside the text are kept rather than ending it.
std::u16string U(const QString &s)
{
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}

// The pointer borrows the string's buffer, so the string must outlive every use of it. A temporary
// lasts only to the end of its statement.
const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// The link is a bare new object. Callers pass it straight on to a link vector or a grid row and
// keep no pointer to delete.
LcOaURLDef *Link(const char16_t *name, const char16_t *url)
{
    auto *link = new LcOaURLDef;
    link->SetName(W(name));
    link->SetURL(W(url));
    return link;
}

// Runs action on the first modal window of type T once it shows; the
// guard closes every modal window so a missing one cannot hang the test.
template <class T>
void WhenModal(std::function<void(T *)> action, int *ran)
{
    // Call this before the step that opens the window. That step blocks in the window's event
    // loop, and the timer fires from within it.
    auto *timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(kGuardMs);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, ran, deadline] {
        // Only a window of type T counts. While some other modal window is on top the cast gives
        // null, and the timer keeps polling until the guard runs out.
        if (auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget())) {
            // Stopping comes before action because action may open a further modal window or
            // process events, and another tick would then run it again.
            timer->stop();
            timer->deleteLater();
            ++*ran;
            action(dialog);
        } else if (deadline->hasExpired()) {
            // When the guard runs out, ran is not raised, so the ASSERT_EQ on the count that
            // follows in the tests reports the missing window.
            timer->stop();
            timer->deleteLater();
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

// A text with its zeros, without the literal's terminator.
template <size_t N>
std::u16string Z(const char16_t (&text)[N])
{
    // N counts the literal's own terminator: u"ab\0\0" has N = 5 and gives four characters, two
    // letters and two zeros. Building from the pointer alone would stop after "ab".
    return std::u16string(text, N - 1);
}

// A file that cannot be opened reads as an empty string, so a record that was never written shows
// up as a failed comparison.
std::string Read(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Opens a review for each test, makes the fixture's frame the main window and answers message
// boxes from a script, so that no box waits for a user.
class HyperlinkDialogs : public viewtest::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // A fatal assertion inside a called function only leaves that function, so the failure has
        // to be asked for here before the steps that build on it.
        if (HasFatalFailure())
            return;
        OpenReview({});
        if (HasFatalFailure())
            return;
        LcOmApp::SetMainWnd(m_frame.get());
        // Each box is recorded and answered with OK. The script captures the fixture, so TearDown
        // has to remove it before the fixture goes away.
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            m_boxes.push_back(text);
            return int(LcUError::eID_OK);
        });
    }
    void TearDown() override
    {
        // The script and the main window pointer are cleared before the base class tears down, as
        // both refer to things that belong to the fixture.
        LcOmMessageBox::SetScript(nullptr);
        LcOmApp::SetMainWnd(nullptr);
        ViewFixture::TearDown();
    }
    LcOpState *State() const { return m_document->GetState(); }
    const LcOaPathLink *Item() const { return m_document->FileToPath(0); }
    // A shown dialog over the item holding links named by the texts.
    std::unique_ptr<D> MakeDialog(const std::vector<std::u16string> &names)
    {
        // The links go into m_links before show(), and the tests then read them back as grid rows.
        // Every address ends in its link's name, so either cell tells which link a row holds.
        auto dialog = std::make_unique<D>(State());
        dialog->m_path = Item();
        for (const std::u16string &name : names)
            dialog->m_links.Append(Link(name.c_str(), (u"https://a.example/" + name).c_str()));
        dialog->show();
        return dialog;
    }
    // Reads the texts shown in the cells, not the link objects behind them. A test that needs both
    // to agree has to compare them itself.
    static std::vector<std::u16string> Names(D *dialog)
    {
        std::vector<std::u16string> out;
        for (int row = 0; row < dialog->GetGrid()->GetItemCount(); ++row)
            out.push_back(U(dialog->GetGrid()->GetItemText(row, G::eCOL_NAME)));
        return out;
    }
    std::vector<QString> m_boxes;
};

TEST_F(HyperlinkDialogs, CommandsMoveAndDeleteRowsAndTheIconStaysOnTheFirstRow)
{
    // Each case starts from a new dialog with rows A, B, C. Moving row 2 to the top gives C, A, B
    // with the selection on 0, so the selection follows the moved row.
    const struct
    {
        int current;
        unsigned command;
        std::vector<std::u16string> rows;
        int now; // the current and selected row afterwards
    } cases[] = {
        {0, D::eCMD_DOWN, {u"B", u"A", u"C"}, 1},
        {2, D::eCMD_TOP, {u"C", u"A", u"B"}, 0},
        {1, D::eCMD_UP, {u"B", u"A", u"C"}, 0},
        {2, D::eCMD_DELETE, {u"A", u"B"}, 1}, // the new last row
        {0, D::eCMD_DELETE, {u"B", u"C"}, 0},
        {2, D::eCMD_DOWN, {u"A", u"B", u"C"}, 2}, // already last: nothing moves
    };
    for (const auto &c : cases) {
        auto dialog = MakeDialog({u"A", u"B", u"C"});
        G *grid = dialog->GetGrid();
        ASSERT_EQ(grid->GetItemCount(), 3);
        grid->SelectCell(c.current, 0);
        // The change handler is called by hand after the selection, so the dialog has taken in the
        // new row before the command runs.
        dialog->OnItemChanged();
        dialog->OnCommand(c.command);
        EXPECT_EQ(Names(dialog.get()), c.rows) << c.command << " on " << c.current;
        EXPECT_EQ(grid->GetCurrentRow(), c.now) << c.command << " on " << c.current;
        EXPECT_EQ(grid->GetSelectedItem(), c.now) << c.command << " on " << c.current;
        for (int row = 0; row < grid->GetItemCount(); ++row) {
            // Image 0 is the icon and -1 is none. The icon belongs to the position and not to the
            // link, so a move or delete has to set it anew.
            EXPECT_EQ(grid->GetItemImage(row), row == 0 ? 0 : -1) << "row " << row;
            // Each row holds the link its texts show.
            EXPECT_EQ(U(grid->GetItemText(row, G::eCOL_NAME)),
                      std::u16string(reinterpret_cast<const char16_t *>(grid->GetLink(row)->GetName())));
        }
        // The buttons follow the selected row.
        const int last = grid->GetItemCount() - 1;
        // Deleting row 2 of three leaves last = 1 and the selection on 1, so Up must be enabled
        // and Down disabled. Delete stays enabled because no case here empties the grid.
        EXPECT_EQ(dialog->GetButton(D::eCMD_UP)->isEnabled(), c.now != 0);
        EXPECT_EQ(dialog->GetButton(D::eCMD_DOWN)->isEnabled(), c.now != last);
        EXPECT_TRUE(dialog->GetButton(D::eCMD_DELETE)->isEnabled());
    }
}

TEST_F(HyperlinkDialogs, TheGridsKeysMoveTheCurrentRowAndRunTheCommands)
{
    // Up on the first row and Down on the last stay where they are, without wrapping. After Delete
    // on row 1 the index stays 1 and now holds C, the row that moved up.
    const struct
    {
        int current;
        Qt::Key key;
        std::vector<std::u16string> rows;
        int now;
    } cases[] = {
        {0, Qt::Key_End, {u"A", u"B", u"C"}, 2}, {2, Qt::Key_Home, {u"A", u"B", u"C"}, 0},
        {1, Qt::Key_Up, {u"A", u"B", u"C"}, 0},  {1, Qt::Key_Down, {u"A", u"B", u"C"}, 2},
        {0, Qt::Key_Up, {u"A", u"B", u"C"}, 0},  {2, Qt::Key_Down, {u"A", u"B", u"C"}, 2},
        {1, Qt::Key_Delete, {u"A", u"C"}, 1},    {0, Qt::Key_Delete, {u"B", u"C"}, 0},
        {1, Qt::Key_A, {u"A", u"B", u"C"}, 1}, // other keys do nothing
    };
    for (const auto &c : cases) {
        auto dialog = MakeDialog({u"A", u"B", u"C"});
        G *grid = dialog->GetGrid();
        grid->SelectCell(c.current, 0);
        // The key goes to the grid itself, so this covers its key handling; the test above calls
        // the dialog's OnCommand directly.
        QTest::keyClick(grid, c.key);
        EXPECT_EQ(Names(dialog.get()), c.rows) << c.key;
        EXPECT_EQ(grid->GetCurrentRow(), c.now) << c.key;
        EXPECT_EQ(grid->GetItemImage(0), 0) << c.key;
    }
    // Insert adds a link, F2 edits the current one.
    auto dialog = MakeDialog({u"A"});
    dialog->GetGrid()->SelectCell(0, 0);
    int ran = 0;
    WhenModal<LcOmEditLinkDialog>(
        [](LcOmEditLinkDialog *link) {
            // Mode 0 is the dialog opened for a new link, mode 1 the one opened for an existing
            // row.
            EXPECT_EQ(link->m_edit_mode, 0);
            qobject_cast<QLineEdit *>(link->GetControl(LcOmEditLinkDialog::eIDC_NAME))->setText("New");
            link->OnOK();
        },
        &ran);
    // The key click returns only after the link dialog has closed, so the script has to be waiting
    // already and ran can be checked on the next line.
    QTest::keyClick(dialog->GetGrid(), Qt::Key_Insert);
    ASSERT_EQ(ran, 1);
    // The new link has a name but no address and still keeps its row: a row goes only when both
    // are empty.
    EXPECT_EQ(Names(dialog.get()), (std::vector<std::u16string>{u"A", u"New"}));
    WhenModal<LcOmEditLinkDialog>(
        [](LcOmEditLinkDialog *link) {
            EXPECT_EQ(link->m_edit_mode, 1);
            // Neither name nor address: the row goes.
            qobject_cast<QLineEdit *>(link->GetControl(LcOmEditLinkDialog::eIDC_NAME))->clear();
            qobject_cast<QLineEdit *>(link->GetControl(LcOmEditLinkDialog::eIDC_URL))->clear();
            link->OnOK();
        },
        &ran);
    // No row is chosen between the two keys. F2 edits the row that Insert has just added, which is
    // why "New" disappears and "A" stays.
    QTest::keyClick(dialog->GetGrid(), Qt::Key_F2);
    ASSERT_EQ(ran, 2);
    EXPECT_EQ(Names(dialog.get()), std::vector<std::u16string>{u"A"});
}

TEST_F(HyperlinkDialogs, TheGridsMenuEnablesWhatTheRowAllows)
{
    auto dialog = MakeDialog({u"A", u"B", u"C"});
    G *grid = dialog->GetGrid();
    // Only the middle row gets a point, so clearing points may be enabled for row 1 alone.
    grid->GetLink(1)->AddAttachmentPoint(LcLPos3f(1, 2, 3));
    // The link was changed behind the grid's back, so the row is filled again from it.
    grid->SetRowFromLink(1);
    using Set = std::set<unsigned>;
    // The menu must offer the same nine commands for every row. What a row does not allow is
    // greyed out, never left out.
    const Set all = {D::eCMD_NEW, D::eCMD_EDIT, D::eCMD_OPEN,       D::eCMD_DELETE,   D::eCMD_TOP,
                     D::eCMD_UP,  D::eCMD_DOWN, G::kCmdClearAttach, G::kCmdPickAttach};
    const struct
    {
        // Row -1 stands for a click on no row, where only adding a link makes sense. Row 1 has
        // neighbours on both sides and a point, so nothing is disabled for it.
        int row;
        Set disabled;
    } cases[] = {
        {-1,
         {D::eCMD_EDIT, D::eCMD_OPEN, D::eCMD_DELETE, D::eCMD_TOP, D::eCMD_UP, D::eCMD_DOWN,
          G::kCmdClearAttach, G::kCmdPickAttach}},
        {0, {D::eCMD_TOP, D::eCMD_UP, G::kCmdClearAttach}},
        {1, {}},
        {2, {D::eCMD_DOWN, G::kCmdClearAttach}},
    };
    for (const auto &c : cases) {
        // The caller owns the menu it gets, so it is deleted at the end of each round.
        std::unique_ptr<QMenu> menu(grid->MakeContextMenu(c.row));
        Set offered, disabled;
        for (QAction *action : menu->actions()) {
            // A separator is an action too but carries no command, and would otherwise enter the
            // set as command 0.
            if (action->isSeparator())
                continue;
            offered.insert(action->data().toUInt());
            if (!action->isEnabled())
                disabled.insert(action->data().toUInt());
        }
        EXPECT_EQ(offered, all) << c.row;
        EXPECT_EQ(disabled, c.disabled) << c.row;
    }
    // The row is passed along with the command, so the menu works on the row it was opened for.
    // The point count in the link and the text in the cell must change together.
    grid->OnMenuCommand(G::kCmdClearAttach, 1);
    EXPECT_EQ(grid->GetLink(1)->GetNumAttachmentPoints(), 0);
    EXPECT_EQ(grid->GetItemText(1, G::eCOL_ATTACH), "0");
    grid->OnMenuCommand(D::eCMD_DELETE, 1);
    EXPECT_EQ(Names(dialog.get()), (std::vector<std::u16string>{u"A", u"C"}));
}

TEST_F(HyperlinkDialogs, ARowDraggedOntoAnotherMovesThere)
{
    auto dialog = MakeDialog({u"A", u"B", u"C"});
    G *grid = dialog->GetGrid();
    QWidget *viewport = grid->viewport();
    // Sends mouse events straight to the viewport, where an item view receives them. As in Qt's
    // own events, a move names no button of its own and reports the held ones in buttons.
    auto send = [&](QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    const QPoint first = grid->GetItemRect(0).center(), third = grid->GetItemRect(2).center();
    send(QEvent::MouseButtonPress, first, Qt::LeftButton);
    // Two pixels beyond the start distance make this a drag; a shorter move would still count as a
    // click.
    send(QEvent::MouseMove, first + QPoint(0, QApplication::startDragDistance() + 2), Qt::LeftButton);
    EXPECT_TRUE(dialog->IsDragging());
    send(QEvent::MouseMove, third, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, third, Qt::NoButton);
    EXPECT_FALSE(dialog->IsDragging());
    // The row takes the index of the row it is dropped on: A goes from 0 to 2, and B and C each
    // move up by one.
    EXPECT_EQ(Names(dialog.get()), (std::vector<std::u16string>{u"B", u"C", u"A"}));
    EXPECT_EQ(grid->GetCurrentRow(), 2);
    EXPECT_EQ(grid->GetItemImage(0), 0);
    EXPECT_EQ(grid->GetItemImage(2), -1);
    // Released outside the rows: nothing moves.
    send(QEvent::MouseButtonPress, grid->GetItemRect(0).center(), Qt::LeftButton);
    send(QEvent::MouseMove, first + QPoint(0, QApplication::startDragDistance() + 2), Qt::LeftButton);
    // The point lies above and to the left of the viewport, so there is no target row, and the
    // order from the first drag has to survive.
    send(QEvent::MouseButtonRelease, QPoint(-20, -20), Qt::NoButton);
    EXPECT_EQ(Names(dialog.get()), (std::vector<std::u16string>{u"B", u"C", u"A"}));
}

TEST_F(HyperlinkDialogs, TheCellEditLiesOverItsCellAndWritesItsTextBack)
{
    auto dialog = MakeDialog({u"A", u"B"});
    G *grid = dialog->GetGrid();
    LcOmHyperlinkCellEdit *edit = dialog->GetCellEdit();
    EXPECT_FALSE(edit->isVisible()) << "hidden when the dialog opens";
    // Fixed widths make the expected edges below computable, whatever widths the dialog would
    // choose.
    grid->SetColumnWidth(G::eCOL_NAME, 120);
    grid->SetColumnWidth(G::eCOL_URL, 120);
    grid->SetColumnWidth(G::eCOL_CATEGORY, 8);
    const QRect row = grid->GetItemRect(1);
    const struct
    {
        // With widths of 120, the name edit runs from 20 to 103 and the address edit from 124 to
        // 239, both inclusive, since QRect::right() is the last pixel inside. The pair 1, 0 marks
        // a column that gets no edit.
        int column;
        int left, right; // viewport x of the edit's edges; left > right: no edit
    } cases[] = {
        // Column 0 leaves room for the icon on both sides.
        {G::eCOL_NAME, 2 + 16 + 2, 2 + 120 - 3 - 16},
        {G::eCOL_URL, 120 + 2 + 2, 120 + 2 + 120 - 3},
        {G::eCOL_CATEGORY, 1, 0},
    };
    for (const auto &c : cases) {
        const QRect rect = grid->CellEditRect(1, c.column);
        if (c.left > c.right) {
            EXPECT_TRUE(rect.isEmpty()) << c.column;
            continue;
        }
        EXPECT_EQ(rect.left(), c.left) << c.column;
        EXPECT_EQ(rect.right(), c.right) << c.column;
        EXPECT_EQ(rect.top(), row.top() + 2) << c.column;
        // The edit reaches half a row below its cell. With a row 20 pixels high, its bottom edge
        // lies 10 pixels lower than the row's.
        EXPECT_EQ(rect.bottom(), row.bottom() + row.height() / 2) << c.column;
    }
    grid->PlaceCellEdit(1, G::eCOL_CATEGORY, 1);
    EXPECT_FALSE(edit->isVisible()) << "a column narrower than 10 pixels gets no edit";
    grid->PlaceCellEdit(1, G::eCOL_URL, 1);
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "https://a.example/B");
    // The edit's geometry is in the dialog's coordinates while CellEditRect is in the viewport's,
    // so the corner has to be mapped before the two are compared.
    EXPECT_EQ(edit->geometry().topLeft(),
              grid->viewport()->mapTo(dialog.get(), grid->CellEditRect(1, G::eCOL_URL).topLeft()));
    // Placing the edit and loading the text must not count as a change; only writing the text back
    // does.
    EXPECT_FALSE(grid->IsModified());
    edit->setText("https://a.example/b2");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->isVisible()) << "Tab is swallowed";
    // Return ends the edit and has to bring three things into step: the modified flag, the cell's
    // text and the address in the link.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(grid->IsModified());
    EXPECT_EQ(grid->GetItemText(1, G::eCOL_URL), "https://a.example/b2");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(grid->GetLink(1)->GetURL())),
              u"https://a.example/b2");
    // The edit ended outside the first column with no row selected: that
    // cell is drawn in the highlight colours, its neighbour is not.
    grid->SetItemSelected(1, false);
    EXPECT_TRUE(grid->IsHighlightedCell(1, G::eCOL_URL));
    EXPECT_FALSE(grid->IsHighlightedCell(1, G::eCOL_NAME));
    grid->viewport()->repaint();
    // The grid is rendered into an image so that the colours really painted are checked, not just
    // what IsHighlightedCell answers.
    const QImage drawn = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(1, G::eCOL_URL));
    const QRect neighbour = grid->visualRect(grid->model()->index(0, G::eCOL_URL));
    const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
    const QPoint corner(3, 2); // inside the cell, clear of its text
    // Subtracting (3, -2) from the top right corner moves 3 pixels left and 2 down. The sample
    // lies at the right end because the text starts at the left.
    EXPECT_EQ(drawn.pixelColor(cell.topRight() - QPoint(corner.x(), -corner.y())), highlight);
    EXPECT_NE(drawn.pixelColor(neighbour.topRight() - QPoint(corner.x(), -corner.y())), highlight);
    grid->SelectCell(1, 0);
    EXPECT_FALSE(grid->IsHighlightedCell(1, G::eCOL_URL))
        << "choosing a row takes the current cell back to the first column";

    // Emptied name and address: Escape ends the edit and the row goes.
    grid->SetCellText(0, G::eCOL_URL, QString());
    grid->PlaceCellEdit(0, G::eCOL_NAME, 1);
    edit->clear();
    // The name was emptied only in the edit, not in the cell. The row can go only if Escape writes
    // the text back just as Return does, so Escape is no cancel here.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(Names(dialog.get()), std::vector<std::u16string>{u"B"});
    EXPECT_EQ(grid->GetItemImage(0), 0);
}

TEST_F(HyperlinkDialogs, OkHandsTheRowsLinksInRowOrderAndRowsWithoutNameOrAddressGo)
{
    auto dialog = MakeDialog({u"A", u"B"});
    G *grid = dialog->GetGrid();
    grid->SelectCell(0, 0);
    // The rows now stand as B, A, so the cells emptied next belong to B and the link that is left
    // must be A.
    dialog->OnCommand(D::eCMD_DOWN);
    // A row typed empty in both cells is dropped at the next change.
    grid->SetCellText(0, G::eCOL_NAME, QString());
    grid->SetCellText(0, G::eCOL_URL, QString());
    EXPECT_TRUE(grid->IsModified());
    // Setting the cells leaves the empty row in place; it is dropped by this call.
    dialog->OnItemChanged();
    ASSERT_EQ(grid->GetItemCount(), 1);
    dialog->OnOK();
    // OK fills m_links from the rows, and that is where the dialog's caller finds the result.
    ASSERT_EQ(dialog->m_links.Size(), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(dialog->m_links.Get(0)->GetName())), u"A");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(HyperlinkDialogs, EditingAnItemWritesOnlyAChangedList)
{
    const LcOaPathLink *item = Item();
    ASSERT_NE(item, nullptr);
    // The count runs on through all five rounds. Each check of it proves that the dialog really
    // opened, without which "nothing was written" would prove nothing.
    int ran = 0;
    // No links and OK without rows: nothing is written.
    WhenModal<D>([](D *d) { d->OnOK(); }, &ran);
    LcOmEditHyperlinks(State(), item);
    ASSERT_EQ(ran, 1);
    EXPECT_EQ(LcOpHyperlinksOverrideElement::GetHyperlinks(State(), item, 0), nullptr);

    // Links added, then OK unchanged: the list stays the object it was.
    LcOaURLDefVector links;
    links.Append(Link(u"A", u"https://a.example/a"));
    links.Append(Link(u"B", u"https://a.example/b"));
    LcOpHyperlinksOverrideElement::SetHyperlinks(State(), item, links);
    const LcOaURLDefVector *stored = LcOpHyperlinksOverrideElement::GetHyperlinks(State(), item, 0);
    ASSERT_NE(stored, nullptr);
    WhenModal<D>([](D *d) { d->OnOK(); }, &ran);
    LcOmEditHyperlinks(State(), item);
    ASSERT_EQ(ran, 2);
    // The pointers are compared, not the contents: an equal list written again could be a new
    // object and would not show otherwise.
    EXPECT_EQ(LcOpHyperlinksOverrideElement::GetHyperlinks(State(), item, 0), stored);

    // Rows moved: the list is written in the new order.
    WhenModal<D>(
        [](D *d) {
            d->GetGrid()->SelectCell(0, 0);
            d->OnCommand(D::eCMD_DOWN);
            d->OnOK();
        },
        &ran);
    LcOmEditHyperlinks(State(), item);
    ASSERT_EQ(ran, 3);
    // The pointer is fetched again, since writing may have replaced the stored list and left the
    // old pointer stale.
    stored = LcOpHyperlinksOverrideElement::GetHyperlinks(State(), item, 0);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Size(), 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(stored->Get(0)->GetName())), u"B");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(stored->Get(1)->GetName())), u"A");

    // Cancel after deleting writes nothing.
    WhenModal<D>(
        [](D *d) {
            d->GetGrid()->SelectCell(0, 0);
            // The delete works on the dialog's rows alone. The item's list must still have both
            // links after the dialog is rejected.
            d->OnDelete();
            d->reject();
        },
        &ran);
    LcOmEditHyperlinks(State(), item);
    ASSERT_EQ(ran, 4);
    ASSERT_NE(LcOpHyperlinksOverrideElement::GetHyperlinks(State(), item, 0), nullptr);
    EXPECT_EQ(LcOpHyperlinksOverrideElement::GetHyperlinks(State(), item, 0)->Size(), 2);

    // Every row deleted: the item's links go.
    WhenModal<D>(
        [](D *d) {
            // Row 0 is chosen anew each time because the rows below move up. The loop ends only
            // because every delete takes a row away.
            while (d->GetGrid()->GetItemCount() > 0) {
                d->GetGrid()->SelectCell(0, 0);
                d->OnDelete();
            }
            d->OnOK();
        },
        &ran);
    LcOmEditHyperlinks(State(), item);
    ASSERT_EQ(ran, 5);
    const LcOaURLDefVector *after = LcOpHyperlinksOverrideElement::GetHyperlinks(State(), item, 1);
    // Both a missing list and an empty one count as no links.
    EXPECT_TRUE(after == nullptr || after->Size() == 0);
}

TEST_F(HyperlinkDialogs, TheDocumentsHyperlinkToolEditsThroughTheHyperlinksDialog)
{
    LcOaURLDefVector links;
    links.Append(Link(u"Manual", u"https://a.example/manual"));
    LcOpHyperlinksOverrideElement::SetHyperlinks(State(), Item(), links);
    LcOmDocHyperlinkTool tool(m_document.get());
    int ran = 0;
    std::vector<std::u16string> shown;
    const LcOaPathLink *edited = nullptr;
    // Capturing by reference works because EditInState returns only after the dialog has closed,
    // while these locals are still alive.
    WhenModal<D>(
        [&](D *d) {
            shown = Names(d);
            // The path is noted while the dialog exists; it cannot be asked once the call below
            // has returned.
            edited = d->m_path;
            d->reject();
        },
        &ran);
    tool.EditInState(State(), Item());
    ASSERT_EQ(ran, 1);
    EXPECT_EQ(shown, std::vector<std::u16string>{u"Manual"});
    EXPECT_EQ(edited, Item());
}

TEST_F(HyperlinkDialogs, ATypedCategoryBecomesAUserCategoryThatOkEntersIntoTheGlobalProperties)
{
    auto dialog = MakeDialog({});
    int ran = 0;
    WhenModal<LcOmEditLinkDialog>(
        [](LcOmEditLinkDialog *link) {
            EXPECT_EQ(link->m_edit_mode, 0);
            qobject_cast<QLineEdit *>(link->GetControl(LcOmEditLinkDialog::eIDC_NAME))->setText("Spec");
            qobject_cast<QLineEdit *>(link->GetControl(LcOmEditLinkDialog::eIDC_URL))
                ->setText("docs/spec.pdf");
            link->GetCategoryBox()->setEditText("Drawings");
            // The real button is clicked here, so its connection to the dialog's OK handling is
            // covered too; other tests call OnOK directly.
            qobject_cast<QPushButton *>(link->GetControl(LcOmEditLinkDialog::eIDC_OK))->click();
        },
        &ran);
    dialog->OnNew();
    ASSERT_EQ(ran, 1);
    G *grid = dialog->GetGrid();
    ASSERT_EQ(grid->GetItemCount(), 1);
    EXPECT_EQ(grid->GetItemText(0, G::eCOL_NAME), "Spec");
    EXPECT_EQ(grid->GetItemText(0, G::eCOL_URL), "docs/spec.pdf");
    EXPECT_EQ(grid->GetItemText(0, G::eCOL_CATEGORY), "Drawings");
    EXPECT_EQ(grid->GetItemText(0, G::eCOL_ATTACH), "0");
    const LcOaName *category = grid->GetLink(0)->GetCategory();
    ASSERT_NE(category, nullptr);
    // The typed text is the category's user name, shown in the grid. Its internal name is the
    // shared one of all user-defined categories, so it alone cannot tell two of them apart.
    EXPECT_STREQ(category->GetInternalName(),
                 LcOaName::StandardInternalName(LcOaName::eURL_CATEGORY_USER_DEFINED));
    const auto &categories = State()->GetGlobalProps()->m_hyperlinks.m_categories;
    // Closing the link dialog with OK only puts the category on the link. It must not be in the
    // global properties until the hyperlinks dialog is accepted as well.
    EXPECT_EQ(categories.FindProp(category), nullptr);
    dialog->OnOK();
    ASSERT_EQ(dialog->m_links.Size(), 1);
    // The properties are fetched again rather than read through the earlier reference, as OK may
    // have put a new object in their place.
    EXPECT_NE(
        State()->GetGlobalProps()->m_hyperlinks.m_categories.FindProp(dialog->m_links.Get(0)->GetCategory()),
        nullptr);

    // Editing the row shows its category chosen and keeps it on OK.
    auto again = MakeDialog({});
    // The second dialog gets a copy of the link, so the two dialogs do not share one object.
    again->GetGrid()->AppendRow(new LcOaURLDef(*dialog->m_links.Get(0)));
    again->GetGrid()->SelectCell(0, 0);
    WhenModal<LcOmEditLinkDialog>(
        [](LcOmEditLinkDialog *link) {
            EXPECT_EQ(link->m_edit_mode, 1);
            EXPECT_EQ(link->GetCategoryBox()->currentText(), "Drawings");
            link->OnOK();
        },
        &ran);
    again->OnEdit();
    ASSERT_EQ(ran, 2);
    EXPECT_EQ(again->GetGrid()->GetItemText(0, G::eCOL_CATEGORY), "Drawings");
}

TEST_F(HyperlinkDialogs, ClearAttachmentPointsIsEnabledOnlyWhileThereAreSome)
{
    // With no points the button starts disabled, with two it starts enabled; both must end up
    // disabled with a count of 0.
    for (int points : {0, 2}) {
        LcOmEditLinkDialog dialog;
        dialog.m_state = State();
        dialog.m_path = Item();
        for (int i = 0; i < points; ++i)
            dialog.m_link.AddAttachmentPoint(LcLPos3f(i, 0, 0));
        dialog.show();
        auto *clear = qobject_cast<QPushButton *>(dialog.GetControl(LcOmEditLinkDialog::eIDC_CLEAR_POINTS));
        auto *count = qobject_cast<QLineEdit *>(dialog.GetControl(LcOmEditLinkDialog::eIDC_ATTACH_COUNT));
        EXPECT_EQ(clear->isEnabled(), points > 0);
        EXPECT_EQ(count->text(), QString::number(points));
        // Called directly, so it also runs in the round where the button is disabled. Clearing an
        // empty list has to leave the count at 0.
        dialog.OnClearAttachmentPoints();
        EXPECT_FALSE(clear->isEnabled());
        EXPECT_EQ(count->text(), "0");
        EXPECT_EQ(dialog.m_link.GetNumAttachmentPoints(), 0);
        dialog.OnCancel();
    }
}

TEST_F(HyperlinkDialogs, TheBrowseFilterComesFromTheHyperlinkToolsTable)
{
    using S = std::vector<std::pair<std::string, std::u16string>>;
    // Key "0" holds the separator of the patterns, key n a description and key 100 + n its
    // patterns. With "|" the patterns "*.htm|*.html" show as "*.htm, *.html" in the description
    // and are joined by ";" in the filter. Empty pieces, as in "*.pdf;;*.PDF", are dropped. With
    // nothing at key 3, the "Gap" at 4 is never reached.
    const struct
    {
        S strings;
        std::u16string filter;
        QString dialog;
    } cases[] = {
        {{{"0", u"|"}, {"1", u"Web pages"}, {"101", u"*.htm|*.html"}},
         Z(u"Web pages (*.htm, *.html)\0*.htm;*.html\0\0"),
         "Web pages (*.htm, *.html)|*.htm;*.html|"},
        // Two entries; the first empty description ends the table.
        {{{"0", u";"},
          {"1", u"Drawings"},
          {"101", u"*.dwg"},
          {"2", u"PDF"},
          {"102", u"*.pdf;;*.PDF"},
          {"4", u"Gap"}},
         Z(u"Drawings (*.dwg)\0*.dwg\0PDF (*.pdf, *.PDF)\0*.pdf;*.PDF\0\0"),
         "Drawings (*.dwg)|*.dwg|PDF (*.pdf, *.PDF)|*.pdf;*.PDF|"},
        {{}, std::u16string(), QString()},
    };
    for (const auto &c : cases) {
        for (const auto &[key, text] : c.strings)
            LcUResource::AddString((std::string("zugui_hyperlinktool_res_") + key).c_str(), W(text));
        const std::u16string filter = LcOmEditLinkDialog::MakeFilter();
        // The message gives the number of strings, which tells the cases apart: 3, 6 and 0.
        EXPECT_EQ(filter, c.filter) << c.strings.size();
        // The dialog form turns the zeros into bars but gives none for the very last one, so the
        // double zero at the end leaves a single "|".
        EXPECT_EQ(LcOmEditLinkDialog::ToDialogFilter(filter), c.dialog);
        // The strings are global, so each case removes its own. Left behind, entry 2 of one case
        // would lengthen the table of the next.
        for (const auto &entry : c.strings)
            LcUResource::RemoveString((std::string("zugui_hyperlinktool_res_") + entry.first).c_str());
    }
}

TEST_F(HyperlinkDialogs, OpeningARowGoesThroughTheToolsAllowList)
{
    const std::string root = m_folder.Path();
    const std::string bin = root + "/bin", record = root + "/record";
    std::filesystem::create_directories(bin);
    {
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before it gets its permissions or is run. It appends each argument on a line
        // of its own.
        std::ofstream(bin + "/xdg-open")
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + "'; done\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    std::ofstream(root + "/run.sh") << "echo hi\n";
    const char *path = std::getenv("PATH");
    // The value is copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string oldPath = path ? path : "";
    // The folder goes in front, so the recording script is found before any real opener, while the
    // shell tools it needs are still found behind it.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    // Opening now waits for the opener to finish, so the record is complete when it is read below.
    LcOmLinkTarget::SetWaitForOpener(1);
    auto dialog = MakeDialog({});
    const std::u16string outside = u"file:///etc/passwd";
    const std::u16string runnable = viewtest::U16(root + "/run.sh");
    // One web address, then four targets that must be turned down: a file address outside the
    // review, a script that really exists, a system program and a path leading up out of the
    // folder.
    for (const std::u16string &url : {std::u16string(u"https://a.example/manual"), outside, runnable,
                                      std::u16string(u"/bin/sh"), std::u16string(u"../plant.tkd")})
        dialog->GetGrid()->AppendRow(Link(u"row", url.c_str()));
    for (int row = 0; row < dialog->GetGrid()->GetItemCount(); ++row) {
        dialog->GetGrid()->SelectCell(row, 0);
        dialog->OnOpen();
    }
    // The waiting and the PATH are put back before the check, as both apply to the whole process
    // and would reach later tests.
    LcOmLinkTarget::SetWaitForOpener(0);
    setenv("PATH", oldPath.c_str(), 1);
    // The whole file is compared, so one extra line from any of the other four rows would fail the
    // test.
    EXPECT_EQ(Read(record), "https://a.example/manual\n");
}

// Picking: the click reaches the pick's loop through the window system.
class HyperlinkPick : public HyperlinkDialogs
{
protected:
    // The pixel's position on the screen.
    QPoint Screen(const QPoint &pixel) const
    {
        return View()->GetRenderWnd()->GetWindow()->mapToGlobal(pixel);
    }
    // A pixel of the render window the kernel's pick finds a fragment at
    // (hit) or none at (miss), and the kernel's answer there.
    bool FindPixel(bool hit, QPoint *pixel, LcOaFragment **fragment, LcLPos3f *point)
    {
        LcOmWindow *window = View()->GetRenderWnd()->GetWindow();
        const int w = window->GetClientWidth(), h = window->GetClientHeight();
        // Every seventh pixel is tried from 4 on, which keeps the number of picks small; something
        // thinner than the step may be missed.
        for (int y = 4; y < h; y += 7)
            for (int x = 4; x < w; x += 7) {
                LcLPos3f p(0, 0, 0);
                // Window rows count from the top and the pick's from the bottom: at a height of
                // 100, row 4 becomes 95.
                LcOaFragment *f = Viewer()->PickPixel(x, h - y - 1, 1.0, 1, &p, 0, 16);
                // A hit must also have a fragment path, since the caller needs its matrix. A miss
                // is a null fragment, for which the path is not asked.
                if ((f != nullptr) == hit && (!hit || f->GetFragPath())) {
                    *pixel = QPoint(x, y);
                    *fragment = f;
                    *point = p;
                    return true;
                }
            }
        // On failure the out parameters are left untouched, so a caller's null fragment stays null
        // and can be tested after a retry loop.
        return false;
    }
    // Clicks at the pixel once the pick waits for the click.
    void ClickWhenPicking(const QPoint &pixel, int *clicked)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        auto deadline = std::make_shared<QDeadlineTimer>(kGuardMs);
        // The position on the screen is worked out now and copied into the lambda, as the caller's
        // pixel is only a reference.
        const QPoint at = Screen(pixel);
        QObject::connect(timer, &QTimer::timeout, [timer, at, clicked, deadline] {
            // A click sent before the pick is waiting would go to whatever lies under the pointer,
            // so the timer holds back until the dialog says it is picking.
            if (!LcOmEditLinkDialog::IsPicking() && !deadline->hasExpired())
                return;
            timer->stop();
            timer->deleteLater();
            if (deadline->hasExpired())
                return;
            *clicked = viewertest::RunProgram({"xdotool", "mousemove", "--sync", std::to_string(at.x()),
                                               std::to_string(at.y()), "click", "1"}) == 0;
        });
        // The timer fires from the loop inside OnAddAttachmentPoint, so it has to be running
        // before that call.
        timer->start();
    }
};

TEST_F(HyperlinkPick, AClickOnTheItemAddsTheKernelsPickInItsLocalCoordinatesAndAClickOffItAddsNone)
{
    QPoint pixel;
    LcOaFragment *fragment = nullptr;
    LcLPos3f world(0, 0, 0);
    QDeadlineTimer deadline(kGuardMs);
    // The view has drawn once the kernel's pick finds the model.
    while (!FindPixel(true, &pixel, &fragment, &world) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(fragment, nullptr) << "the view shows nothing to pick";
    const LcOaFragPath *picked = fragment->GetFragPath();
    LcLTransform3f toWorld;
    int reverses = 0;
    picked->LocalToWorldMatrix(&toWorld, &reverses);
    // The point stands to the left of the matrix, so the inverse takes it back to the item's own
    // axes. For an item moved by 10 along x, a world x of 12 becomes a local x of 2.
    const LcLPos3f local = world * toWorld.Inverse();

    LcOmEditLinkDialog dialog;
    dialog.m_state = State();
    dialog.m_path = Item();
    dialog.show();
    QDeadlineTimer shown(kGuardMs);
    // The dialog has to be on the screen before the pick starts, so that its appearing cannot get
    // in the way of the click.
    while (!(dialog.windowHandle() && dialog.windowHandle()->isExposed()) && !shown.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    int clicked = 0;
    ClickWhenPicking(pixel, &clicked);
    dialog.OnAddAttachmentPoint();
    // Set only when xdotool ran and returned 0. Checking it first separates a click that was never
    // sent from a pick that found nothing.
    ASSERT_TRUE(clicked);
    ASSERT_EQ(dialog.m_link.GetNumAttachmentPoints(), 1);
    const LcLPos3f &got = dialog.m_link.GetAttachmentPoint(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], local[i], 1e-9) << i;
    EXPECT_EQ(qobject_cast<QLineEdit *>(dialog.GetControl(LcOmEditLinkDialog::eIDC_ATTACH_COUNT))->text(),
              "1");

    // The background: no fragment, no point.
    QPoint empty;
    LcOaFragment *none = nullptr;
    // This overwrites world, which no longer matters because local was computed before.
    ASSERT_TRUE(FindPixel(false, &empty, &none, &world));
    // Reset so that the flag speaks for the second click and not for the first.
    clicked = 0;
    ClickWhenPicking(empty, &clicked);
    dialog.OnAddAttachmentPoint();
    ASSERT_TRUE(clicked);
    // Still the one point from before: a click on the background ends the pick without adding or
    // removing any.
    EXPECT_EQ(dialog.m_link.GetNumAttachmentPoints(), 1);
    dialog.OnCancel();
}

TEST_F(HyperlinkPick, AWindowClosedWhilePickingEndsThePickWithoutAPoint)
{
    LcOmEditLinkDialog dialog;
    dialog.m_state = State();
    dialog.m_path = Item();
    dialog.show();
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto deadline = std::make_shared<QDeadlineTimer>(kGuardMs);
    int closed = 0;
    // The locals can be captured by reference because the pick below blocks until the timer has
    // done its work; the timer and the deadline are copied as pointers.
    QObject::connect(timer, &QTimer::timeout, [&, timer, deadline] {
        if (!LcOmEditLinkDialog::IsPicking() && !deadline->hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        // The main window is asked to close, as quitting the program does.
        closed = LcOmEditLinkDialog::IsPicking();
        // Whether a pick was running is noted just before this call, since closing the window is
        // what ends it.
        m_frame->close();
    });
    timer->start();
    dialog.OnAddAttachmentPoint();
    EXPECT_TRUE(closed);
    // The flag must be down again, or the dialog would go on reporting a pick that has already
    // ended.
    EXPECT_FALSE(LcOmEditLinkDialog::IsPicking());
    EXPECT_EQ(dialog.m_link.GetNumAttachmentPoints(), 0);
    dialog.OnCancel();
}

} // namespace
