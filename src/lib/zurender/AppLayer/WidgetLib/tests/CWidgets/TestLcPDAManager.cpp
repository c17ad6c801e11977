// The archive list dialog: adding archive files to the session's list,
// removing the selected one, and the remove button's state; the archive
// manager runs it and shows the tree afterwards.
#include "ArchiveWidgetFixture.h"

#include "CWidgets/LcArchiveManager.h"
#include "CWidgets/LcCWndContainer.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcPDAManager.h"
#include "Widgets/LcWidgetArchiveManager.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetListCtrl.h"

#include <QAction>

#include <memory>

namespace
{
// The list is reached through a static call and not through a dialog object, so the tests can
// compare what the session holds with what a dialog shows.
class ArchiveList : public ArchiveWidgetTest
{
protected:
    // Sorted, so that two snapshots compare equal whatever the order of the children; a list that
    // does not exist yet counts as empty.
    std::vector<std::string> Listed() const
    {
        _LtEntity *list = LcPDAManager::ArchiveList();
        return list ? Sorted(Names(list)) : std::vector<std::string>{};
    }
    // Selects through the dialog's real list control, as a user would. A failed ASSERT in here
    // leaves only this helper, and the calling test goes on.
    static void SelectInList(LcPDAManager &dialog, _LtEntity *entity)
    {
        auto *list = dynamic_cast<LcListCtrl *>(dialog.List()->GetWindow());
        ASSERT_NE(list, nullptr);
        const int index = list->FindItem(entity);
        ASSERT_GE(index, 0) << "the list shows " << LfEntityName(entity);
        // Cleared first, so that the given entity ends up as the only selected one.
        list->clearSelection();
        list->item(index)->setSelected(true);
    }
};
} // namespace

TEST_F(ArchiveList, AddedFilesJoinTheSessionsListAndTheSelectedOneLeaves)
{
    LcPDAManager dialog;
    EXPECT_EQ(dialog.windowTitle(), "Archive List");
    EXPECT_EQ(dialog.AddButton()->text(), "Add...");
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled()) << "an empty list";

    const std::string first = ListArchiveFile("first.rla", "First"),
                      second = ListArchiveFile("second.rla", "Second");
    // The two clicks below ask one question each, and each answer supplies one of these files.
    prompter.files = {first, second};
    dialog.AddButton()->click();
    dialog.AddButton()->click();
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[0].filter, LcPDAManager::kFilter);
    EXPECT_EQ(prompter.asked[0].extension, "rla");
    ASSERT_EQ(LfEntityChildren(LcPDAManager::ArchiveList()).size(), 2u);
    EXPECT_TRUE(dialog.RemoveButton()->isEnabled());
    for (_LtEntity *archive : LfEntityChildren(LcPDAManager::ArchiveList()))
        EXPECT_EQ(Type(archive), 5u);

    // Remove without a selection changes nothing.
    const auto before = Listed();
    dialog.RemoveButton()->click();
    EXPECT_EQ(Listed(), before);
    // The button follows whether the list has entries, not whether one is selected.
    EXPECT_TRUE(dialog.RemoveButton()->isEnabled());

    // The selected archive leaves; the last one gone disables remove.
    const auto archives = LfEntityChildren(LcPDAManager::ArchiveList());
    SelectInList(dialog, archives[0]);
    dialog.RemoveButton()->click();
    EXPECT_EQ(LfEntityChildren(LcPDAManager::ArchiveList()).size(), 1u);
    EXPECT_TRUE(dialog.RemoveButton()->isEnabled());
    // The list is read afresh because archives[0] has just been removed; the first child is now
    // the one remaining archive.
    SelectInList(dialog, LfEntityChildren(LcPDAManager::ArchiveList())[0]);
    dialog.RemoveButton()->click();
    EXPECT_TRUE(LfEntityChildren(LcPDAManager::ArchiveList()).empty());
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
}

TEST_F(ArchiveList, ACancelledDialogOrARefusedFileChangesNothing)
{
    LcPDAManager dialog;
    // No files have been given to the prompter, so this question ends as a cancelled one, though
    // it is still counted as asked.
    dialog.AddButton()->click();
    EXPECT_EQ(prompter.asked.size(), 1u);
    // The list may be missing or present without children, and both count as 0.
    EXPECT_EQ(LcPDAManager::ArchiveList() ? LfEntityChildren(LcPDAManager::ArchiveList()).size() : 0u, 0u);
    // A file without class directories is refused by the session, and one
    // that is no archive at all is never opened: the list stays empty and
    // remove stays off.
    const std::string junk = Path("junk.rla");
    FILE *f = fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("not an archive", f);
    // Closed before the dialog is given the name, so that the text is on disk when the file is
    // examined.
    fclose(f);
    prompter.files = {ArchiveFile("plain.rla"), junk};
    dialog.AddButton()->click();
    dialog.AddButton()->click();
    EXPECT_EQ(LcPDAManager::ArchiveList() ? LfEntityChildren(LcPDAManager::ArchiveList()).size() : 0u, 0u);
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
}

TEST_F(ArchiveList, TheArchiveManagerRunsItAndShowsTheTreeAfterwards)
{
    LcWidgetArchiveManager widget;
    RecordingWnd parent;
    ASSERT_EQ(widget.Create(&parent, "Archive Manager", 0), 0u);
    auto *manager = dynamic_cast<LcArchiveManager *>(widget.GetWindow());
    ASSERT_NE(manager, nullptr);
    // Leaves the tree view first; otherwise the TreeMode check at the end would hold even if the
    // archive list command did nothing to the view.
    manager->Command(LcArchiveManager::kToggleView);
    ASSERT_FALSE(manager->TreeMode());
    std::string title;
    // The title is taken while the dialog is running, since the test has no pointer to the dialog
    // once the command has returned.
    prompter.modal = [&](QDialog *dialog) { title = dialog->windowTitle().toStdString(); };
    manager->Command(LcArchiveManager::kArchiveList);
    EXPECT_EQ(prompter.modals, 1);
    EXPECT_EQ(title, "Archive List");
    EXPECT_TRUE(manager->TreeMode());
    // Besides going back to the tree, the manager must hold no selection and no list folder after
    // the dialog has run.
    EXPECT_EQ(manager->Selected(), nullptr);
    EXPECT_EQ(manager->ListFolder(), nullptr);
}
