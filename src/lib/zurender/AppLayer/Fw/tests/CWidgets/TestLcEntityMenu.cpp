// The entity controls' right-click menu: the kept standard commands by
// configuration (1045 never), paste for exactly one target in the tree and
// for several in the list, and empty space of a tree whose root is hidden
// opening the root's menu.
#include "FwTestSupport.h"

#include "CWidgets/LcEntityMenu.h"
#include "CWidgets/LcTreeCtrl.h"
#include "OLE/LfOleDataSource.h"
#include "Utils/LfEntityHelpers.h"
#include "sn_api.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <set>

namespace
{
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
    unsigned LFM_UpdateCanDoEntityOp(_LtEntityRef *, int *answer, int) override
    {
        *answer = 1;
        return 0;
    }
    unsigned LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity) override
    {
        return LiEntitySetEntity(parent, entity, nullptr, 0x20000) & 2;
    }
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
        _LtEntityMask *mask = LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 2, kinds);
        for (const char *name : {"a", "b"}) {
            m_dirs.push_back(LiEntityCreateDirectory(name, mask));
            LiEntitySetEntity(m_root, m_dirs.back(), nullptr, 0x20000);
        }
    }
    void TearDown() override
    {
        LfReleaseCutEntities();
        QGuiApplication::clipboard()->clear();
        LiEntityDestroy(m_root);
        FwTest::TearDown();
    }
    _LtEntity *m_root = nullptr;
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
        std::unique_ptr<QMenu> menu = LcEntityMenu::Build(request, &popup);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Commands(popup), c.commands) << c.configuration;
        EXPECT_EQ(HasSubMenu(popup), c.newSubMenu) << c.configuration;
    }
}

TEST_F(LcEntityMenuTest, TheTreePastesIntoOneTargetTheListIntoSeveral)
{
    _LtEntityRef *one = LiEntityRefPrepend(nullptr, m_dirs[0]);
    ASSERT_NE(LfCopyEntitiesToClipboard(one, 1, 0), nullptr);
    LiEntityRefDestroy(one);
    struct Case
    {
        bool list;
        size_t targets;
        bool paste;
    };
    const Case cases[] = {{false, 1, true}, {false, 2, false}, {true, 1, true}, {true, 2, true}};
    for (const Case &c : cases) {
        LcEntityMenu::Request request;
        request.configuration = 0xFFF;
        request.root = m_root;
        request.list = c.list;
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
    auto *tree = new LcTreeCtrl(&parent);
    tree->setGeometry(0, 0, 300, 300);
    parent.show();
    tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    tree->LFM_SetActive(1, 0);
    tree->LFM_SetEntity(m_root, 1);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    _LtEntityRef *one = LiEntityRefPrepend(nullptr, m_dirs[1]);
    ASSERT_NE(LfCopyEntitiesToClipboard(one, 1, 0), nullptr);
    LiEntityRefDestroy(one);
    std::set<unsigned> enabled;
    tree->SetMenuRunner([&](QMenu *popup, QPoint) {
        for (QAction *action : popup->actions())
            if (!action->menu() && action->isEnabled())
                enabled.insert(LcEntityMenu::CommandOf(action));
        return LcEntityMenu::kPaste;
    });
    // Below the last item: empty space. The copy goes into the root.
    EXPECT_EQ(tree->OnRclick(QPoint(5, 290)), LcEntityMenu::kPaste);
    EXPECT_TRUE(enabled.count(LcEntityMenu::kPaste));
    EXPECT_EQ(LfEntityChildren(m_root).size(), 3u);
    // With the root shown, empty space opens nothing.
    tree->LFM_ModifyStyle(LcTreeCtrl::kRootHidden, 0);
    tree->UpdateControls(0);
    EXPECT_EQ(tree->OnRclick(QPoint(5, 290)), 0u);
}

TEST_F(LcEntityMenuTest, SaveIsForAnArchiveAndCutAndCopyForTheCutCopyMask)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    _LtEntity *contents = LiEntityCreateDirectory("contents", nullptr);
    _LtEntity *archive = LiEntityCreateArchive(
        "shelf", folder.filePath(QStringLiteral("shelf.rla")).toUtf8().constData(), contents);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(LiEntitySetEntity(m_root, archive, nullptr, 0x20000), 0u);
    const LtNat32 material = 3;
    _LtEntityMask *materials = LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &material);
    struct Case
    {
        const char *name;
        _LtEntity *target;
        _LtEntityMask *cutCopyMask;
        bool save, cutAndCopy;
    };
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
    LiEntityDestroy(archive);
    LiEntityDestroy(contents);
}
