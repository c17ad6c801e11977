// The entity tree's history: the names of its expanded items, level by
// level, with the first visible one; a destroyed tree leaves it with its
// widget, and a new tree given it opens the same items and scrolls the
// same item to the top. A name that is gone is passed over and the names
// after it still apply.
#include "FwTestSupport.h"

#include "CWidgets/LcTreeCtrl.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcTreeHistory.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "sn_api.h"

#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

namespace
{
_LtEntity *Dir(_LtEntity *parent, const std::string &name)
{
    _LtEntity *child = LiEntityCreateDirectory(name.c_str(), nullptr);
    EXPECT_EQ(LiEntitySetEntity(parent, child, nullptr, 0x20000), 0u);
    return child;
}

_LtEntity *Named(_LtEntity *parent, const char *name)
{
    for (_LtEntity *child : LfEntityChildren(parent))
        if (LfEntityName(child) == name)
            return child;
    return nullptr;
}

std::vector<std::string> Names(const LcTreeHistory *history)
{
    std::vector<std::string> out;
    for (int i = 0; history && i < history->Count(); ++i)
        out.emplace_back(history->Name(i));
    return out;
}

// The labels of the expanded items, in display order.
std::vector<std::string> Expanded(LcTreeCtrl &tree)
{
    std::vector<std::string> out;
    for (QTreeWidgetItem *item = tree.topLevelItem(0); item; item = tree.itemBelow(item))
        if (item->isExpanded())
            out.push_back(item->text(0).toStdString());
    return out;
}

class LcTreeCtrlHistoryTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        // root: a (a1, a2 (a21)), b (b1), c (c1)
        m_root = LiEntityCreateDirectory("root", nullptr);
        _LtEntity *a = Dir(m_root, "a");
        Dir(a, "a1");
        Dir(Dir(a, "a2"), "a21");
        Dir(Dir(m_root, "b"), "b1");
        Dir(Dir(m_root, "c"), "c1");
        m_host = std::make_unique<QWidget>();
        m_host->resize(300, 200);
        m_host->show();
    }
    void TearDown() override
    {
        m_host.reset();
        LiEntityDestroy(m_root);
        FwTest::TearDown();
    }
    // A tree of the widget over the root, its root hidden.
    LcTreeCtrl *MakeTree(LcWidgetTreeCtrl &widget)
    {
        EXPECT_EQ(LcTreeCtrl::CreateForWidget(&widget, m_host.get(), "tree", 0, 0, 1), 0);
        auto *tree = dynamic_cast<LcTreeCtrl *>(widget.GetWindow());
        EXPECT_NE(tree, nullptr);
        if (!tree)
            return nullptr;
        tree->setGeometry(0, 0, 300, 200);
        tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
        tree->LFM_SetActive(1, 0);
        tree->LFM_SetEntity(m_root, 1);
        return tree;
    }
    void Open(LcTreeCtrl &tree, std::initializer_list<const char *> path)
    {
        QTreeWidgetItem *item = nullptr;
        for (const char *name : path) {
            const int count = item ? item->childCount() : tree.topLevelItemCount();
            QTreeWidgetItem *found = nullptr;
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem *at = item ? item->child(i) : tree.topLevelItem(i);
                if (at->text(0) == QString::fromUtf8(name))
                    found = at;
            }
            ASSERT_NE(found, nullptr) << name;
            found->setExpanded(true);
            item = found;
        }
    }
    _LtEntity *m_root = nullptr;
    std::unique_ptr<QWidget> m_host;
};
} // namespace

TEST_F(LcTreeCtrlHistoryTest, TheExpandedItemsAreRecordedLevelByLevel)
{
    LcWidgetTreeCtrl widget;
    LcTreeCtrl *tree = MakeTree(widget);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->CreateTreeHistory(nullptr, nullptr), nullptr); // nothing expanded
    Open(*tree, {"a", "a2"});
    Open(*tree, {"c"});
    // Expanded, then collapsed: not recorded.
    Open(*tree, {"b"});
    tree->FindItem(Named(m_root, "b"))->setExpanded(false);
    std::unique_ptr<LcTreeHistory> history(tree->CreateTreeHistory(nullptr, nullptr));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(Names(history.get()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Names(history->Child(0)), std::vector<std::string>{"a2"});
    EXPECT_EQ(history->Child(0)->Child(0), nullptr); // a21 has no children
    EXPECT_EQ(history->Child(1), nullptr);           // c1 is not expanded
    // "a" is the top item on the screen.
    EXPECT_EQ(history->FirstVisible(), 0);
}

TEST_F(LcTreeCtrlHistoryTest, ADestroyedTreeLeavesItsHistoryAndTheNextTreeOpensTheSameItems)
{
    LcWidgetTreeCtrl widget;
    LcTreeCtrl *tree = MakeTree(widget);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    Open(*tree, {"a", "a2"});
    Open(*tree, {"c"});
    const std::vector<std::string> before = Expanded(*tree);
    EXPECT_EQ(before, (std::vector<std::string>{"a", "a2", "c"}));
    delete tree;
    ASSERT_NE(widget.GetHistory(), nullptr);
    EXPECT_EQ(Names(widget.GetHistory()), (std::vector<std::string>{"a", "c"}));

    LcTreeCtrl *next = MakeTree(widget);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(Expanded(*next).empty());
    // The widget hands it on, applied: the children come from the kit as
    // each item opens.
    ASSERT_EQ(widget.AttachHistory(widget.DetachHistory(), 1), 0u);
    EXPECT_EQ(Expanded(*next), before);
    EXPECT_EQ(next->FindItems(Named(Named(Named(m_root, "a"), "a2"), "a21"), false).size(), 1u); // shown once

    // Without the style bit a destroyed tree leaves nothing.
    ASSERT_EQ(widget.EnableAutoCreateHistory(0), 0u);
    delete widget.DetachHistory();
    delete next;
    EXPECT_EQ(widget.GetHistory(), nullptr);
}

TEST_F(LcTreeCtrlHistoryTest, AGoneNameIsPassedOverAndTheLaterNamesStillApply)
{
    LcWidgetTreeCtrl widget;
    LcTreeCtrl *tree = MakeTree(widget);
    ASSERT_NE(tree, nullptr);
    Open(*tree, {"a", "a2"});
    Open(*tree, {"c"});
    std::unique_ptr<LcTreeHistory> history(tree->CreateTreeHistory(nullptr, nullptr));
    ASSERT_NE(history, nullptr);
    // "a" leaves the kit; "b" is in its place when the history is applied.
    LiEntityDestroy(Named(m_root, "a"));
    tree->UpdateControls(0);
    tree->LFM_ModifyControl(LcTreeCtrl::kAttachHistoryControl, history.get(), 0);
    EXPECT_EQ(Expanded(*tree), std::vector<std::string>{"c"});
}

TEST_F(LcTreeCtrlHistoryTest, TheItemFirstVisibleComesBackToTheTop)
{
    // Forty folders with one child each, more than the tree shows.
    _LtEntity *many = LiEntityCreateDirectory("many", nullptr);
    for (int i = 0; i < 40; ++i)
        Dir(Dir(many, "f" + std::to_string(100 + i)), "inner");
    LcWidgetTreeCtrl widget;
    LcTreeCtrl *tree = MakeTree(widget);
    ASSERT_NE(tree, nullptr);
    tree->LFM_SetEntity(many, 1);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setExpanded(true);
    QTreeWidgetItem *top = tree->topLevelItem(25);
    tree->scrollToItem(top, QAbstractItemView::PositionAtTop);
    ASSERT_EQ(tree->itemAt(QPoint(1, 1)), top);
    std::unique_ptr<LcTreeHistory> history(tree->CreateTreeHistory(nullptr, nullptr));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->Count(), 40);
    EXPECT_EQ(history->FirstVisible(), 25);

    tree->UpdateControls(0);
    tree->scrollToTop();
    ASSERT_EQ(tree->itemAt(QPoint(1, 1)), tree->topLevelItem(0));
    tree->LFM_ModifyControl(LcTreeCtrl::kAttachHistoryControl, history.get(), 0);
    EXPECT_EQ(tree->HistoryItem(), tree->topLevelItem(25));
    EXPECT_EQ(tree->itemAt(QPoint(1, 1)), tree->topLevelItem(25));
    EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);
    tree->LFM_SetEntity(m_root, 1);
    LiEntityDestroy(many);
}
