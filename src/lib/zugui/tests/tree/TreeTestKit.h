// A tree over a model of its own, as the desktop's selection trees derive
// from the control: texts, children and selection live in the model, the
// control asks for them through IGetDispInfo and tells the model of every
// selection change. Every question and callback is recorded.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "../TestQtApplication.h"
#include "tree/LcOmWin32TreeCtrl.h"
#include "window/LcOmVirtualKey.h"
#include "../DisplayWait.h"

namespace treetest
{

class ModelTree : public LcOmWin32TreeCtrl
{
public:
    ModelTree()
    {
        Attach(0xFF);
        resize(320, 16 * 10 + 2 * frameWidth() + 4);
    }

    // A node of the model per item datum.
    struct Node
    {
        std::u16string text;
        int image = -1;
        int selectedImage = -1;
        bool bold = false;
        LcLVec3f colour{0.0, 0.0, 0.0};
    };
    std::vector<Node> m_nodes;
    std::set<std::uint32_t> m_selected;
    std::vector<std::string> m_calls;
    int m_selection_questions = 0;
    bool m_refuse_expand = false;

    // A new item under parent (null: top level) whose datum is its node.
    Item *Add(Item *parent, const std::u16string &text)
    {
        Item *item = AddChildItem(parent);
        SetItemData(item, std::uint32_t(m_nodes.size()));
        m_nodes.push_back(Node{text});
        return item;
    }
    // count top-level items "Item 0", "Item 1", …
    void AddFlat(int count)
    {
        m_nodes.reserve(m_nodes.size() + std::size_t(count));
        for (int i = 0; i < count; ++i) {
            std::string t = "Item " + std::to_string(i);
            Add(nullptr, std::u16string(t.begin(), t.end()));
        }
    }
    std::set<std::uint32_t> Selected() const { return m_selected; }
    // Paints now, as the window system's paint would.
    void Paint()
    {
        viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // The first row at the top, as after building (which scrolls to the
    // item added last) a user scrolls up.
    void ScrollToTop()
    {
        Paint();
        OnMsgVScroll(eSB_TOP, 0);
        Paint();
    }
    // The viewport point in the middle of an item's painted text; (-1, -1)
    // when the item was not painted.
    QPoint TextPoint(Item *item) const
    {
        for (const auto &row : GetHitData())
            if (row->item == item)
                return row->textRect.center();
        return QPoint(-1, -1);
    }
    QPoint ButtonPoint(Item *item) const
    {
        for (const auto &row : GetHitData())
            if (row->item == item)
                return QPoint(row->textRect.left() - 8, row->textRect.top() + row->textRect.height() / 2);
        return QPoint(-1, -1);
    }
    void Click(Item *item, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint p = TextPoint(item);
        ASSERT_NE(p, QPoint(-1, -1)) << "item not painted";
        QTest::mouseClick(viewport(), button, modifiers, p);
        LcOmVirtualKey::SyncModifiers(Qt::NoModifier);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(this, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(this, &release);
        LcOmVirtualKey::SyncModifiers(Qt::NoModifier);
    }
    std::int64_t TopPosition() { return GetVisiblePosition(GetFirstVisibleItem()); }

    void ClearSelection() override
    {
        m_calls.push_back("ClearSelection");
        m_selected.clear();
        LcOmWin32TreeCtrl::ClearSelection();
    }
    void IGetDispInfo(Item *item, ITEMINFOX *info) override
    {
        const Node &node = m_nodes.at(item->data);
        if (info->mask & ITEMINFOX::kText)
            info->text = reinterpret_cast<const unsigned short *>(node.text.c_str());
        if (info->mask & ITEMINFOX::kHasChildren)
            info->hasChildren = item->firstChild ? 1 : 0;
        if (info->mask & ITEMINFOX::kImage)
            info->imageNdx = std::int16_t(node.image);
        if (info->mask & ITEMINFOX::kSelectedImage)
            info->selectedImageNdx = std::int16_t(node.selectedImage);
        if (info->mask & ITEMINFOX::kBold)
            info->bold = node.bold;
        if (info->mask & ITEMINFOX::kTextColor)
            info->textColor = node.colour;
        if (info->mask & ITEMINFOX::kContainsSelection)
            info->containsSelection = ContainsSelected(item) ? 1 : 0;
        if (info->mask & ITEMINFOX::kSelected) {
            ++m_selection_questions;
            info->selected = m_selected.count(item->data) ? 1 : 0;
        }
    }
    // Whether a descendant of item is selected in the model.
    bool ContainsSelected(Item *item) const
    {
        for (Item *c = item->firstChild; c; c = c->nextSibling)
            if (m_selected.count(c->data) || ContainsSelected(c))
                return true;
        return false;
    }
    int IItemExpanding(Item *item, EExpand kind) override
    {
        m_calls.push_back("Expanding " + std::to_string(item->data) + " " + std::to_string(kind) +
                          " redraw " + std::to_string(GetRedraw()));
        return m_refuse_expand ? 0 : 1;
    }
    void IItemExpanded(Item *item, EExpand kind) override
    {
        m_calls.push_back("Expanded " + std::to_string(item->data) + " " + std::to_string(kind));
    }
    void ISelChanging(int all) override { m_calls.push_back("SelChanging " + std::to_string(all)); }
    void ISelChanged(int all) override { m_calls.push_back("SelChanged " + std::to_string(all)); }
    void IItemSelChanged(Item *item) override
    {
        m_calls.push_back("ItemSelChanged " + std::to_string(item->data));
        if (GetItemState_Selected(item))
            m_selected.insert(item->data);
        else
            m_selected.erase(item->data);
    }
};

// The application object and a shown tree.
class TreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        LcOmVirtualKey::ClearKeys();
        m_tree = std::make_unique<ModelTree>();
        m_tree->show();
        ASSERT_TRUE(displaywait::Exposed(m_tree.get()));
        m_tree->activateWindow();
        m_tree->setFocus();
    }
    void TearDown() override
    {
        m_tree.reset();
        LcOmVirtualKey::ClearKeys();
    }
    std::unique_ptr<ModelTree> m_tree;
};

inline std::set<std::uint32_t> Range(std::uint32_t first, std::uint32_t last)
{
    std::set<std::uint32_t> out;
    for (std::uint32_t i = first; i <= last; ++i)
        out.insert(i);
    return out;
}

} // namespace treetest
