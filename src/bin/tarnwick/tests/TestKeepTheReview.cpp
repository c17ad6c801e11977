// Keeping a review: a saved viewpoint, a comment, a selection set and a
// redline made in the desktop, saved with File Save, are all in the file
// when it is read again; Save As writes the review formats the kernel
// writes and binds the review to the new file; a review opened from an
// address saves through Save As; Edit Undo and Redo name the kernel's step
// (every edit by a name users read) and replay it; the title marks a
// changed review; and Exit, Open and closing the window ask "Save changes
// to …?" first, where Cancel keeps the window and the review, Discard
// quits without writing and Save writes.
//
// The in-process tests run the program in the test process over a small
// site and choose the commands through the menu bar's own actions; the
// Exit test runs the program as a child and answers its box with keys.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <functional>

#include "LcTwApp.h"
#include "LcTwMainFrame.h"
#include "LoopbackHttpServer.h"
#include "InProcessTarnwick.h"
#include "TarnwickTestKit.h"
#include "status/LcOpFileStatus.h"
#include "TestQtApplication.h"
#include "app/LcOmMessageBox.h"
#include "comments/LcOmResizableEditDlg.h"
#include "doc/LcOmDoc.h"
#include "error/LcUError.h"
#include "kernel/LcOpKernel.h"
#include "lists/LcOmListCtrl.h"
#include "redline/LcOpRedlineEllipse.h"
#include "selection/LcOpSelection.h"
#include "selection/LcOpSelectionSet.h"
#include "selection/LcOpSelectionSetList.h"
#include "seltree/SelTreeTestKit.h"
#include "sets/LcOmSelectionSetBar.h"
#include "standard/LcOpSavedViewsElement.h"
#include "viewpoints/LcOmVPDialogBar.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "views/LcOpGroupView.h"
#include "view/LcOmCmdTarget.h"
#include "views/LcOpView.h"

namespace
{

using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;
using Cmd = LcOmCmdTarget;

constexpr unsigned kAddViewpoint = 43165;
constexpr unsigned kAddComment = 43245;

std::string Narrow(const unsigned short *text)
{
    return seltreetest::Narrow(text);
}

// What a review file holds, read back by a kernel of its own.
struct ReadBack
{
    int status = -1;
    std::vector<std::string> views;
    int redlines = 0;
    std::vector<std::string> sets;
    std::vector<std::string> comments;
};

ReadBack Read(const std::string &path)
{
    ReadBack read;
    LcOpKernel kernel;
    const std::u16string name = viewtest::U16(path);
    read.status = kernel.LoadFile(viewtest::W(name), nullptr);
    if (read.status != 0)
        return read;
    if (const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(&kernel))
        for (int i = 0; i < element->Get().GetNumChildren(); ++i) {
            const LcOpSavedView *view = element->Get().GetChildren()[i];
            read.views.push_back(Narrow(view->GetName()));
            if (auto *plain = dynamic_cast<const LcOpView *>(view))
                read.redlines += plain->GetRedlines().Size();
        }
    if (const LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Get(&kernel))
        for (int i = 0; i < sets->GetNum(); ++i) {
            read.sets.push_back(Narrow(sets->Get(i)->m_name.GetString()));
            for (int c = 0; c < sets->Get(i)->m_comments.Size(); ++c)
                read.comments.push_back(Narrow(sets->Get(i)->m_comments[c]->GetBody()));
        }
    return read;
}

class KeepTheReview : public tarnwicktest::InProcessTarnwick
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-keep"));
        // The site and the review file over it, which the program opens.
        const std::string site = m_folder + "/site.tkd";
        ASSERT_EQ(seltreetest::WriteSite(site, {{"A", 3}, {"B", 3}}), "");
        m_review = m_folder + "/review.tkf";
        LcOpKernel kernel;
        const std::u16string from = viewtest::U16(site), to = viewtest::U16(m_review);
        ASSERT_EQ(kernel.LoadFile(viewtest::W(from), nullptr), 0);
        ASSERT_EQ(kernel.SaveFile(viewtest::W(to), nullptr), 1);
        TestQtApplication();
    }
    void TearDown() override
    {
        LcOmMessageBox::SetScript(nullptr);
        InProcessTarnwick::TearDown();
    }
    void Start(const std::string &document) { StartProgram(document); }

    LcOpState *State() const { return m_app->GetDocument()->GetState(); }
    int SavedViews() const { return LcOpSavedViewsElement::Get(State())->Get().GetNumChildren(); }
    // The title as the window system shows it.
    std::string ShownTitle() const
    {
        QApplication::processEvents();
        return Xdo({"getwindowname", std::to_string(m_frame->winId())});
    }
    // The menu bar's action of a command under the top menu of that name.
    QAction *MenuAction(const char *top, unsigned command) const
    {
        std::function<QAction *(QMenu *)> find = [&](QMenu *menu) -> QAction * {
            for (QAction *action : menu->actions()) {
                if (action->menu()) {
                    if (QAction *found = find(action->menu()))
                        return found;
                } else if (action->data().toUInt() == command) {
                    return action;
                }
            }
            return nullptr;
        };
        for (QAction *action : m_frame->menuBar()->actions())
            if (action->menu() && action->text().remove(u'&') == QString::fromLatin1(top))
                return find(action->menu());
        return nullptr;
    }
    // Chooses the command from its menu, the menus brought up to date
    // first as they are before they open.
    void Choose(const char *top, unsigned command)
    {
        m_frame->GetRouter()->UpdateAll();
        QAction *action = MenuAction(top, command);
        ASSERT_NE(action, nullptr) << top << " " << command;
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        QApplication::processEvents();
    }
    // While the next command runs, handle gets each modal dialog that shows
    // (until it answers true).
    void WhileModal(std::function<bool(QWidget *)> handle)
    {
        m_modal = std::make_unique<QTimer>();
        m_modal->setInterval(20);
        QObject::connect(m_modal.get(), &QTimer::timeout, [this, handle] {
            if (QWidget *modal = QApplication::activeModalWidget())
                if (modal->isVisible() && handle(modal))
                    m_modal->stop();
        });
        m_modal->start();
    }
    void SelectFirstModel()
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), State(), 0u);
        LcOpSelection *selection = LcOpSelectionElement::Edit(State(), lock)->Edit();
        selection->SelectNone();
        LcUInt32Vector path;
        for (int i : {0, 0, 0})
            path.PushBack(i);
        selection->AddPath(LcOpStdSelectionTreeInterface::RelativePathToPath(State(), path));
    }

    std::string m_review;
    std::unique_ptr<QTimer> m_modal;
};

TEST_F(KeepTheReview, AViewpointACommentASetAndARedlineAreSavedAndReadBack)
{
    Start(m_review);
    EXPECT_EQ(ShownTitle(), "review.tkf - Tarnwick");
    ASSERT_EQ(SavedViews(), 0);

    // Navigate, Saved Viewpoints, Add Viewpoint.
    Choose("Navigate", kAddViewpoint);
    ASSERT_EQ(SavedViews(), 1);
    EXPECT_EQ(m_app->GetDocument()->IsModified(), 1);
    EXPECT_EQ(ShownTitle(), "review.tkf* - Tarnwick");

    // A set of the selection in the sets bar; Escape keeps its name.
    if (!m_frame->IsBarVisible(LcOmFrame::eBAR_SETS))
        Choose("View", 43233);
    LcOmSelectionSetBar *sets = m_frame->GetSelectionSetsBar();
    ASSERT_NE(sets, nullptr);
    SelectFirstModel();
    ASSERT_EQ(m_frame->GetRouter()->Route(LcOmSelectionSetBar::kCmdAddSelection), 1);
    ASSERT_TRUE(WaitFor([&] {
        QApplication::processEvents();
        return sets->GetLabelEditor() != nullptr && sets->GetLabelEditor()->isVisible();
    }));
    Xdo({"windowfocus", "--sync", std::to_string(m_frame->winId())});
    ASSERT_TRUE(WaitFor([&] {
        QApplication::processEvents();
        return sets->GetLabelEditor() && sets->GetLabelEditor()->hasFocus();
    }));
    Xdo({"key", "Escape"});
    ASSERT_TRUE(WaitFor([&] {
        QApplication::processEvents();
        return sets->GetLabelEditor() == nullptr || !sets->GetLabelEditor()->isVisible();
    }));
    ASSERT_EQ(sets->GetCurrentSetList()->Size(), 1);

    // A comment on the set: the set marked, the comments board's Add
    // Comment, its text typed into the dialog.
    sets->MakeCurrent(0, -1);
    QApplication::processEvents();
    WhileModal([](QWidget *modal) {
        auto *dialog = dynamic_cast<LcOmResizableEditDlg *>(modal);
        if (!dialog)
            return false;
        dialog->GetTextEdit()->setPlainText(QStringLiteral("Check the bay"));
        dialog->GetOkButton()->click();
        return true;
    });
    ASSERT_EQ(m_frame->GetRouter()->Route(kAddComment), 1);
    ASSERT_EQ((*sets->GetCurrentSetList())[0]->m_comments.Size(), 1);

    // A redline on the saved viewpoint, through the kernel: the redline
    // tools draw only on a viewpoint applied as their target.
    {
        const LcOpGroupView *root = &LcOpSavedViewsElement::Get(State())->Get();
        auto *copy = dynamic_cast<LcOpView *>(root->GetChildren()[0]->Copy());
        ASSERT_NE(copy, nullptr);
        copy->EditRedlines()->PushBackOwn(
            new LcOpRedlineEllipse(LcLPos2f(-0.5f, -0.5f), LcLPos2f(0.5f, 0.25f)));
        ASSERT_EQ(LcOpSavedViewsElement::ReplaceView(State(), root, 0, copy), 1);
    }

    // File, Save: the review's own file.
    const std::string before = tarnwicktest::ReadFile(m_review);
    Choose("File", LcTwApp::kIdFileSave);
    EXPECT_EQ(m_app->GetDocument()->IsModified(), 0);
    EXPECT_EQ(ShownTitle(), "review.tkf - Tarnwick");
    EXPECT_NE(tarnwicktest::ReadFile(m_review), before);
    // No temporary is left beside it.
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(m_folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2); // the site and the review

    const ReadBack read = Read(m_review);
    ASSERT_EQ(read.status, 0);
    EXPECT_EQ(read.views.size(), 1u);
    EXPECT_EQ(read.redlines, 1);
    EXPECT_EQ(read.sets, std::vector<std::string>{"Selection Set1"});
    EXPECT_EQ(read.comments, std::vector<std::string>{"Check the bay"});
}

TEST_F(KeepTheReview, UndoAndRedoNameTheKernelsStepAndReplayIt)
{
    Start(m_review);
    m_frame->GetRouter()->UpdateAll();
    QAction *undo = MenuAction("Edit", LcTwApp::kIdEditUndo);
    QAction *redo = MenuAction("Edit", LcTwApp::kIdEditRedo);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    // Nothing to undo or redo after the open.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->text(), "&Undo");
    EXPECT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));

    // Two steps, each named by the command that made it (the viewpoints
    // bar's Add Folder and Add Animation); the menu names the newest.
    const struct
    {
        unsigned command;
        const char *undoText;
        const char *redoText;
    } cases[] = {
        {LcOmVPDialogBar::kCmdAddFolder, "&Undo Add Folder", "&Redo Add Folder"},
        {LcOmVPDialogBar::kCmdAddEmptyAnimation, "&Undo Add Animation", "&Redo Add Animation"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.undoText);
        const int before = SavedViews();
        // The viewpoints bar's own menu.
        auto *bar = dynamic_cast<LcOmVPDialogBar *>(m_frame->GetBar(LcOmFrame::eBAR_VIEWPOINTS));
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->OnCommand(c.command), 1);
        QApplication::processEvents();
        ASSERT_EQ(SavedViews(), before + 1);
        m_frame->GetRouter()->UpdateAll();
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_EQ(undo->text().toStdString(), c.undoText);
        EXPECT_FALSE(redo->isEnabled());

        Choose("Edit", LcTwApp::kIdEditUndo);
        EXPECT_EQ(SavedViews(), before);
        m_frame->GetRouter()->UpdateAll();
        EXPECT_TRUE(redo->isEnabled());
        EXPECT_EQ(redo->text().toStdString(), c.redoText);

        Choose("Edit", LcTwApp::kIdEditRedo);
        EXPECT_EQ(SavedViews(), before + 1);
        m_frame->GetRouter()->UpdateAll();
        EXPECT_EQ(undo->text().toStdString(), c.undoText);
        EXPECT_FALSE(redo->isEnabled());
    }
}

TEST_F(KeepTheReview, EveryEditOfTheDesktopIsAnUndoStepWithAUsersName)
{
    Start(m_review);
    QAction *undo = MenuAction("Edit", LcTwApp::kIdEditUndo);
    QAction *redo = MenuAction("Edit", LcTwApp::kIdEditRedo);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    // Edits whose first changed data has no name of its own (the saved
    // views, the selection, the display overrides) or only its class's
    // (the mode): each step is named for users, and its redo alike.
    const struct
    {
        const char *what;
        std::function<void()> edit;
        const char *name;
    } edits[] = {
        {"Navigate, Add Viewpoint", [&] { Choose("Navigate", kAddViewpoint); }, "Change saved views"},
        {"a selection", [&] { SelectFirstModel(); }, "Change selection"},
        {"Hide", [&] { m_frame->GetRouter()->Route(Cmd::eID_HIDE); }, "Change display overrides"},
        {"Unhide All", [&] { m_frame->GetRouter()->Route(Cmd::eID_UNHIDE_ALL); }, "Change display overrides"},
        {"Select mode", [&] { Choose("Navigate", Cmd::eID_MODE_SELECT); }, "Change view"},
        {"a set of the selection",
         [&] { m_frame->GetRouter()->Route(LcOmSelectionSetBar::kCmdAddSelection); },
         "Change selection sets"},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.what);
        e.edit();
        QApplication::processEvents();
        m_frame->GetRouter()->UpdateAll();
        ASSERT_TRUE(undo->isEnabled());
        EXPECT_EQ(undo->text().toStdString(), std::string("&Undo ") + e.name);
        Choose("Edit", LcTwApp::kIdEditUndo);
        m_frame->GetRouter()->UpdateAll();
        EXPECT_EQ(redo->text().toStdString(), std::string("&Redo ") + e.name);
        Choose("Edit", LcTwApp::kIdEditRedo);
        m_frame->GetRouter()->UpdateAll();
        EXPECT_EQ(undo->text().toStdString(), std::string("&Undo ") + e.name);
    }
}

TEST_F(KeepTheReview, SaveAsWritesTheChosenFormatAndBindsTheReviewToIt)
{
    Start(m_review);
    Choose("Navigate", kAddViewpoint);
    // The dialog offers the formats the kernel writes.
    const QString filter = LcTwApp::SaveFilter();
    EXPECT_TRUE(filter.contains(QStringLiteral("*.tkf"))) << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("*.tkd"))) << filter.toStdString();
    const std::string target = m_folder + "/published.tkd";
    QStringList offered;
    // A question the dialog asks on accepting (it may ask one while its
    // folder listing is still being gathered) is answered by a timer of
    // its own, since the dialog's timer is busy in the accept, and kept.
    std::string asked;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || qobject_cast<QFileDialog *>(modal))
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            asked = box->text().toStdString();
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        } else if (auto *other = qobject_cast<QDialog *>(modal)) {
            asked = other->metaObject()->className();
            other->accept();
        }
        answer.stop();
    });
    WhileModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        offered = dialog->nameFilters();
        // The dialog may still put its own selection into the name field
        // once its folder listing arrives: the field gets the name too.
        dialog->selectFile(QString::fromStdString(target));
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(target));
        answer.start();
        static_cast<QDialog *>(dialog)->accept();
        return true;
    });
    const std::string review = tarnwicktest::ReadFile(m_review);
    Choose("File", LcTwApp::kIdFileSaveAs);
    SCOPED_TRACE("the dialog asked: " + asked);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Tarnwick published document (*.tkd)"),
                                    QStringLiteral("Tarnwick file set (*.tkf)")}));
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(tarnwicktest::ReadFile(m_review), review);
    EXPECT_EQ(ShownTitle(), "published.tkd - Tarnwick");
    EXPECT_EQ(m_app->GetDocument()->GetPathName().toStdString(), target);
    EXPECT_EQ(Read(target).views.size(), 1u);
    // The recent files lead with it.
    EXPECT_EQ(m_app->GetRecentFiles().Get().value(0).toStdString(), target);
}

TEST_F(KeepTheReview, ASaveThatCannotReplaceTheFileSaysSoAndKeepsTheFileAndTheChanges)
{
    Start(m_review);
    Choose("Navigate", kAddViewpoint);
    // A review file that may not be written is left as it is.
    std::filesystem::permissions(m_review,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::string before = tarnwicktest::ReadFile(m_review);
    Choose("File", LcTwApp::kIdFileSave);
    EXPECT_EQ(tarnwicktest::ReadFile(m_review), before);
    EXPECT_EQ(m_app->GetDocument()->IsModified(), 1);
    EXPECT_EQ(ShownTitle(), "review.tkf* - Tarnwick");
    QString told;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            told = box->text();
    EXPECT_TRUE(told.startsWith(QString::fromStdString(m_review) + QStringLiteral(" cannot be saved.\n")))
        << told.toStdString();
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(m_folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2) << "no temporary is left";
}

TEST_F(KeepTheReview, AReviewFromAnAddressSavesThroughSaveAs)
{
    LoopbackHttpServer server(tarnwicktest::ReadFile(m_folder + "/site.tkd"));
    ASSERT_TRUE(server.Start());
    Start(server.Url("/doc.tkd"));
    Choose("Navigate", kAddViewpoint);
    ASSERT_EQ(m_app->GetDocument()->IsModified(), 1);
    // Save shows the Save As dialog; cancelled, nothing is written and the
    // review stays changed.
    int dialogs = 0;
    WhileModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        ++dialogs;
        dialog->reject();
        return true;
    });
    Choose("File", LcTwApp::kIdFileSave);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(m_app->GetDocument()->IsModified(), 1);
    EXPECT_EQ(ShownTitle(), server.Url("/doc.tkd") + "* - Tarnwick");
}

TEST_F(KeepTheReview, OpeningAnotherDocumentAsksFirstAndCancelKeepsTheReview)
{
    Start(m_review);
    Choose("Navigate", kAddViewpoint);
    const std::string site = m_folder + "/site.tkd";
    const struct
    {
        const char *name;
        int answer;
        bool opened;
    } cases[] = {
        {"cancel", LcUError::eID_CANCEL, false},
        {"discard", LcUError::eID_NO, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString asked;
        LcOmMessageBox::SetScript([&](const QString &text, unsigned) {
            asked = text;
            return c.answer;
        });
        EXPECT_EQ(m_app->OpenDocument(QString::fromStdString(site)), c.opened);
        EXPECT_EQ(asked, QStringLiteral("Save changes to review.tkf?"));
        EXPECT_EQ(SavedViews(), c.opened ? 0 : 1);
        EXPECT_EQ(m_app->GetDocument()->IsModified(), c.opened ? 0 : 1);
        EXPECT_EQ(ShownTitle(), c.opened ? "site.tkd - Tarnwick" : "review.tkf* - Tarnwick");
    }
    // Nothing was written.
    EXPECT_TRUE(Read(m_review).views.empty());
}

TEST_F(KeepTheReview, ADocumentThatCannotBeOpenedLeavesTheFlagAsItWas)
{
    Start(m_review);
    const std::string damaged = m_folder + "/damaged.tkd";
    std::ofstream(damaged, std::ios::binary) << std::string(4096, '\x5a');
    for (int modified : {0, 1}) {
        SCOPED_TRACE(modified);
        if (modified)
            Choose("Navigate", kAddViewpoint);
        // Discard lets the open go on; it fails and the review stays.
        LcOmMessageBox::SetScript([](const QString &, unsigned) { return int(LcUError::eID_NO); });
        EXPECT_FALSE(m_app->OpenDocument(QString::fromStdString(damaged)));
        QApplication::processEvents();
        EXPECT_EQ(m_app->GetDocument()->IsModified(), modified);
        EXPECT_EQ(ShownTitle(), modified ? "review.tkf* - Tarnwick" : "review.tkf - Tarnwick");
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget))
                widget->close();
    }
}

// The review desktop as a child process, answered by keys.
using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;

// The program's box asking a question (titled by the program's name);
// "" when none shows within guardSeconds.
std::string QuestionBox(Program &program, int guardSeconds)
{
    std::string box;
    WaitFor(
        [&] {
            box = Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(program.Pid()), "--name",
                       "^[Tt]arnwick$"});
            box = box.substr(0, box.find('\n'));
            return !box.empty() || !program.Running();
        },
        guardSeconds);
    return box;
}

// Exit by its key, and the box it asks with; "" when the program ends
// without asking. A viewpoint just added opens its name for editing, and
// while the name is edited its box keeps every Ctrl key, Exit's too: when
// no box comes, Return ends the edit (the name stays as given) and Exit's
// key goes again. Whether the edit box is open when the first key arrives
// depends on how fast the program got there.
std::string ExitAsking(Program &program, const std::string &window)
{
    std::string box;
    for (int attempt = 0; attempt < 5 && box.empty() && program.Running(); ++attempt) {
        if (attempt > 0)
            Xdo({"windowfocus", "--sync", window, "key", "--clearmodifiers", "Return"});
        Xdo({"windowfocus", "--sync", window, "key", "--clearmodifiers", "ctrl+q"});
        box = QuestionBox(program, attempt == 0 ? 10 : 30);
    }
    return box;
}

// Navigate, Saved Viewpoints, Add Viewpoint by their keys; true once the
// menus have closed.
bool AddViewpointByKeys(const std::string &window)
{
    const std::set<std::string> before = tarnwicktest::VisibleWindows();
    Xdo({"windowfocus", "--sync", window, "key", "--clearmodifiers", "alt+n"});
    auto popups = [&] {
        int n = 0;
        for (const std::string &id : tarnwicktest::VisibleWindows())
            n += !before.count(id);
        return n;
    };
    if (!WaitFor([&] { return popups() == 1; }))
        return false;
    Xdo({"key", "--clearmodifiers", "s"});
    if (!WaitFor([&] { return popups() == 2; }))
        return false;
    Xdo({"key", "--clearmodifiers", "a"});
    return WaitFor([&] { return popups() == 0; });
}

TEST_F(ReviewFolder, ExitAfterAnEditAsksAndCancelKeepsDiscardDropsAndSaveWrites)
{
    const std::string original = tarnwicktest::ReadFile(m_review);
    const struct
    {
        const char *name;
        std::vector<std::string> answers; // one per Exit
        bool written;
    } cases[] = {
        {"cancel, then discard", {"Escape", "alt+d"}, false},
        {"save", {"alt+s"}, true},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Program program(Path("run" + std::to_string(run++)));
        ASSERT_TRUE(program.Start({m_review}));
        const std::string window = program.MainWindow();
        ASSERT_FALSE(window.empty()) << program.Errors();
        EXPECT_EQ(Xdo({"getwindowname", window}), "review.tkf - Tarnwick");
        // Exit without a change asks nothing: shown by Cancel's case below
        // and by every other test's Quit.
        ASSERT_TRUE(AddViewpointByKeys(window));
        ASSERT_TRUE(WaitFor([&] {
            return Xdo({"getwindowname", window}) == "review.tkf* - Tarnwick";
        })) << Xdo({"getwindowname", window});
        for (const std::string &answer : c.answers) {
            SCOPED_TRACE(answer);
            const std::string box = ExitAsking(program, window);
            ASSERT_FALSE(box.empty()) << "the program ended without asking";
            if (run == 1 && answer == c.answers.front()) {
                // The box over the marked title; a copy goes to
                // TK_KEEP_SCREENSHOTS when that names a folder.
                tarnwicktest::Screenshot(Path("question.png"));
                if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
                    TkTestRunProgram({"cp", Path("question.png"), std::string(keep) + "/question.png"});
            }
            Xdo({"windowfocus", "--sync", box, "key", "--clearmodifiers", answer});
            ASSERT_TRUE(
                WaitFor([&] { return !tarnwicktest::VisibleWindows().count(box) || !program.Running(); }));
            if (answer == "Escape") {
                // Cancel: the window and its changed review stay.
                ASSERT_TRUE(program.Running());
                EXPECT_TRUE(tarnwicktest::VisibleWindows().count(window));
                EXPECT_EQ(Xdo({"getwindowname", window}), "review.tkf* - Tarnwick");
            }
        }
        EXPECT_EQ(program.Wait(), 0) << program.Errors();
        const std::string now = tarnwicktest::ReadFile(m_review);
        EXPECT_EQ(now != original, c.written);
        // The review the program saved holds the materials module's parts
        // (its scene lights) too, which this kernel, without the module,
        // leaves out with a warning.
        LcOpKernel kernel;
        const std::u16string name = viewtest::U16(m_review);
        ASSERT_EQ(kernel.LoadFile(viewtest::W(name), nullptr) & LcOpFileStatus::kFailureMask, 0);
        EXPECT_EQ(LcOpSavedViewsElement::Get(&kernel)->Get().GetNumChildren(), c.written ? 5 : 4);
    }
}

} // namespace
