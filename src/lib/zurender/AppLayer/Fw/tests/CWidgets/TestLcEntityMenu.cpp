// The entity controls' right-click menu: the kept standard commands by
// configuration (1045 never), paste for exactly one target in the tree and
// for several in the list, empty space of a tree whose root is hidden
// opening the root's menu, and the regenerate, save, apply and edit
// commands reaching the kit, the parent, the widget and the host.
#include "FwTestSupport.h"

#include "CWidgets/LcEntityMenu.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "OLE/LfOleDataSource.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfImage.h"
#include "sn_api.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

namespace
{
// Gathers the ids of the entries directly in this popup. Separators and entries that open a
// sub-menu are skipped, so New does not show up here and is checked through HasSubMenu instead.
// The result is a set, so order and repeated ids are lost.
std::set<unsigned> Commands(QMenu *popup)
{
    std::set<unsigned> out;
    for (QAction *action : popup->actions())
        if (!action->menu() && !action->isSeparator())
            out.insert(LcEntityMenu::CommandOf(action));
    return out;
}

bool HasSubMenu(QMenu *popup)
{
    const auto actions = popup->actions();
    return std::any_of(actions.begin(), actions.end(), [](QAction *a) { return a->menu() != nullptr; });
}

// A parent that agrees to every command.
class AgreeingParent : public RecordingWnd
{
public:
    // The agreement travels through the answer pointer; the returned 0 is the same status the
    // other overrides here give.
    unsigned LFM_UpdateCanDoEntityOp(_LtEntityRef *, int *answer, int) override
    {
        *answer = 1;
        return 0;
    }
    // Does the insertion itself, so a paste that asks this parent really changes the entity tree.
    // Bit 2 of the kit's result is kept and the other bits are dropped.
    unsigned LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity) override
    {
        return LiEntitySetEntity(parent, entity, nullptr, 0x20000) & 2;
    }
};

// A parent that agrees to everything and records what the entity commands
// send up.
class CommandParent : public AgreeingParent
{
public:
    unsigned LFM_UpdateSaveEntity(_LtEntity *entity, void *) override
    {
        saved.push_back(entity);
        return 0;
    }
    // Walks the whole chain, so one call with two entities leaves the same record as two calls
    // with one entity each.
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *) override
    {
        for (_LtEntityRef *n = chain; n; n = n->next)
            edited.push_back(n->entity);
        return 0;
    }
    // The selection the list reports comes back to it, as a host's does.
    unsigned LFM_UpdateSelectEntity(_LtEntityRef *chain, void *context) override
    {
        // Echoes a selection whose context is the list itself and passes the list as the source
        // again. With echoTo null, as in the tree cases, the call goes straight to the base class.
        if (echoTo && context == echoTo)
            echoTo->LFM_SelectEntity(chain, echoTo);
        return AgreeingParent::LFM_UpdateSelectEntity(chain, context);
    }
    // Borrowed pointers in order of arrival. That order is not part of what the tests promise, so
    // they sort before they compare.
    std::vector<_LtEntity *> saved, edited;
    LcListCtrl *echoTo = nullptr;
};

// The host: records the entities handed to it to apply.
class ApplyingHost : public RecordingCallBack
{
public:
    unsigned ApplyEntity(_LtEntity *entity) override
    {
        applied.push_back(entity);
        return 0;
    }
    std::vector<_LtEntity *> applied;
};

// A list widget that applies the entities named "ash" itself.
class ApplyingListWidget : public LcWidgetListCtrl
{
public:
    // Answers 0 for "ash" and 2 for other names. The apply case below expects an entity answered
    // with 2 to go on to the host, and one answered with 0 to stop here.
    unsigned OnApplyEntity(_LtEntity *entity) override { return LfEntityName(entity) == "ash" ? 0 : 2; }
};

class LcEntityMenuTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_root = LiEntityCreateDirectory("root", nullptr);
        // Folders that may hold directories and materials: their New
        // sub-menu offers two kinds.
        const LtNat32 kinds[] = {1, 3};
        // One mask is built from the two kinds and given to both folders, so targets "a" and "b"
        // offer the same choices.
        _LtEntityMask *mask = LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 2, kinds);
        for (const char *name : {"a", "b"}) {
            m_dirs.push_back(LiEntityCreateDirectory(name, mask));
            LiEntitySetEntity(m_root, m_dirs.back(), nullptr, 0x20000);
        }
    }
    void TearDown() override
    {
        // The cut entities and the clipboard go before the root does. The clipboard belongs to the
        // application and outlives the test, so a copy left on it could enable paste in a later
        // test.
        LfReleaseCutEntities();
        QGuiApplication::clipboard()->clear();
        LiEntityDestroy(m_root);
        FwTest::TearDown();
    }
    _LtEntity *m_root = nullptr;
    // Index 0 is "a" and index 1 is "b", both children of m_root.
    std::vector<_LtEntity *> m_dirs;
};
} // namespace

TEST_F(LcEntityMenuTest, TheConfigurationKeepsTheStandardCommandsAndNever1045)
{
    struct Case
    {
        unsigned configuration;
        std::set<unsigned> commands;
        bool newSubMenu;
    };
    // Each row gives the exact set, so an extra entry such as 1045 fails just as a missing one
    // does. For example, 0x80 | 0x8 is 0x88 and leaves 1007 alone with no New sub-menu, while
    // 0xFFF gives ten commands and the sub-menu.
    const Case cases[] = {
        {LcEntityMenu::kDefaultConfiguration, {1006, 1007, 1008, 1012, 1029, 1046}, true},
        {0xFFF, {1035, 1036, 1072, 1006, 1007, 1008, 1012, 1029, 1046, 1071}, true},
        {0x80 | 0x8, {1007}, false},
    };
    for (const Case &c : cases) {
        LcEntityMenu::Request request;
        request.configuration = c.configuration;
        request.root = m_root;
        request.targets = {m_dirs[0]};
        QMenu *popup = nullptr;
        // The returned pointer owns the menu, and popup is a plain pointer that Build fills in for
        // the entries to look at. Keep menu in scope for as long as popup is read.
        std::unique_ptr<QMenu> menu = LcEntityMenu::Build(request, &popup);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Commands(popup), c.commands) << c.configuration;
        EXPECT_EQ(HasSubMenu(popup), c.newSubMenu) << c.configuration;
    }
}

TEST_F(LcEntityMenuTest, TheTreePastesIntoOneTargetTheListIntoSeveral)
{
    _LtEntityRef *one = LiEntityRefPrepend(nullptr, m_dirs[0]);
    // Puts a folder on the clipboard so that paste has something to offer. The chain is destroyed
    // right after, so the clipboard's content has to stand without it.
    ASSERT_NE(LfCopyEntitiesToClipboard(one, 1, 0), nullptr);
    LiEntityRefDestroy(one);
    struct Case
    {
        bool list;
        size_t targets;
        bool paste;
    };
    // The one greyed row is the tree with two targets; the same two targets in a list keep paste
    // enabled.
    const Case cases[] = {{false, 1, true}, {false, 2, false}, {true, 1, true}, {true, 2, true}};
    for (const Case &c : cases) {
        LcEntityMenu::Request request;
        request.configuration = 0xFFF;
        request.root = m_root;
        request.list = c.list;
        // Takes the first one or two folders: a count of 1 gives {a}, a count of 2 gives {a, b}.
        // The fixture has two folders, so a row must not ask for more.
        request.targets.assign(m_dirs.begin(), m_dirs.begin() + static_cast<long>(c.targets));
        QMenu *popup = nullptr;
        std::unique_ptr<QMenu> menu = LcEntityMenu::Build(request, &popup);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(LcEntityMenu::Find(popup, LcEntityMenu::kPaste)->isEnabled(), c.paste)
            << c.list << c.targets;
    }
    // A parent that does not agree greys paste.
    LcEntityMenu::Request refused;
    refused.root = m_root;
    refused.targets = {m_dirs[0]};
    // Refuses paste and agrees to the rest. Copy staying enabled below shows that the answer is
    // taken command by command and does not grey the whole menu.
    refused.agrees = [](unsigned command) { return command != LcEntityMenu::kPaste; };
    QMenu *popup = nullptr;
    std::unique_ptr<QMenu> menu = LcEntityMenu::Build(refused, &popup);
    EXPECT_FALSE(LcEntityMenu::Find(popup, LcEntityMenu::kPaste)->isEnabled());
    EXPECT_TRUE(LcEntityMenu::Find(popup, LcEntityMenu::kCopy)->isEnabled());
}

TEST_F(LcEntityMenuTest, EmptySpaceOfATreeWithItsRootHiddenOpensTheRootsMenu)
{
    AgreeingParent parent;
    parent.resize(300, 300);
    // The tree is a child widget of the parent on the stack, which deletes it when the test ends.
    auto *tree = new LcTreeCtrl(&parent);
    tree->setGeometry(0, 0, 300, 300);
    parent.show();
    tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    tree->LFM_SetActive(1, 0);
    tree->LFM_SetEntity(m_root, 1);
    // With the root hidden its two folders become the top-level items; a shown root would be the
    // single one.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    _LtEntityRef *one = LiEntityRefPrepend(nullptr, m_dirs[1]);
    ASSERT_NE(LfCopyEntitiesToClipboard(one, 1, 0), nullptr);
    LiEntityRefDestroy(one);
    std::set<unsigned> enabled;
    // The runner takes the place of the popup on screen: it gets the finished menu, notes what is
    // enabled and returns the command as if the user had picked it. This keeps the test from
    // waiting for input.
    tree->SetMenuRunner([&](QMenu *popup, QPoint) {
        for (QAction *action : popup->actions())
            if (!action->menu() && action->isEnabled())
                enabled.insert(LcEntityMenu::CommandOf(action));
        return LcEntityMenu::kPaste;
    });
    // Below the last item: empty space. The copy goes into the root.
    EXPECT_EQ(tree->OnRclick(QPoint(5, 290)), LcEntityMenu::kPaste);
    EXPECT_TRUE(enabled.count(LcEntityMenu::kPaste));
    // The folders "a" and "b" plus the pasted copy of "b" make three.
    EXPECT_EQ(LfEntityChildren(m_root).size(), 3u);
    // With the root shown, empty space opens nothing.
    tree->LFM_ModifyStyle(LcTreeCtrl::kRootHidden, 0);
    // Brings the items in line with the changed style before the second click. The runner is still
    // installed and would return kPaste, so the 0 below means that no menu was run.
    tree->UpdateControls(0);
    EXPECT_EQ(tree->OnRclick(QPoint(5, 290)), 0u);
}

TEST_F(LcEntityMenuTest, SaveIsForAnArchiveAndCutAndCopyForTheCutCopyMask)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The archive gets its own contents directory. Both are destroyed at the end of this test,
    // while the temporary folder that holds the archive's path still exists.
    _LtEntity *contents = LiEntityCreateDirectory("contents", nullptr);
    _LtEntity *archive = LiEntityCreateArchive(
        "shelf", folder.filePath(QStringLiteral("shelf.rla")).toUtf8().constData(), contents);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(LiEntitySetEntity(m_root, archive, nullptr, 0x20000), 0u);
    const LtNat32 material = 3;
    // A mask of a single kind, which leaves out the directories in m_dirs.
    _LtEntityMask *materials = LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &material);
    struct Case
    {
        const char *name;
        _LtEntity *target;
        _LtEntityMask *cutCopyMask;
        bool save, cutAndCopy;
    };
    // The last two rows use the same folder and differ in the mask alone, so the change in cut and
    // copy comes from the mask. A null mask restricts nothing: the archive and the folder both
    // keep the two commands.
    const Case cases[] = {
        {"archive", archive, nullptr, true, true},
        {"folder", m_dirs[0], nullptr, false, true},
        {"folder outside the mask", m_dirs[0], materials, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcEntityMenu::Request request;
        request.configuration = 0xFFF;
        request.root = m_root;
        request.targets = {c.target};
        request.cutCopyMask = c.cutCopyMask;
        QMenu *popup = nullptr;
        std::unique_ptr<QMenu> menu = LcEntityMenu::Build(request, &popup);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(LcEntityMenu::Find(popup, LcEntityMenu::kSave)->isEnabled(), c.save);
        EXPECT_EQ(LcEntityMenu::Find(popup, LcEntityMenu::kCut)->isEnabled(), c.cutAndCopy);
        EXPECT_EQ(LcEntityMenu::Find(popup, LcEntityMenu::kCopy)->isEnabled(), c.cutAndCopy);
    }
    // The archive was attached to m_root, so it has to go before TearDown destroys the root.
    LiEntityDestroy(archive);
    LiEntityDestroy(contents);
}

TEST_F(LcEntityMenuTest, RegenerateSaveApplyAndEditReachTheKitTheParentTheWidgetAndTheHost)
{
    // Two materials without previews under the root.
    std::vector<_LtEntity *> materials;
    for (const char *name : {"ash", "birch"}) {
        LtMaterial m = LiMaterialCreate();
        materials.push_back(LiEntityCreateMaterial(name, m));
        // Drops the test's own handle once the entity is made; from here on the material is
        // reached through its entity.
        LiMaterialDestroy(m);
        ASSERT_EQ(LiEntitySetEntity(m_root, materials.back(), nullptr, 0x20000), 0u);
    }
    // Returns the pointer held in variable 0x8040, or null when bit 2 of the result says it could
    // not be read. The record starts zeroed, so a successful read without a value gives null too.
    auto preview = [](_LtEntity *e) {
        LtData image{};
        return LiEntityGetVariable(e, 0x8040, &image) & 2 ? nullptr : image.value.ptr;
    };
    ApplyingHost host;
    // The application keeps a pointer to this local object, so the fixture's own handler is put
    // back at the end of the test before host goes out of scope.
    LfApp()->SetCallBackHandler(&host);
    // Thumbnails render in the current session.
    _LtEntity *session = LiEntityCreateSession("thumbnails", "");
    ASSERT_NE(session, nullptr);
    LiSessionSet(session);
    struct Case
    {
        bool list;
        unsigned command;
    };
    // Order matters here. The regenerate pair stands last with the tree before the list, so the
    // tree starts from materials that no earlier command was asked to render, and the list then
    // meets previews already made.
    const Case cases[] = {{false, LcEntityMenu::kSave},       {true, LcEntityMenu::kSave},
                          {false, LcEntityMenu::kApply},      {true, LcEntityMenu::kApply},
                          {false, LcEntityMenu::kEdit},       {true, LcEntityMenu::kEdit},
                          {false, LcEntityMenu::kRegenerate}, {true, LcEntityMenu::kRegenerate}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.list ? "list " : "tree ") << c.command);
        // A new parent and new widgets for each case mean that saved and edited start empty. The
        // parent is declared first and so is destroyed last, after the widgets whose window sits
        // inside it.
        CommandParent parent;
        parent.resize(300, 300);
        LcWidgetTreeCtrl treeWidget;
        ApplyingListWidget listWidget;
        // Both widgets exist in each case but one is used. The cast gives the two arms of the
        // choice a common type, so that the result is a reference to a widget and not a copy.
        LcWidget &widget = c.list ? static_cast<LcWidget &>(listWidget) : treeWidget;
        ASSERT_EQ(c.list ? LcListCtrl::CreateForWidget(&widget, &parent, "list", 0, 0, 1)
                         : LcTreeCtrl::CreateForWidget(&widget, &parent, "tree", 0, 0, 1),
                  0);
        // Registered after its window exists, and paired with DestroyWidget at the end of the
        // loop.
        ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
        QWidget *window = widget.GetWindow();
        window->setGeometry(0, 0, 300, 300);
        parent.show();
        // One of the two casts gives null. From here on a non-null tree or list is what picks the
        // branch.
        auto *tree = dynamic_cast<LcTreeCtrl *>(window);
        auto *list = dynamic_cast<LcListCtrl *>(window);
        LcMsgMap *control = tree ? static_cast<LcMsgMap *>(tree) : list;
        if (tree)
            tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden | LcTreeCtrl::kLargeImages |
                                         LcTreeCtrl::kMultipleSelection);
        if (list) {
            list->LFM_ModifyStyle(0, LcListCtrl::kMultipleSelection);
            // Makes the parent send the list's selection back to it.
            parent.echoTo = list;
        }
        // Every standard command in the menu.
        control->LFM_ModifyControl(LcTreeCtrl::kMenuConfControl, reinterpret_cast<void *>(uintptr_t{0xFFF}),
                                   0);
        control->LFM_SetActive(1, 0);
        control->LFM_SetEntity(m_root, 1);
        // Both materials selected: the tree by Control clicks, the list by
        // Control clicks on its items.
        QPoint at;
        // Control adds to the selection where a plain click would replace it. After the loop "at"
        // is the centre of birch's item, so the right click below lands on an item that is already
        // selected.
        for (_LtEntity *m : materials) {
            if (tree) {
                QTreeWidgetItem *item = tree->FindItem(m);
                ASSERT_NE(item, nullptr);
                at = tree->visualItemRect(item).center();
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
            } else {
                const int index = list->FindItem(m);
                ASSERT_GE(index, 0);
                at = list->visualItemRect(list->item(index)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
            }
        }
        // The icon of ash before the command, taken at 48 by 48 like the pictures it is compared
        // with later.
        const QImage before = tree
                                  ? tree->FindItem(materials[0])->icon(0).pixmap(48, 48).toImage()
                                  : list->item(list->FindItem(materials[0]))->icon().pixmap(48, 48).toImage();
        // The tree's case runs first and leaves the previews made.
        const bool hadPreview = preview(materials[0]) != nullptr;
        // The host outlives the cases, unlike the parent, so its record must be emptied by hand.
        host.applied.clear();
        // Save is for archives and the tree applies one target only: those
        // two are chosen greyed, to see what they would do.
        const bool enabled = c.command == LcEntityMenu::kRegenerate || c.command == LcEntityMenu::kEdit ||
                             (list && c.command == LcEntityMenu::kApply);
        // Checks the entry's state and then returns the command whatever that state is, which is
        // how a greyed command still gets carried out.
        auto runner = [&](QMenu *popup, QPoint) {
            QAction *action = LcEntityMenu::Find(popup, c.command);
            EXPECT_TRUE(action && action->isEnabled() == enabled);
            return c.command;
        };
        if (tree) {
            tree->SetMenuRunner(runner);
            EXPECT_EQ(tree->OnRclick(at), c.command);
        } else {
            list->SetMenuRunner(runner);
            EXPECT_EQ(list->OnRclick(at), c.command);
        }
        // Two sorted copies compare equal whatever order the control sent the entities in. The
        // lambda takes its vector by value, so the parent's record stays as it was.
        std::vector<_LtEntity *> both = materials;
        std::sort(both.begin(), both.end());
        auto sorted = [](std::vector<_LtEntity *> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        switch (c.command) {
        case LcEntityMenu::kSave:
            EXPECT_EQ(sorted(parent.saved), both);
            break;
        case LcEntityMenu::kApply:
            // The tree hands the host its first target; the list's widget
            // applies ash itself and leaves birch to the host.
            if (tree) {
                // Just the number is checked, so the test does not depend on which of the two
                // selected materials counts as first.
                EXPECT_EQ(host.applied.size(), 1u);
            } else {
                EXPECT_EQ(host.applied, std::vector<_LtEntity *>{materials[1]});
            }
            break;
        case LcEntityMenu::kEdit:
            EXPECT_EQ(sorted(parent.edited), both);
            break;
        case LcEntityMenu::kRegenerate: {
            // Each material has a preview now; the tree and the list show it.
            for (_LtEntity *m : materials)
                EXPECT_NE(preview(m), nullptr);
            const QImage shown =
                tree ? tree->FindItem(materials[0])->icon(0).pixmap(48, 48).toImage()
                     : list->item(list->FindItem(materials[0]))->icon().pixmap(48, 48).toImage();
            QImage made;
            // Renders the stored preview at the icon's size, which gives the picture that the
            // control ought to show.
            ASSERT_EQ(LfImageToBitmap(static_cast<const _LtImage *>(preview(materials[0])), 48, 48, &made),
                      0u);
            // Two images of different formats never compare equal, so the icon's picture is
            // converted to the format of the rendered one first.
            EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), made);
            // When a preview already existed, the icon may have shown it before the command, so a
            // change is demanded just from the first run.
            if (!hadPreview) {
                EXPECT_NE(shown, before);
            }
            break;
        }
        }
        // These three checks make sure a command reaches its own receiver and no other. After
        // regenerate all three records must be empty.
        if (c.command != LcEntityMenu::kSave) {
            EXPECT_TRUE(parent.saved.empty());
        }
        if (c.command != LcEntityMenu::kEdit) {
            EXPECT_TRUE(parent.edited.empty());
        }
        if (c.command != LcEntityMenu::kApply) {
            EXPECT_TRUE(host.applied.empty());
        }
        // The widget is a local object, so its registration has to end before the loop body does.
        LfApp()->DestroyWidget(&widget);
        // Deferred deletions wait for an event loop, and none runs between the cases. Sending them
        // now removes this case's window while its parent is still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Clears the current session first, so that it does not point at a destroyed entity.
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
    LfApp()->SetCallBackHandler(&m_callBack);
}
