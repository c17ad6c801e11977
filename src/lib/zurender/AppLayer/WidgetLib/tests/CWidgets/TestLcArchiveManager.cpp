// The archive manager: its tool bar by level and configuration, the button
// states from the selection's archive, opening, creating, closing (with
// the question about unsaved changes) and saving archives, and the list's
// climb up one level.
#include "ArchiveWidgetFixture.h"

#include "CWidgets/LcArchiveManager.h"
#include "CWidgets/LfArchiveClosing.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Widgets/LcWidgetArchiveManager.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"

#include <QAction>
#include <QToolBar>

#include <algorithm>
#include <memory>

namespace
{
// The tests drive a live archive manager through its command numbers and selection announcements,
// then judge it by the entities under the archive root, the button states and the files on disk.
// The fixture builds the widget on a recording parent once the base fixture has made the session.
// Open queues a path in the prompter and runs the open command, and Select announces one entity as
// the selection. Edits inside an archive go straight through the kit, so a test announces the
// selection again before it reads the buttons.
constexpr unsigned kFlagsVariable = 0x50C003;

// The fixture owns the widget, while `manager` is only borrowed from it and dies with it. The
// session, the scratch folder and the prompter come from the base class.
class ArchiveManager : public ArchiveWidgetTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it makes the session current, and the manager finds its
        // archive root there.
        ArchiveWidgetTest::SetUp();
        widget = std::make_unique<LcWidgetArchiveManager>();
        ASSERT_EQ(widget->Create(&parent, "Archive Manager", 0), 0u);
        // The window comes back as a general type. The cast is asserted because every test uses
        // `manager` unchecked, and a fatal failure in SetUp keeps the test body from running.
        manager = dynamic_cast<LcArchiveManager *>(widget->GetWindow());
        ASSERT_NE(manager, nullptr);
        manager->resize(300, 400);
    }
    void TearDown() override
    {
        // The widget goes before the base destroys the session, so the manager never outlives the
        // entities it shows.
        widget.reset();
        ArchiveWidgetTest::TearDown();
    }
    bool Enabled(unsigned id) const
    {
        // A button missing from the bar reads as disabled, just like a greyed one. Tests that
        // check 1527 to 1529 therefore set level 1 first, where the bar has them.
        QAction *action = manager->Action(id);
        return action && action->isEnabled();
    }
    std::vector<bool> States(std::initializer_list<unsigned> ids) const
    {
        std::vector<bool> states;
        for (unsigned id : ids)
            states.push_back(Enabled(id));
        return states;
    }
    // Opens the file through the open command; the archive under the root.
    _LtEntity *Open(const std::string &path)
    {
        // The path must be queued before the command runs, since the prompter answers an empty
        // queue as a cancelled dialog.
        prompter.files.push_back(path);
        manager->Command(LcArchiveManager::kOpenArchive);
        // The archive is named after its file, so it is recognised by its top directory instead,
        // which ArchiveFile calls "Shelf" by default. The first match wins: with two such archives
        // open, the result may be the older one. Null means that nothing matched.
        for (_LtEntity *child : LfEntityChildren(manager->Root()))
            if (Type(child) == LcArchiveManager::kArchiveType && Pointer(child, 6) &&
                LfEntityName(Pointer(child, 6)) == "Shelf")
                return child;
        return nullptr;
    }
    void Select(_LtEntity *entity)
    {
        // Chain reuses one static node, so a chain is good only until the next Select. A null
        // entity announces an empty selection.
        manager->LFM_UpdateSelectEntity(entity ? Chain(entity) : nullptr, nullptr);
    }
    RecordingWnd parent;
    std::unique_ptr<LcWidgetArchiveManager> widget;
    LcArchiveManager *manager = nullptr;
};
} // namespace

TEST_F(ArchiveManager, TheConfigurationDecidesTheButtonsAndSeparators)
{
    // In a layout 0 stands for a separator and other numbers are command ids. Bit n of `buttons`
    // stands for id 1525 + n: 0x05 has bits 0 and 2 and gives 1525 and 1527, while 0x10 has bit 4
    // and gives 1529. Id 1533 stays even with no bits set, and a separator appears only between
    // groups that have buttons.
    const struct
    {
        const char *what;
        unsigned level, buttons;
        bool setButtons;
        std::vector<unsigned> layout;
    } cases[] = {
        {"level 0", 0, 0, false, {1530, 0, 1531, 1532, 1533}},
        {"level 1", 1, 0, false, {1525, 1526, 1527, 1528, 0, 1529, 0, 1530, 0, 1531, 1532, 1533}},
        {"copy only", 0, 0x10, true, {1529, 0, 1533}},
        {"archive buttons only", 0, 0x05, true, {1525, 1527, 0, 1533}},
        {"none", 0, 0, true, {1533}},
    };
    for (const auto &c : cases) {
        // The level is set first so that the explicit configuration has the last word.
        // `setButtons` tells "none", where 0 is really set, from "level 0", where the level alone
        // decides.
        widget->SetLevel(c.level);
        if (c.setButtons)
            widget->SetToolbarConfiguration(c.buttons);
        EXPECT_EQ(manager->ToolBarLayout(), c.layout) << c.what;
    }
    // The last case left an explicit empty configuration, so this also shows that setting a level
    // replaces it.
    widget->SetLevel(0);
    EXPECT_EQ(manager->Configuration(), LcArchiveManager::kBasicBar);
    ASSERT_NE(manager->Action(LcArchiveManager::kToggleView), nullptr);
    EXPECT_TRUE(manager->Action(LcArchiveManager::kToggleView)->isCheckable());
    EXPECT_TRUE(manager->Action(LcArchiveManager::kToggleView)->isChecked()) << "the tree is shown";
    for (QAction *action : manager->ToolBar()->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->data().toUInt();
        }
    }
}

TEST_F(ArchiveManager, OpeningLinksTheArchiveUnderTheRootNamedUpToItsFirstDot)
{
    ASSERT_NE(manager->Root(), nullptr) << "the session's archive root";
    widget->SetLevel(1);
    // Two dots tell the rules apart: cutting at the first gives "my", cutting at the last would
    // give "my.shelf".
    const std::string path = ArchiveFile("my.shelf.rla");
    _LtEntity *archive = Open(path);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(LfEntityName(archive), "my");
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].save, 0);
    EXPECT_EQ(prompter.asked[0].extension, "lga");
    EXPECT_EQ(prompter.asked[0].filter, "Rayloom Archive (*.rla)|*.rla|All Files (*.*)|*.*||");
    // Both sides are in sorted order, so the order of the children does not matter here.
    EXPECT_EQ(Sorted(Names(Pointer(archive, 6))), (std::vector<std::string>{"A", "B"}));
    auto *tree = dynamic_cast<LcTreeCtrl *>(manager->Tree()->GetWindow());
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(tree->FindItem(archive), nullptr) << "the tree shows the new archive";

    // A cancelled dialog and a file that is no archive change nothing.
    const auto before = LfEntityChildren(manager->Root()).size();
    // Open has used up the only queued path, so this command meets an empty queue and counts as
    // cancelled.
    manager->Command(LcArchiveManager::kOpenArchive);
    const std::string junk = Path("junk.rla");
    FILE *f = fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("not an archive", f);
    fclose(f);
    prompter.files.push_back(junk);
    manager->Command(LcArchiveManager::kOpenArchive);
    // An equal count shows that the refused file left no empty archive behind under the root.
    EXPECT_EQ(LfEntityChildren(manager->Root()).size(), before);
}

TEST_F(ArchiveManager, TheTreeIsOpenedDownToTheSelection)
{
    _LtEntity *archive = Open(ArchiveFile("shelf.rla"));
    ASSERT_NE(archive, nullptr);
    _LtEntity *a = Child(Pointer(archive, 6), "A");
    Select(a);
    // Setting the kind builds the view again, keeping the selection.
    widget->SetArchiveType(0);
    auto *tree = dynamic_cast<LcTreeCtrl *>(manager->Tree()->GetWindow());
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem *item = tree->FindItem(a, true);
    ASSERT_NE(item, nullptr) << "the selected folder has its item";
    EXPECT_EQ(item->childCount(), 2) << "and it is opened: a1 and a2";
    EXPECT_TRUE(item->parent() && item->parent()->isExpanded());
    // Exactly one selected item means the rebuilt view neither lost the selection nor added to it.
    ASSERT_EQ(tree->SelectedItems().size(), 1u);
    EXPECT_EQ(tree->SelectedItems()[0], item);
}

TEST_F(ArchiveManager, TheSelectionsArchiveDecidesCloseSaveAndCopy)
{
    widget->SetLevel(1);
    _LtEntity *archive = Open(ArchiveFile("shelf.rla"));
    ASSERT_NE(archive, nullptr);
    _LtEntity *a = Child(Pointer(archive, 6), "A");
    ASSERT_NE(a, nullptr);
    // "A" lies below the top directory, which in turn hangs on the archive, so the lookup has to
    // climb more than one step.
    EXPECT_EQ(manager->ArchiveOf(a), archive);
    // The order is close, save, copy, so {true, false, true} below reads as close and copy
    // offered, save not.
    const std::initializer_list<unsigned> ids = {1527, 1528, 1529};
    EXPECT_EQ(States(ids), (std::vector<bool>{false, false, false})) << "nothing selected";
    EXPECT_TRUE(Enabled(1525) && Enabled(1526) && Enabled(1530) && Enabled(1531) && Enabled(1533));
    EXPECT_FALSE(Enabled(1532)) << "the tree is shown";

    Select(a);
    EXPECT_EQ(States(ids), (std::vector<bool>{true, false, true})) << "unmodified";
    ASSERT_EQ(LiEntitySetEntity(a, Directory("a3"), nullptr, 0x30000), 0u);
    // Announcing the same entity again keeps this check independent of whether the edit alone
    // refreshes the bar.
    Select(a);
    EXPECT_EQ(States(ids), (std::vector<bool>{true, true, true})) << "modified";
    // The value 1 in the archive's flags variable turns off all three buttons, closing included.
    const LtData protect = RlDataNat32(1, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(archive, kFlagsVariable, &protect), 0u);
    Select(a);
    EXPECT_EQ(States(ids), (std::vector<bool>{false, false, false})) << "write-protected";
    Select(archive);
    EXPECT_EQ(States(ids), (std::vector<bool>{false, false, false})) << "the protected archive itself";
    Select(Directory("loose"));
    EXPECT_EQ(States(ids), (std::vector<bool>{false, false, false})) << "in no archive";
}

// Changes under the root are made with the root's update bits raised; the
// bits the root had before stay, so others may still link archives there.
TEST_F(ArchiveManager, TheRootKeepsItsOwnBitsAfterTheManagersChanges)
{
    LtData flags{};
    ASSERT_EQ(LiEntityGetVariable(manager->Root(), 9, &flags), 0u);
    // 0x92 is bits 1, 4 and 7 of variable 9. Only these are compared, so a change in another bit
    // does not fail the test.
    const unsigned before = flags.value.n32 & 0x92;
    // Opening links an archive under the root and closing unlinks it, so both changes are covered
    // before the bits are read again.
    _LtEntity *archive = Open(ArchiveFile("shelf.rla"));
    ASSERT_NE(archive, nullptr);
    Select(archive);
    manager->Command(LcArchiveManager::kCloseArchive);
    ASSERT_EQ(LiEntityGetVariable(manager->Root(), 9, &flags), 0u);
    EXPECT_EQ(flags.value.n32 & 0x92, before);
    const std::string path = ArchiveFile("other.rla");
    // This archive is linked through the session without the manager, which tests the effect of
    // the bits as well as their value.
    _LtEntity *other = LiEntityCreateArchive("other", path.c_str(), nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(LiEntitySetEntity(session, other, nullptr, 0x30000), 0u) << "the session still takes archives";
}

TEST_F(ArchiveManager, ClosingTheSelectionsArchiveClearsTheSelection)
{
    widget->SetLevel(1);
    _LtEntity *archive = Open(ArchiveFile("shelf.rla"));
    ASSERT_NE(archive, nullptr);
    _LtEntity *b = Child(Pointer(archive, 6), "B");
    // A folder inside the archive is selected, not the archive itself. The command has to find the
    // archive from it, and must then forget a selection that went away with the archive.
    Select(b);
    ASSERT_TRUE(Enabled(1527));
    manager->Command(LcArchiveManager::kCloseArchive);
    EXPECT_EQ(manager->Selected(), nullptr);
    EXPECT_EQ(States({1527, 1528, 1529}), (std::vector<bool>{false, false, false}));
    for (_LtEntity *child : LfEntityChildren(manager->Root()))
        EXPECT_NE(LfEntityName(child), "shelf");
    EXPECT_TRUE(prompter.questions.empty()) << "nothing unsaved, nothing asked";
    // Without a selection there is nothing to close.
    const auto count = LfEntityChildren(manager->Root()).size();
    manager->Command(LcArchiveManager::kCloseArchive);
    EXPECT_EQ(LfEntityChildren(manager->Root()).size(), count);
}

// Closing an archive with unsaved changes asks: Save writes them and
// closes, Discard closes without them, Cancel keeps the archive open and
// modified. The file is read back afterwards to see what reached it.
TEST_F(ArchiveManager, ClosingAModifiedArchiveAsksToSaveDiscardOrCancel)
{
    // The dialog's buttons carry other labels here: its "no" is Cancel, its "yes to all" is
    // Discard and its "yes" is Save. That is why discard pairs with kYesToAll.
    const struct
    {
        const char *what;
        int answer;
        bool closed;
        bool saved;
    } cases[] = {
        {"cancel", LcYesToAllDialog::kNo, false, false},
        {"discard", LcYesToAllDialog::kYesToAll, true, false},
        {"save", LcYesToAllDialog::kYes, true, true},
    };
    widget->SetLevel(1);
    int n = 0;
    for (const auto &c : cases) {
        // Each round gets its own file (shelf0, shelf1, shelf2), so what one round saves cannot
        // show up in the next.
        const std::string path = ArchiveFile("shelf" + std::to_string(n++) + ".rla");
        _LtEntity *archive = Open(path);
        ASSERT_NE(archive, nullptr) << c.what;
        _LtEntity *a = Child(Pointer(archive, 6), "A");
        ASSERT_EQ(LiEntitySetEntity(a, Directory("added"), nullptr, 0x30000), 0u);
        Select(a);
        prompter.answer = c.answer;
        // The prompter collects questions over the whole test, so the list is emptied to count
        // this round's alone.
        prompter.questions.clear();
        manager->Command(LcArchiveManager::kCloseArchive);
        ASSERT_EQ(prompter.questions.size(), 1u) << c.what;
        EXPECT_NE(prompter.questions[0].find(LfEntityName(archive)), std::string::npos)
            << prompter.questions[0];
        EXPECT_EQ(prompter.labels, (std::vector<std::string>{"Save", "Cancel", "Discard"}));
        bool listed = false;
        for (_LtEntity *child : LfEntityChildren(manager->Root()))
            listed |= child == archive;
        EXPECT_EQ(listed, !c.closed) << c.what;
        if (!c.closed) {
            EXPECT_EQ(manager->Selected(), a) << c.what;
            EXPECT_TRUE(LfArchiveFlags(archive) & 2) << c.what << ": still modified";
            EXPECT_TRUE(Enabled(1528)) << c.what;
            // After a cancel the archive is still open. It is closed here with Discard, because
            // Open takes the first "Shelf" it finds and would hand the next round this leftover.
            prompter.answer = LcYesToAllDialog::kYesToAll;
            manager->Command(LcArchiveManager::kCloseArchive);
        }
        // The file is read directly by the kit, past the manager. The restored tree belongs to the
        // test, which destroys it below.
        _LtEntity *back = LiEntityRestore(path.c_str());
        ASSERT_NE(back, nullptr) << c.what;
        // The restored entity is the top directory itself, so "A" is its direct child. In the
        // cancel round "added" must be missing too, since that round ended with a discard.
        EXPECT_EQ(Child(Child(back, "A"), "added") != nullptr, c.saved) << c.what;
        LiEntityDestroy(back);
    }
}

TEST_F(ArchiveManager, ANewArchiveSavedAndReopenedReadsBackEntityByEntity)
{
    widget->SetLevel(1);
    const std::string path = Path("fresh.rla");
    prompter.files.push_back(path);
    manager->Command(LcArchiveManager::kNewArchive);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].save, 1);
    EXPECT_EQ(prompter.asked[0].extension, "rla");
    EXPECT_EQ(prompter.asked[0].title, "New Archive");
    _LtEntity *archive = Child(manager->Root(), "fresh");
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(Type(archive), LcArchiveManager::kArchiveType);
    _LtEntity *top = Pointer(archive, 6);
    ASSERT_NE(top, nullptr);
    // The folders are added through the kit, not by a manager command, and that alone must mark
    // the new archive as modified.
    ASSERT_EQ(LiEntitySetEntity(top, Directory("Metals", {Directory("Steel"), Directory("Brass")}), nullptr,
                                0x30000),
              0u);
    ASSERT_EQ(LiEntitySetEntity(top, Directory("Woods"), nullptr, 0x30000), 0u);
    Select(archive);
    ASSERT_TRUE(Enabled(1528));
    manager->Command(LcArchiveManager::kSaveArchive);
    Select(archive);
    EXPECT_FALSE(Enabled(1528)) << "saved: nothing left to save";
    manager->Command(LcArchiveManager::kCloseArchive);
    // A modified archive would have raised the question here, so the empty list confirms that
    // saving cleared the mark.
    EXPECT_TRUE(prompter.questions.empty());
    ASSERT_EQ(Child(manager->Root(), "fresh"), nullptr);

    // The result is not used because Open looks for a top directory named "Shelf", which this
    // archive was not given. It is found by its own name instead.
    _LtEntity *again = Open(path);
    (void)again;
    _LtEntity *reopened = Child(manager->Root(), "fresh");
    ASSERT_NE(reopened, nullptr);
    _LtEntity *tree = Pointer(reopened, 6);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Sorted(Names(tree)), (std::vector<std::string>{"Metals", "Woods"}));
    EXPECT_EQ(Sorted(Names(Child(tree, "Metals"))), (std::vector<std::string>{"Brass", "Steel"}));
    // Names alone would not show a changed kind, so the types are compared after the round trip as
    // well.
    for (_LtEntity *e : {Child(tree, "Metals"), Child(tree, "Woods"), Child(Child(tree, "Metals"), "Brass")})
        EXPECT_EQ(Type(e), LcArchiveManager::kDirectoryType) << LfEntityName(e);
}

TEST_F(ArchiveManager, UpOneLevelClimbsToTheRootAndNoFurther)
{
    _LtEntity *archive = Open(ArchiveFile("shelf.rla"));
    ASSERT_NE(archive, nullptr);
    _LtEntity *top = Pointer(archive, 6);
    _LtEntity *a = Child(top, "A");
    // No list folder yet: nothing changes.
    manager->Command(LcArchiveManager::kUpOneLevel);
    EXPECT_EQ(manager->ListFolder(), nullptr);
    // The selection must come before the switch, because the list takes its folder from it when
    // the view changes.
    Select(a);
    manager->Command(LcArchiveManager::kToggleView);
    EXPECT_FALSE(manager->TreeMode());
    EXPECT_FALSE(manager->Action(LcArchiveManager::kToggleView)->isChecked());
    EXPECT_TRUE(Enabled(LcArchiveManager::kUpOneLevel));
    EXPECT_EQ(manager->ListFolder(), a)
        << "the selected directory is listed, not " << LfEntityName(manager->ListFolder());
    auto *list = dynamic_cast<LcListCtrl *>(manager->List()->GetWindow());
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->FindItem(Child(a, "a1")), 0);
    EXPECT_GE(list->FindItem(Child(a, "a2")), 0);
    // Qt reports a child as not visible while its window is hidden, so the list's visibility
    // counts only if the manager is shown.
    EXPECT_TRUE(list->isVisible() || !manager->isVisible());
    // From "A" the climb goes to the archive's top directory and then straight to the root, with
    // no stop at the archive entity. The third step stays at the root.
    const std::vector<_LtEntity *> steps = {top, manager->Root(), manager->Root()};
    for (_LtEntity *expected : steps) {
        manager->Command(LcArchiveManager::kUpOneLevel);
        EXPECT_EQ(manager->ListFolder(), expected) << LfEntityName(expected);
    }
    // A leaf (no directory, no archive) selected lists its folder.
    _LtEntity *leaf = LiEntityCreateScene("leaf");
    ASSERT_NE(leaf, nullptr);
    ASSERT_EQ(LiEntitySetEntity(a, leaf, nullptr, 0x30000), 0u);
    Select(leaf);
    // The list is showing at this point, so the first toggle goes to the tree and the second comes
    // back, picking the folder anew from the selected leaf.
    manager->Command(LcArchiveManager::kToggleView);
    manager->Command(LcArchiveManager::kToggleView);
    EXPECT_EQ(manager->ListFolder(), a) << LfEntityName(manager->ListFolder());
}

TEST_F(ArchiveManager, NotificationsOutsideTheArchivesAndAGoneSessionAreHandled)
{
    _LtEntity *loose = Directory("loose");
    EXPECT_EQ(manager->LFM_SetEntity(loose, 1), 0u);
    EXPECT_EQ(manager->ListFolder(), nullptr) << "an entity in no archive is ignored";
    EXPECT_EQ(manager->LFM_SetEntity(session, 1), 0u);
    LiEntityDestroy(loose);

    _LtEntity *archive = Open(ArchiveFile("shelf.rla"));
    ASSERT_NE(archive, nullptr);
    // Something has to be selected, or the null check after the session goes would prove nothing.
    Select(archive);
    manager->LFM_ExchangeEntity(session, nullptr, 0);
    EXPECT_EQ(manager->Root(), nullptr);
    EXPECT_EQ(manager->Selected(), nullptr);
    // With the arguments the other way round the session arrives again, and the manager must find
    // its root without being rebuilt.
    manager->LFM_ExchangeEntity(nullptr, session, 0);
    EXPECT_NE(manager->Root(), nullptr);
    // The prompter records the address instead of opening it, so no browser starts.
    manager->Command(LcArchiveManager::kWebPage);
    EXPECT_EQ(prompter.addresses, std::vector<std::string>{LcArchiveManager::kWebAddress});
}
