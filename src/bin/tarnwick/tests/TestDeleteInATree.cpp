// Delete in the model tree as a user meets it, the program running in the
// test process over a review of two generated sites: with a model's top
// item selected, Delete asks whether to take the model out of the review
// (the removal cannot be undone); Yes removes it, leaving the other model
// and a modified review, No leaves both. A selection of anything but whole
// models, or of every model, removes nothing, asks nothing and says why in
// the message pane.
//
// The click and the keys go through xdotool to the test display, so the
// key reaches the tree as the window system delivers it and the question
// is the real message box.
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>


#include "InProcessTarnwick.h"
#include "LcTwApp.h"
#include "LcTwMainFrame.h"
#include "TarnwickTestKit.h"
#include "doc/LcOmDoc.h"
#include "kernel/LcOpKernel.h"
#include "seltree/LcOmSelectionTreeBar.h"
#include "seltree/SelTreeTestKit.h"

namespace
{

using Item = LcOmWin32TreeCtrl::Item;
using seltreetest::RecordingTree;

class DeleteInATree : public tarnwicktest::InProcessTarnwick
{
protected:
    // Counts the button releases the objects it watches receive.
    struct ReleaseCounter : QObject
    {
        int releases = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            releases += event->type() == QEvent::MouseButtonRelease;
            return false;
        }
    };
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-delete"));
        // Two sites appended into one review: the tree's top items are the
        // two models, named by their files.
        const std::string first = m_folder + "/first.tkd", second = m_folder + "/second.tkd";
        ASSERT_EQ(seltreetest::WriteSite(first, {{"A", 3}, {"B", 2}}), "");
        ASSERT_EQ(seltreetest::WriteSite(second, {{"C", 2}}), "");
        const std::string review = m_folder + "/two.tkf";
        {
            LcOpKernel kernel;
            const std::u16string a = viewtest::U16(first), b = viewtest::U16(second),
                                 out = viewtest::U16(review);
            ASSERT_EQ(kernel.LoadFile(viewtest::W(a), nullptr), 0);
            ASSERT_EQ(kernel.AppendFile(LcUWideString(viewtest::W(b)), nullptr), 1);
            ASSERT_EQ(kernel.GetFileCount(), 2);
            ASSERT_EQ(kernel.SaveFile(viewtest::W(out), nullptr), 1);
        }
        ASSERT_NO_FATAL_FAILURE(
            StartProgram(review, [&] { return Tree() != nullptr && Tree()->GetRootItem() != nullptr; }));
        // The tree bar alone in its column, wide enough for its captions.
        m_frame->ShowBar(LcOmFrame::eBAR_PLAN_THUMBS, false);
        m_frame->ShowBar(LcOmFrame::eBAR_TILT, false);
        if (auto *dock = qobject_cast<QDockWidget *>(m_frame->GetSelectionTreeBar()))
            m_frame->resizeDocks({dock}, {280}, Qt::Horizontal);
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return Tree()->viewport()->width() > 200 && At({1}) != nullptr;
        }));
        // Every button release the program is given: the click may land
        // on the row's tip, which hands it to the tree.
        QApplication::instance()->installEventFilter(&m_releases);
    }

    LcOmDoc *Document() const { return m_app->GetDocument(); }
    LcOmStateSelectionTreeCtrl *Tree() const
    {
        LcOmSelectionTreeBar *bar = m_frame->GetSelectionTreeBar();
        return bar ? bar->GetActiveCtrl() : nullptr;
    }
    Item *At(std::initializer_list<int> path) const
    {
        return Tree()->RelativePathToItem(RecordingTree::Path(path));
    }
    // The tree's top items with the groups below them, in tree order:
    // "first.tkd: A B"; each top item is opened for it.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (Item *model = Tree()->GetRootItem(); model; model = Tree()->GetNextSiblingItem(model)) {
            Tree()->Expand(model, LcOmWin32TreeCtrl::eEXPAND);
            std::string line = seltreetest::Narrow(Tree()->GetItemState_Text(model)) + ":";
            for (Item *group = Tree()->GetChildItem(model); group; group = Tree()->GetNextSiblingItem(group))
                line += " " + seltreetest::Narrow(Tree()->GetItemState_Text(group));
            shown.push_back(line);
        }
        return shown;
    }
    // A click on an item's caption, which gives the tree the keyboard. It is
    // done once the tree has had the click: the item may be selected and
    // the tree focused already from the case before, and a click still on
    // its way would land after the case has set its own selection.
    void ClickCaption(Item *item)
    {
        const int before = m_releases.releases;
        Tree()->viewport()->repaint();
        QRect caption;
        for (const auto &row : Tree()->GetHitData())
            if (row->item == item)
                caption = row->textRect;
        ASSERT_FALSE(caption.isEmpty()) << "the item is not shown";
        // Two clicks at one spot whose times the server stamps close
        // together (it may handle the first late on a loaded machine) are a
        // double click, which selects nothing: each click lands a little
        // beyond the double-click distance from the one before.
        const int half = QGuiApplication::styleHints()->mouseDoubleClickDistance() / 2 + 1;
        ASSERT_GT(caption.width(), 2 * half + 2) << "the caption is too narrow for two spots";
        QPoint local = caption.center();
        local.rx() += m_clicks++ % 2 ? half : -half;
        const QPoint point = Tree()->viewport()->mapToGlobal(local);
        // The frame's window is on the screen, so the server hands the
        // click to it rather than to whatever lies below.
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return m_frame->windowHandle() && m_frame->windowHandle()->isExposed();
        }));
        // No --sync: the pointer may be there already from the case before,
        // and the display handles the move before the click anyway.
        tarnwicktest::Xdo({"mousemove", std::to_string(point.x()), std::to_string(point.y()), "click", "1"});
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return m_releases.releases > before && Tree()->hasFocus() &&
                   Tree()->GetItemState_Selected(item) == 1;
        }));
    }
    // Delete typed to the tree. A question box that comes up is answered
    // with answer and its text kept in *asked; answers once the key has
    // been handled (the box, when one came, closed again).
    void PressDelete(const std::string &answer, QString *asked)
    {
        asked->clear();
        bool answered = false;
        // The box runs its own loop; the timer acts from inside it.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The box is answered once the server shows it: focus given to
            // a window not yet mapped is refused, and the key would go to
            // the frame instead.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed() ||
                answered)
                return;
            answered = true;
            *asked = box->text();
            tarnwicktest::Xdo({"windowfocus", "--sync", std::to_string(box->winId()), "key", answer});
        });
        watch.start();
        tarnwicktest::Xdo({"windowfocus", "--sync", std::to_string(m_frame->winId()), "key", "Delete"});
        // Handled: the command came through (a box that came has closed
        // again), or the message pane tells why nothing was removed.
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return (answered && !QApplication::activeModalWidget()) ||
                   !m_frame->GetStatusPaneText(LcOmFrame::ePANE_MESSAGE).isEmpty();
        }));
    }

    ReleaseCounter m_releases;
    // The clicks made, for the side of the caption the next one takes.
    int m_clicks = 0;
};

TEST_F(DeleteInATree, DeleteTakesTheSelectedModelsOutOfTheReviewOnceTheUserAgrees)
{
    const std::vector<std::string> both{"first.tkd: A B", "second.tkd: C"};
    ASSERT_EQ(Shown(), both);
    const struct
    {
        const char *what;
        std::vector<std::vector<int>> selected;
        const char *answer; // "" when no question may come
        const char *question;
        std::vector<std::string> shownAfter;
        bool modified;
    } cases[] = {
        {"the second model, Yes",
         {{1}},
         "y",
         "Remove the selected model from the review?\nThis cannot be undone.",
         {"first.tkd: A B"},
         true},
        {"the first model, No",
         {{0}},
         "n",
         "Remove the selected model from the review?\nThis cannot be undone.",
         both,
         false},
        {"a group inside a model", {{0, 1}}, "", "", both, false},
        {"every model", {{0}, {1}}, "", "", both, false},
    };
    // Yes last: it changes the review the other cases need.
    for (const int i : {1, 2, 3, 0}) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Document()->GetFileCount(), 2);
        m_frame->SetStatusPaneText(LcOmFrame::ePANE_MESSAGE, QString());
        ASSERT_NO_FATAL_FAILURE(ClickCaption(At({0})));
        tarnwicktest::SelectTreePaths(Document(), c.selected);
        Document()->SetModifiedFlag(0);
        QString asked;
        ASSERT_NO_FATAL_FAILURE(PressDelete(*c.answer ? c.answer : "n", &asked));
        EXPECT_EQ(asked.toStdString(), c.question);
        const QString pane = m_frame->GetStatusPaneText(LcOmFrame::ePANE_MESSAGE);
        if (*c.answer)
            EXPECT_TRUE(pane.isEmpty()) << pane.toStdString();
        else
            EXPECT_EQ(pane.toStdString(), "Delete takes whole models out of the review: select the top items "
                                          "of the models to remove; one model stays.");
        QApplication::processEvents();
        EXPECT_EQ(Shown(), c.shownAfter);
        EXPECT_EQ(Document()->IsModified() != 0, c.modified);
        if (c.modified) {
            EXPECT_EQ(Document()->GetFileCount(), 1);
            // The removal has no undo step, and the steps before it, which
            // named the removed model, are gone.
            EXPECT_EQ(Document()->GetUndoList().GetNumRecords(), 0);
        }
    }
}

} // namespace
