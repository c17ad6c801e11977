// The debug browser: what it shows, what it makes under each kind of
// entity and what it destroys, never itself or its own widgets.
#include "FwTestSupport.h"

#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcTreeCtrl.h"
#include "DbgFw/LcDebugHandler.h"
#include "DbgFw/LfDialogEntity.h"
#include "DialogTestSupport.h"
#include "Dialogs/LcNewObject.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace
{
// Opens a debug browser for each test and drives it through OnNew, OnDeleteEntity and the matching
// calls of its tree, then reads the effect from the counts, live lists and validity checks of
// LfApp(). Making an object brings up a modal dialog that holds the call until it is answered, so
// ChooseWhenAsked has to be called before the call that opens it. TypeCount supplies the number of
// rows that dialog should list. Expected titles come from the message catalogue through Catalogue,
// not from literals.
std::string Catalogue(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return text;
}

// Answers the next new-object dialog: picks the row of type id (or none
// for -1) and presses OK; rows gets the number of types it listed.
void ChooseWhenAsked(int id, int *rows)
{
    auto *timer = new QTimer;
    // With an interval of zero the timer fires on each pass of the event loop, including the modal
    // dialog's own, which is where the answer has to be given.
    timer->setInterval(0);
    // The lambda writes through rows later, so the caller's variable must outlive the dialog.
    QObject::connect(timer, &QTimer::timeout, [timer, id, rows] {
        auto *dialog = dynamic_cast<LcNewObject *>(QApplication::activeModalWidget());
        // The dialog is not up yet; the timer keeps running and looks again.
        if (!dialog)
            return;
        // Stopped before anything else so the answer is given once. The timer is in the middle of
        // its own signal, hence deleteLater and not delete.
        timer->stop();
        timer->deleteLater();
        *rows = dialog->List()->count();
        LcApplication *app = LfApp();
        LtWinfo *types = nullptr;
        // Ids from 800 up are looked up in kind 1, the rest in kind 2: 800 asks for kind 1, while
        // 11 and -1 ask for kind 2.
        const int count = app->GetAvailableObjects(id >= 800 ? 1 : 2, &types);
        for (int i = 0; i < count; ++i)
            if (static_cast<int>(types[i].id) == id)
                dialog->List()->setCurrentRow(i);
        LiDeallocate(types);
        dialog->accept();
    });
    timer->start();
}

// Only the count is wanted, but the array that comes with it still has to be freed.
int TypeCount(unsigned kind)
{
    LtWinfo *types = nullptr;
    const int count = LfApp()->GetAvailableObjects(kind, &types);
    LiDeallocate(types);
    return count;
}

class DebugHandlerTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        ASSERT_EQ(LcDebugHandler::Open(nullptr, &browser), 0u);
        ASSERT_NE(browser, nullptr);
    }
    // The first flush runs deletions the test left behind, the second those that the base teardown
    // may post.
    void TearDown() override
    {
        FlushDeletes();
        FwTest::TearDown();
        FlushDeletes();
    }
    // Set by Open in SetUp. The fixture never deletes it.
    LcDebugHandler *browser = nullptr;
};
} // namespace

TEST_F(DebugHandlerTest, TheBrowserShowsTheApplicationAndKeepsIt)
{
    EXPECT_TRUE(LfApp()->IsDialogValid(browser));
    // Two empty texts would compare equal below, so a missing catalogue entry has to fail here.
    EXPECT_FALSE(Catalogue(8151).empty());
    EXPECT_EQ(browser->GetWindow()->windowTitle().toStdString(), Catalogue(8151));
    ASSERT_NE(browser->Tree(), nullptr);
    auto *tree = dynamic_cast<LcTreeCtrl *>(browser->Tree()->GetWindow());
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(LcTreeCtrl::EntityOf(tree->topLevelItem(0)), LfApp()->GetEntityRep());
    // An entity set from outside does not replace the framework's own.
    _LtEntity *other = LiEntityCreateDirectory("Other", nullptr);
    browser->Tree()->SetEntity(other, 0);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(LcTreeCtrl::EntityOf(tree->topLevelItem(0)), LfApp()->GetEntityRep());
    LiEntityDestroy(other);
}

TEST_F(DebugHandlerTest, ANewObjectTakesTheKindOfTheBrowsedEntity)
{
    LcFrameWindow frame;
    ASSERT_EQ(frame.Create(nullptr, "Fixture Frame", 0), 0u);
    LcDialogWindow dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Fixture Dialog", LcDialogWindow::kModeless), 0u);
    QWidget plain;
    LcWidget container{12};
    ASSERT_EQ(container.Create(&plain, "Container", 0), 0u);

    struct Case
    {
        const char *under;
        _LtEntity *entity;
        // The type id to pick, or -1 to press OK without picking one.
        int choose;
        int rows;
        int newWidgets, newFrames;
    };
    const Case cases[] = {
        {"frame: widget types, nothing made", frame.GetEntityRep(), 11, TypeCount(2), 0, 0},
        {"dialog: a plain widget in it", dialog.GetEntityRep(), 11, TypeCount(2), 1, 0},
        {"container widget: a plain widget in it", container.GetEntityRep(), 11, TypeCount(2), 1, 0},
        {"dialog, no choice", dialog.GetEntityRep(), -1, TypeCount(2), 0, 0},
        {"application: a frame", LfApp()->GetEntityRep(), 800, TypeCount(1), 0, 1},
    };
    for (const Case &c : cases) {
        // Counted afresh for each case, since objects made by earlier cases stay alive.
        const int widgets = LfApp()->WidgetCount();
        const std::size_t frames = LfApp()->LiveFrameWindows().size();
        // Stays -1 if no new-object dialog is answered, which no expected row count matches.
        int rows = -1;
        ChooseWhenAsked(c.choose, &rows);
        EXPECT_EQ(browser->OnNew(c.entity, nullptr, nullptr), 0u) << c.under;
        EXPECT_EQ(rows, c.rows) << c.under;
        EXPECT_EQ(LfApp()->WidgetCount() - widgets, c.newWidgets) << c.under;
        EXPECT_EQ(LfApp()->LiveFrameWindows().size() - frames, static_cast<std::size_t>(c.newFrames))
            << c.under;
    }
    // The widgets stand in the windows they were made for, the frame is
    // titled and shown.
    const std::vector<QWidget *> windows = LfApp()->LiveWidgetWindows();
    int inDialog = 0, inContainer = 0;
    for (QWidget *w : windows) {
        // Each comparison adds 0 or 1. Of the three cases that expect no frame and target the
        // dialog or the container, the one without a choice adds nothing, which leaves one widget
        // in each.
        inDialog += w->parentWidget() == dialog.GetWindow();
        inContainer += w->parentWidget() == container.GetWindow();
    }
    EXPECT_EQ(inDialog, 1);
    EXPECT_EQ(inContainer, 1);
    // Only the last case makes a frame, so the newest live frame is the one to check.
    QWidget *made = LfApp()->LiveFrameWindows().back();
    EXPECT_FALSE(Catalogue(8144).empty());
    EXPECT_EQ(made->windowTitle().toStdString(), Catalogue(8144));
    EXPECT_TRUE(made->isVisible());
    // No answer is prepared here: a dialog would block the test, so returning at all shows that a
    // null entity opens none.
    EXPECT_EQ(browser->OnNew(nullptr, nullptr, nullptr), 0u);
    LfApp()->DestroyWidget(&container);
}

TEST_F(DebugHandlerTest, DeletingDestroysOthersButNeverTheBrowser)
{
    // The handles in this test belong to the stack or to this pointer, so deleting through the
    // browser may destroy their windows but must leave the handles' memory to their owners.
    auto dialog = std::make_unique<LcDialogWindow>();
    ASSERT_EQ(dialog->Create(nullptr, "Doomed", LcDialogWindow::kModeless), 0u);
    LcFrameWindow frame;
    ASSERT_EQ(frame.Create(nullptr, "Doomed Frame", 0), 0u);
    LcDialogWindow holder;
    ASSERT_EQ(holder.Create(nullptr, "Holder", LcDialogWindow::kModeless), 0u);
    LcWidget inHolder{11};
    ASSERT_EQ(inHolder.Create(holder.GetWindow(), "In Holder", 0), 0u);

    // The browser's own dialog and its tree stay.
    EXPECT_EQ(browser->OnDeleteEntity(browser->GetEntityRep()), 0u);
    EXPECT_EQ(browser->OnDeleteEntity(browser->Tree()->GetEntityRep()), 0u);
    EXPECT_TRUE(LfApp()->IsDialogValid(browser));
    EXPECT_TRUE(LfApp()->IsWidgetValid(browser->Tree()));

    // Deleting a widget must leave the dialog around it valid.
    EXPECT_EQ(browser->OnDeleteEntity(inHolder.GetEntityRep()), 0u);
    EXPECT_FALSE(LfApp()->IsWidgetValid(&inHolder));
    EXPECT_TRUE(LfApp()->IsDialogValid(&holder));
    EXPECT_EQ(browser->OnDeleteEntity(frame.GetEntityRep()), 0u);
    EXPECT_FALSE(LfApp()->IsFrameValid(&frame));
    _LtEntity *doomed = dialog->GetEntityRep();
    EXPECT_EQ(browser->OnDeleteEntity(doomed), 0u);
    // Three dialogs were live, the browser, the holder and the doomed one; frames are not in this
    // list.
    EXPECT_EQ(LfApp()->LiveDialogWindows().size(), 2u) << "the browser and the holder";
    EXPECT_EQ(browser->OnDeleteEntity(nullptr), 0u);
    // The application entity stands for nothing that can be destroyed.
    EXPECT_EQ(browser->OnDeleteEntity(LfApp()->GetEntityRep()), 0u);
}

TEST_F(DebugHandlerTest, TheTreesCommandsReachTheBrowser)
{
    // What the tree's new and delete commands send climbs from the tree to
    // the browser's handler.
    LcDialogWindow dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Target", LcDialogWindow::kModeless), 0u);
    const int widgets = LfApp()->WidgetCount();
    int rows = -1;
    // Prepared first, because UpdateNewEntity returns only after the dialog has been answered.
    ChooseWhenAsked(11, &rows);
    browser->Tree()->UpdateNewEntity(dialog.GetEntityRep(), nullptr, nullptr);
    EXPECT_EQ(rows, TypeCount(2));
    EXPECT_EQ(LfApp()->WidgetCount(), widgets + 1);

    // The delete command takes a list of entities; a cell on the stack with a null next is a list
    // of one.
    _LtEntityRef target{dialog.GetEntityRep(), nullptr};
    browser->Tree()->UpdateDeleteEntity(&target);
    EXPECT_FALSE(LfApp()->IsDialogValid(&dialog));
    // The browser's own entity takes the same path through the tree, and the refusal has to hold
    // there as well as in a direct call.
    _LtEntityRef own{browser->GetEntityRep(), nullptr};
    browser->Tree()->UpdateDeleteEntity(&own);
    EXPECT_TRUE(LfApp()->IsDialogValid(browser));
}
