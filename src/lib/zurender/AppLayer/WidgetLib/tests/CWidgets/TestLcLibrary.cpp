// The library browser: its explorer over the session's archive root, the
// two boxes, the four archive commands (closing with the question about
// unsaved changes), and the root it keeps.
#include "ArchiveWidgetFixture.h"

#include "CWidgets/LcLibrary.h"
#include "CWidgets/LcTreeCtrl.h"
#include "CWidgets/LfArchiveClosing.h"
#include "Widgets/LcWidgetEntityExplorer.h"
#include "Widgets/LcWidgetLibrary.h"
#include "Widgets/LcWidgetTreeCtrl.h"

#include <QCheckBox>

#include <memory>

namespace
{
// Runs the library browser on real archive files and checks the session's archive root, the
// browser's own state and the files read back from disk. Tests queue file names and an answer in
// the prompter, which takes the place of the dialogs, then send a command and look the archive up
// by its path under the root. The widget is made by each test, not in a SetUp, so that a test can
// first change the session the browser starts from. Commands act on the archive around the current
// selection, so a selection has to precede saving or closing.
class LibraryBrowser : public ArchiveWidgetTest
{
protected:
    // GoogleTest's ASSERT macros need a function returning void, so failures are recorded with
    // EXPECT here and the caller has to check the result for null before using it.
    LcLibrary *Make()
    {
        widget = std::make_unique<LcWidgetLibrary>();
        EXPECT_EQ(widget->Create(&parent, "Library", 0), 0u);
        auto *library = dynamic_cast<LcLibrary *>(widget->GetWindow());
        if (library)
            library->resize(400, 300);
        return library;
    }
    void TearDown() override
    {
        // The browser refers to entities of the session, so it is destroyed before the base class
        // tears its part down.
        widget.reset();
        ArchiveWidgetTest::TearDown();
    }
    // The archive the open command linked under the session.
    // (the session keeps the archives linked to it in its archive root).
    _LtEntity *Opened(const std::string &name) { return Child(ArchiveRoot(), name); }
    // Asks the kit afresh on each call, so it follows a session that is destroyed or created in
    // the middle of a test. The return code is not looked at; the zeroed value gives null when
    // there is no root.
    static _LtEntity *ArchiveRoot()
    {
        LtData d{};
        LiEntityGetVariable(nullptr, 0xC08405, &d);
        return static_cast<_LtEntity *>(d.value.ptr);
    }
    RecordingWnd parent;
    std::unique_ptr<LcWidgetLibrary> widget;
};
} // namespace

TEST_F(LibraryBrowser, TheExplorerShowsTheArchiveRootAndAnswersAsValue1000)
{
    LcLibrary *library = Make();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->IsReady());
    EXPECT_EQ(widget->GetToolBarResource(), LcLibrary::kResource);
    EXPECT_EQ(widget->GetWidgetEntityExplorer(), library->Explorer());
    EXPECT_EQ(library->Shown(), ArchiveRoot());
    EXPECT_TRUE(library->TreeBox()->isChecked());
    EXPECT_TRUE(library->ViewBox()->isChecked());
    EXPECT_EQ(library->TreeBox()->text(), "Show the tree");
    // Entities from outside are ignored: the browser keeps its root.
    _LtEntity *loose = Directory("loose");
    // Both calls answer 0 although the entity is not taken, so the return value does not tell
    // whether the browser moved; the entity shown does.
    EXPECT_EQ(library->LFM_SetEntity(loose, 1), 0u);
    EXPECT_EQ(library->LFM_SelectEntity(loose, nullptr), 0u);
    EXPECT_EQ(library->Shown(), ArchiveRoot());
    // The loose directory was never linked under the session, so the test destroys it itself.
    LiEntityDestroy(loose);
}

TEST_F(LibraryBrowser, TheBoxesSwitchTheTreeAndTheListsViewType)
{
    LcLibrary *library = Make();
    ASSERT_NE(library, nullptr);
    const struct
    {
        unsigned viewType;
        // The box starts checked, so the first click unchecks it and gives view type 2, the second
        // gives 0 with the box checked, and the third shows that the switch repeats.
        bool checked;
    } steps[] = {{2, false}, {0, true}, {2, false}};
    for (const auto &step : steps) {
        library->ViewBox()->click();
        EXPECT_EQ(library->ListViewType(), step.viewType);
        EXPECT_EQ(library->ViewBox()->isChecked(), step.checked);
    }
    library->TreeBox()->click();
    EXPECT_FALSE(library->TreeShown());
    EXPECT_FALSE(library->TreeBox()->isChecked());
    library->TreeBox()->click();
    EXPECT_TRUE(library->TreeShown());
    EXPECT_TRUE(library->TreeBox()->isChecked());
}

TEST_F(LibraryBrowser, GoingAboveTheRootIsUndone)
{
    LcLibrary *library = Make();
    ASSERT_NE(library, nullptr);
    _LtEntity *root = ArchiveRoot();
    // The entity that holds the root is a real place the explorer could go to, which makes it a
    // fair test of the limit.
    _LtEntity *above = Pointer(root, 2);
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(library->LFM_UpdateSetEntity(Chain(above), nullptr), 0u);
    EXPECT_EQ(library->Shown(), root);
    // A folder below the root is shown.
    prompter.files.push_back(ArchiveFile("shelf.rla"));
    library->Command(LcLibrary::kOpenArchive);
    _LtEntity *archive = Opened(Path("shelf.rla"));
    ASSERT_NE(archive, nullptr);
    library->LFM_UpdateSetEntity(Chain(archive), nullptr);
    EXPECT_EQ(library->Shown(), archive);
    library->LFM_UpdateSetEntity(Chain(above), nullptr);
    // The refused move leaves the browser at the archive it was showing; it does not fall back to
    // the root.
    EXPECT_EQ(library->Shown(), archive);
}

TEST_F(LibraryBrowser, WithoutAnArchiveRootTheTreeStartsEmptyAndArchivesStillOpen)
{
    LiEntityDestroy(session);
    // Cleared so that the member does not point at a destroyed session; it receives a new one
    // further down.
    session = nullptr;
    ASSERT_EQ(ArchiveRoot(), nullptr);
    LcLibrary *library = Make();
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(library->IsReady());
    auto *tree = dynamic_cast<LcTreeCtrl *>(library->Tree()->GetWindow());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    // Not ready: the boxes do nothing.
    library->ViewBox()->click();
    EXPECT_EQ(library->ListViewType(), LcLibrary::kCheckedViewType);
    library->TreeBox()->click();
    // The tree was shown before the click and still is, so the click was ignored and not merely
    // applied twice.
    EXPECT_TRUE(library->TreeShown());

    session = LiEntityCreateSession("later", nullptr);
    ASSERT_EQ(LiSessionGet(), session);
    const std::string path = ArchiveFile("late.rla");
    prompter.files.push_back(path);
    // The browser was built while there was no root. The archive still lands under the new
    // session's root, so the command must find that root when it runs, not when the browser is
    // created.
    library->Command(LcLibrary::kOpenArchive);
    _LtEntity *archive = Opened(path);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(Type(archive), 5u);
}

TEST_F(LibraryBrowser, NewSaveAndCloseActOnTheSelectionsArchive)
{
    LcLibrary *library = Make();
    ASSERT_NE(library, nullptr);
    const std::string path = Path("made.rla");
    prompter.files.push_back(path);
    // New, save and close are sent here through the menu and button handlers, while other tests
    // call Command directly; all of them lead to the same command ids.
    library->LFM_MenuPress(LcLibrary::kNewArchive);
    _LtEntity *archive = Opened(path);
    ASSERT_NE(archive, nullptr);
    _LtEntity *top = Pointer(archive, 6);
    ASSERT_NE(top, nullptr);
    // Gives the archive content to save; without it the file read back could not be told from a
    // newly made one.
    ASSERT_EQ(LiEntitySetEntity(top, Directory("Kept"), nullptr, 0x30000), 0u);
    _LtEntity *kept = Child(top, "Kept");
    // The selection is a folder inside the archive, not the archive itself, so save and close have
    // to work out the archive from the chain.
    library->LFM_UpdateSelectEntity(Chain(kept), nullptr);
    EXPECT_EQ(library->Selected(), kept);
    library->LFM_ButtonPress(nullptr, LcLibrary::kSaveArchive);
    EXPECT_FALSE(LfArchiveFlags(archive) & kLfArchiveModified);
    // Reads the file into a separate entity, so the check sees what reached the disk and not the
    // archive still open in the session. The restored entity holds Kept directly, whereas in the
    // open archive it lies under pointer 6.
    _LtEntity *back = LiEntityRestore(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_NE(Child(back, "Kept"), nullptr);
    LiEntityDestroy(back);
    // Other ids do nothing.
    EXPECT_EQ(library->Command(1313), 0u);
    EXPECT_NE(Opened(path), nullptr);
    library->LFM_ButtonPress(nullptr, LcLibrary::kCloseArchive);
    EXPECT_EQ(Opened(path), nullptr);
    // The selected folder went away with its archive, so keeping it selected would leave a pointer
    // to a destroyed entity.
    EXPECT_EQ(library->Selected(), nullptr);
    EXPECT_TRUE(prompter.questions.empty()) << "saved: nothing asked";
}

// Closing an archive with unsaved changes asks; Cancel keeps it open and
// modified, Discard closes it and the file keeps what it had.
TEST_F(LibraryBrowser, ClosingAModifiedArchiveAsksFirst)
{
    LcLibrary *library = Make();
    ASSERT_NE(library, nullptr);
    const std::string path = ArchiveFile("shelf.rla");
    prompter.files.push_back(path);
    library->Command(LcLibrary::kOpenArchive);
    _LtEntity *archive = Opened(path);
    ASSERT_NE(archive, nullptr);
    _LtEntity *a = Child(Pointer(archive, 6), "A");
    // Adding a directory after the archive was opened is what makes it modified, and the new name
    // serves later to tell the memory state from the file.
    ASSERT_EQ(LiEntitySetEntity(a, Directory("unsaved"), nullptr, 0x30000), 0u);
    library->LFM_UpdateSelectEntity(Chain(a), nullptr);

    // The question's three-way answer is reused with other meanings: kNo stands for Cancel here,
    // and kYesToAll below for Discard.
    prompter.answer = LcYesToAllDialog::kNo;
    library->Command(LcLibrary::kCloseArchive);
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(Opened(path), archive) << "Cancel keeps it open";
    EXPECT_TRUE(LfArchiveFlags(archive) & kLfArchiveModified) << "and modified";
    // A cancelled close leaves the selection alone too, which lets the second close command find
    // the same archive without selecting again.
    EXPECT_EQ(library->Selected(), a);

    prompter.answer = LcYesToAllDialog::kYesToAll;
    library->Command(LcLibrary::kCloseArchive);
    // The count goes from 1 to 2: cancelling is not remembered, and the archive, still modified,
    // is asked about again.
    EXPECT_EQ(prompter.questions.size(), 2u);
    EXPECT_EQ(Opened(path), nullptr);
    _LtEntity *back = LiEntityRestore(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Child(Child(back, "A"), "unsaved"), nullptr) << "discarded";
    LiEntityDestroy(back);
}
