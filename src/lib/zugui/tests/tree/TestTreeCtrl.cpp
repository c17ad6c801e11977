// The self-drawn tree control under a real X server: structure and visible
// order, click and key selection against the owner's model, the selection
// cache, expanding, scrolling past 16-bit row numbers, the wheel, tooltips
// of cut-off rows and what the rows draw.
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QWheelEvent>

#include <cstdlib>

#include "TkTestRunProgram.h"
#include "TreeTestKit.h"
#include "text/LcOmImageList.h"

using namespace treetest;
using Item = LcOmWin32TreeCtrlItem;

namespace
{
std::u16string U(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

std::string Text(LcOmWin32TreeCtrl &tree, Item *item)
{
    const unsigned short *t = tree.GetItemState_Text(item);
    if (!t)
        return "<null>";
    std::string out;
    for (; *t; ++t)
        out += char(*t);
    return out;
}

void Wheel(QWidget *viewport, int delta)
{
    const QPointF at(20, 20);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}
} // namespace

TEST_F(TreeTest, StructureAndVisibleOrderFollowTheLinksAndExpansion)
{
    ModelTree &t = *m_tree;
    Item *a = t.Add(nullptr, u"a");
    Item *a1 = t.Add(a, u"a1");
    Item *a2 = t.Add(a, u"a2");
    Item *a21 = t.Add(a2, u"a21");
    Item *b = t.Add(nullptr, u"b");
    // An item inserted after a1 goes between a1 and a2.
    Item *a1b = t.AddChildItem(nullptr, a1);
    t.SetItemData(a1b, std::uint32_t(t.m_nodes.size()));
    t.m_nodes.push_back({u"a1b"});

    EXPECT_EQ(t.GetRootItem(), a);
    EXPECT_EQ(t.GetParentItem(a), nullptr);
    EXPECT_EQ(t.GetParentItem(a1b), a);
    EXPECT_EQ(t.GetChildItem(a), a1);
    EXPECT_EQ(t.GetNextSiblingItem(a1), a1b);
    EXPECT_EQ(t.GetPrevSiblingItem(a2), a1b);
    EXPECT_EQ(t.GetPreviousSiblingItem(a1b), a1);
    EXPECT_EQ(t.GetLastSiblingItem(a1), a2);
    EXPECT_EQ(t.GetItemLevel(a), 2);
    EXPECT_EQ(t.GetItemLevel(a21), 4);
    EXPECT_EQ(Text(t, a2), "a2");
    // The hidden root, parent of the top level, has its own text and
    // always has children.
    EXPECT_EQ(Text(t, a->parent), "<<treectrl root>>");
    EXPECT_EQ(t.GetItemState_HasChildren(a->parent), 1);

    // Collapsed: only the top level is in the visible order.
    EXPECT_EQ(t.GetVisibleItemCount(), 2);
    EXPECT_EQ(t.GetVisiblePosition(a1), -1);
    ASSERT_EQ(t.Expand(a, LcOmWin32TreeCtrl::eEXPAND), 1);
    ASSERT_EQ(t.Expand(a2, LcOmWin32TreeCtrl::eEXPAND), 1);
    const std::vector<Item *> order = {a, a1, a1b, a2, a21, b};
    std::vector<Item *> walked;
    for (Item *it = t.GetRootItem(); it; it = t.GetNextVisibleItem(it))
        walked.push_back(it);
    EXPECT_EQ(walked, order);
    std::vector<Item *> back;
    for (Item *it = b; it; it = t.GetPrevVisibleItem(it))
        back.insert(back.begin(), it);
    EXPECT_EQ(back, order);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(t.GetVisiblePosition(order[i]), std::int64_t(i));
    EXPECT_EQ(t.GetVisibleItemAt(4), a21);
    EXPECT_EQ(t.GetVisibleItemAt(6), nullptr);
    EXPECT_EQ(t.GetItemState_ExpandedOnce(a2), 1);
    ASSERT_EQ(t.Expand(a2, LcOmWin32TreeCtrl::eCOLLAPSE), 1);
    EXPECT_EQ(t.GetItemState_Expanded(a2), 0);
    EXPECT_EQ(t.GetItemState_ExpandedOnce(a2), 1);
    EXPECT_EQ(t.GetVisibleItemCount(), 5);
}

TEST_F(TreeTest, InfoBitsMissingFromTheMaskFallBackToTheItemsOwnValues)
{
    LcOmWin32TreeCtrl bare;
    bare.Attach(0);
    Item *a = bare.AddChildItem(nullptr);
    Item *a1 = bare.AddChildItem(a);
    EXPECT_EQ(bare.GetItemState_Text(a), nullptr);
    EXPECT_EQ(bare.GetItemState_ImageNdx(a), -1);
    EXPECT_EQ(bare.GetItemState_SelectedImageNdx(a), -1);
    EXPECT_EQ(bare.GetItemState_HasChildren(a), 1);
    EXPECT_EQ(bare.GetItemState_HasChildren(a1), 0);
    EXPECT_EQ(bare.GetItemState_Bold(a), 0);
    bare.SetItemState_Bold(a, 1);
    EXPECT_EQ(bare.GetItemState_Bold(a), 1);
    const LcLVec3f colour = bare.GetItemState_TextColor(a);
    EXPECT_EQ(colour[0] + colour[1] + colour[2], 0.0);
    // The model's answers with the full mask.
    m_tree->Add(nullptr, u"x");
    m_tree->m_nodes[0].image = 3;
    m_tree->m_nodes[0].selectedImage = 4;
    m_tree->m_nodes[0].bold = true;
    Item *x = m_tree->GetRootItem();
    EXPECT_EQ(m_tree->GetItemState_ImageNdx(x), 3);
    EXPECT_EQ(m_tree->GetItemState_SelectedImageNdx(x), 4);
    EXPECT_EQ(m_tree->GetItemState_Bold(x), 1);
    EXPECT_EQ(m_tree->GetItemState_HasChildren(x), 0);
}

TEST_F(TreeTest, SelectionStatesAreAskedOnceUntilTheCacheIsCleared)
{
    ModelTree &t = *m_tree;
    t.AddFlat(5);
    Item *third = t.GetVisibleItemAt(2);
    // A new item's states are known and false: nothing is asked.
    EXPECT_EQ(t.GetItemState_Selected(third), 0);
    EXPECT_EQ(t.m_selection_questions, 0);
    t.m_selected = {2};
    t.ClearSelectionCache(third);
    EXPECT_EQ(t.GetItemState_Selected(third), 1);
    EXPECT_EQ(t.GetItemState_Selected(third), 1);
    EXPECT_EQ(t.m_selection_questions, 1);
    // Clearing every cache asks every item again.
    t.m_selected = {0, 4};
    t.ClearSelectionCache(nullptr);
    std::vector<std::uint32_t> selected;
    for (Item *it = t.GetFirstSelectedItem(); it; it = t.GetNextSelectedItem(it))
        selected.push_back(it->data);
    EXPECT_EQ(selected, (std::vector<std::uint32_t>{0, 4}));
    EXPECT_EQ(t.m_selection_questions, 6);
    // Clearing the selection marks them known and unselected.
    t.LcOmWin32TreeCtrl::ClearSelection();
    EXPECT_EQ(t.GetFirstSelectedItem(), nullptr);
    EXPECT_EQ(t.m_selection_questions, 6);
}

TEST_F(TreeTest, ShiftClickSelectsTheRangeFromTheAnchorBothEndsIncluded)
{
    ModelTree &t = *m_tree;
    t.AddFlat(100000);
    t.ScrollToTop();
    ASSERT_GE(t.GetRowsThatFit(), 8);
    Item *row2 = t.GetVisibleItemAt(2);
    Item *row7 = t.GetVisibleItemAt(7);
    t.Click(row7);
    EXPECT_EQ(t.Selected(), std::set<std::uint32_t>{7});
    EXPECT_EQ(t.GetAnchorItem(), row7);
    // Upwards from the anchor.
    t.m_calls.clear();
    t.Click(row2, Qt::ShiftModifier);
    EXPECT_EQ(t.Selected(), Range(2, 7));
    EXPECT_EQ(t.GetCurrentItem(), row2);
    EXPECT_EQ(t.GetAnchorItem(), row7);
    ASSERT_FALSE(t.m_calls.empty());
    EXPECT_EQ(t.m_calls.front(), "SelChanging 0");
    EXPECT_EQ(t.m_calls.back(), "SelChanged 0");
    // Downwards from the same anchor, after scrolling.
    t.OnMsgVScroll(LcOmWin32TreeCtrl::eSB_THUMBTRACK, 70000);
    t.Paint();
    Item *far = t.GetVisibleItemAt(70003);
    t.Click(far, Qt::ShiftModifier);
    EXPECT_EQ(t.Selected(), Range(7, 70003));
    // A plain click starts again.
    t.Click(far);
    EXPECT_EQ(t.Selected(), std::set<std::uint32_t>{70003});
    EXPECT_EQ(t.GetAnchorItem(), far);
}

TEST_F(TreeTest, ControlClickOnASelectedItemUnselectsOnlyIt)
{
    ModelTree &t = *m_tree;
    t.AddFlat(20);
    t.ScrollToTop();
    t.Click(t.GetVisibleItemAt(1));
    t.Click(t.GetVisibleItemAt(5), Qt::ShiftModifier);
    ASSERT_EQ(t.Selected(), Range(1, 5));
    t.m_calls.clear();
    t.Click(t.GetVisibleItemAt(3), Qt::ControlModifier);
    EXPECT_EQ(t.Selected(), (std::set<std::uint32_t>{1, 2, 4, 5}));
    EXPECT_EQ(t.m_calls, (std::vector<std::string>{"SelChanging 0", "ItemSelChanged 3", "SelChanged 0"}));
    // Again: selected once more, the rest untouched.
    t.Click(t.GetVisibleItemAt(3), Qt::ControlModifier);
    EXPECT_EQ(t.Selected(), Range(1, 5));
    // A click on empty space clears everything and forgets the anchor.
    t.m_calls.clear();
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, QPoint(t.viewport()->width() - 3, 2));
    EXPECT_TRUE(t.Selected().empty());
    EXPECT_EQ(t.GetAnchorItem(), nullptr);
    EXPECT_EQ(t.m_calls, (std::vector<std::string>{"SelChanging 1", "ClearSelection", "SelChanged 1"}));
}

TEST_F(TreeTest, AClickOnTheExpanderTogglesWithoutChangingTheSelection)
{
    ModelTree &t = *m_tree;
    Item *a = t.Add(nullptr, u"assembly");
    t.Add(a, u"pump");
    t.Add(a, u"valve");
    Item *b = t.Add(nullptr, u"bolt");
    t.Paint();
    t.Click(b);
    ASSERT_EQ(t.Selected(), std::set<std::uint32_t>{3});
    t.m_calls.clear();
    LcOmWin32TreeCtrl::EHit part = LcOmWin32TreeCtrl::eHIT_NONE;
    EXPECT_EQ(t.HitTest(t.ButtonPoint(a), &part), a);
    EXPECT_EQ(part, LcOmWin32TreeCtrl::eHIT_BUTTON);
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.ButtonPoint(a));
    EXPECT_EQ(t.GetItemState_Expanded(a), 1);
    EXPECT_EQ(t.Selected(), std::set<std::uint32_t>{3});
    EXPECT_EQ(t.m_calls, (std::vector<std::string>{"Expanding 0 3 redraw 0", "Expanded 0 3"}));
    EXPECT_EQ(t.GetRedraw(), 1);
    t.Paint();
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.ButtonPoint(a));
    EXPECT_EQ(t.GetItemState_Expanded(a), 0);
    EXPECT_EQ(t.Selected(), std::set<std::uint32_t>{3});
    // An item without children has no expander to hit.
    t.Paint();
    EXPECT_EQ(t.HitTest(t.ButtonPoint(b), &part), nullptr);
}

TEST_F(TreeTest, ARefusedExpandLeavesTheItemAndTheRedrawStateAsTheyWere)
{
    ModelTree &t = *m_tree;
    Item *a = t.Add(nullptr, u"a");
    t.Add(a, u"a1");
    t.m_refuse_expand = true;
    for (int redraw : {1, 0}) {
        SCOPED_TRACE(redraw);
        t.SetRedraw(redraw);
        EXPECT_EQ(t.Expand(a, LcOmWin32TreeCtrl::eTOGGLE), 0);
        EXPECT_EQ(t.GetItemState_Expanded(a), 0);
        EXPECT_EQ(t.GetItemState_ExpandedOnce(a), 0);
        EXPECT_EQ(t.GetRedraw(), redraw);
    }
    t.SetRedraw(1);
}

TEST_F(TreeTest, CollapseAndDeleteRemovesTheChildrenAndForgetsThem)
{
    ModelTree &t = *m_tree;
    Item *a = t.Add(nullptr, u"a");
    Item *a1 = t.Add(a, u"a1");
    t.Add(a1, u"a11");
    t.Add(nullptr, u"b");
    t.Expand(a, LcOmWin32TreeCtrl::eEXPAND);
    t.Expand(a1, LcOmWin32TreeCtrl::eEXPAND);
    t.Paint();
    t.Click(a1);
    ASSERT_EQ(t.GetCurrentItem(), a1);
    ASSERT_EQ(t.Expand(a, LcOmWin32TreeCtrl::eCOLLAPSE_RESET), 1);
    EXPECT_EQ(t.GetChildItem(a), nullptr);
    EXPECT_EQ(t.GetItemState_Expanded(a), 0);
    EXPECT_EQ(t.GetItemState_ExpandedOnce(a), 0);
    EXPECT_EQ(t.GetCurrentItem(), nullptr);
    EXPECT_EQ(t.GetAnchorItem(), nullptr);
    EXPECT_EQ(t.GetVisibleItemCount(), 2);
    t.Paint();
    EXPECT_EQ(t.GetHitData().size(), 2u);
    EXPECT_EQ(t.DeleteAllItems(), 1);
    EXPECT_EQ(t.GetRootItem(), nullptr);
    t.Paint();
    EXPECT_EQ(t.GetFirstVisibleItem(), nullptr);
    EXPECT_TRUE(t.GetHitData().empty());
    EXPECT_EQ(t.verticalScrollBar()->maximum(), 0);
}

TEST_F(TreeTest, ADeepChainIsBuiltWalkedAndDeletedWithoutRecursion)
{
    LcOmWin32TreeCtrl chain;
    chain.Attach(0);
    Item *parent = nullptr;
    Item *last = nullptr;
    constexpr int kDepth = 200000;
    for (int i = 0; i < kDepth; ++i) {
        last = chain.AddChildItem(parent);
        chain.Expand(last, LcOmWin32TreeCtrl::eEXPAND);
        parent = last;
    }
    EXPECT_EQ(chain.GetItemLevel(last), kDepth + 1);
    EXPECT_EQ(chain.GetVisibleItemCount(), kDepth);
    EXPECT_EQ(chain.GetPrevVisibleItem(last), chain.GetParentItem(last));
    EXPECT_EQ(chain.DeleteAllItems(), 1);
    EXPECT_EQ(chain.GetVisibleItemCount(), 0);
}

TEST_F(TreeTest, ScrollingPastRow65535ReachesTheLastRowAndTheRowUnderTheMouseIsTheOneDrawn)
{
    ModelTree &t = *m_tree;
    constexpr int kCount = 100000;
    t.AddFlat(kCount);
    // Building scrolls to the item added last.
    t.Paint();
    const int fit = t.GetRowsThatFit();
    ASSERT_GT(fit, 3);
    EXPECT_EQ(t.TopPosition(), kCount - fit);
    t.OnMsgVScroll(LcOmWin32TreeCtrl::eSB_TOP, 0);
    t.Paint();
    ASSERT_EQ(t.TopPosition(), 0);
    // The scroll bar's end: its range and position are past 16 bits.
    t.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    t.Paint();
    EXPECT_EQ(t.TopPosition(), kCount - 1);
    // The last row is the top: the page is that one row.
    EXPECT_EQ(t.verticalScrollBar()->value(), kCount - 1);
    EXPECT_EQ(t.verticalScrollBar()->maximum(), kCount - 1);
    ASSERT_EQ(t.GetHitData().size(), 1u);
    EXPECT_EQ(t.GetHitData().front()->item->data, std::uint32_t(kCount - 1));
    // Dragging the thumb to a row past 65,535.
    t.verticalScrollBar()->setSliderPosition(70001);
    t.Paint();
    EXPECT_EQ(t.TopPosition(), 70001);
    EXPECT_EQ(t.verticalScrollBar()->value(), 70001);
    // Each painted row lies where its row number says, and a click there
    // selects the item drawn in it.
    const auto &rows = t.GetHitData();
    ASSERT_GE(rows.size(), std::size_t(fit));
    for (int r = 0; r < fit; ++r) {
        EXPECT_EQ(rows[std::size_t(r)]->item->data, std::uint32_t(70001 + r));
        EXPECT_EQ(rows[std::size_t(r)]->textRect.top(), r * t.GetRowHeight());
    }
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {},
                      QPoint(40, 2 * t.GetRowHeight() + t.GetRowHeight() / 2));
    EXPECT_EQ(t.Selected(), std::set<std::uint32_t>{70003});
    // Page down stops where the last page is full.
    t.OnMsgVScroll(LcOmWin32TreeCtrl::eSB_BOTTOM, 0);
    t.OnMsgVScroll(LcOmWin32TreeCtrl::eSB_LINEUP, 0);
    t.OnMsgVScroll(LcOmWin32TreeCtrl::eSB_LINEUP, 0);
    EXPECT_EQ(t.TopPosition(), kCount - 3);
    t.OnMsgVScroll(LcOmWin32TreeCtrl::eSB_THUMBTRACK, kCount - fit - 5);
    t.OnMsgVScroll(LcOmWin32TreeCtrl::eSB_PAGEDOWN, 0);
    EXPECT_EQ(t.TopPosition(), kCount - fit);
}

TEST_F(TreeTest, AWheelNotchScrollsThreeRows)
{
    ModelTree &t = *m_tree;
    t.AddFlat(1000);
    t.Paint();
    t.OnMsgVScroll(LcOmWin32TreeCtrl::eSB_THUMBTRACK, 500);
    t.Paint();
    struct Case
    {
        int delta;
        std::int64_t top;
    };
    // Down one notch, down two, up one, a part of a notch (nothing).
    for (const Case &c : {Case{-120, 503}, Case{-240, 509}, Case{120, 506}, Case{60, 506}, Case{-119, 506}}) {
        SCOPED_TRACE(c.delta);
        Wheel(t.viewport(), c.delta);
        t.Paint();
        EXPECT_EQ(t.TopPosition(), c.top);
        EXPECT_EQ(t.verticalScrollBar()->value(), c.top);
    }
    // Up at the top stays at the top.
    t.OnMsgVScroll(LcOmWin32TreeCtrl::eSB_TOP, 0);
    Wheel(t.viewport(), 120);
    EXPECT_EQ(t.TopPosition(), 0);
}

TEST_F(TreeTest, ExpandingTheLastVisibleItemShowsItsChildrenAndKeepsItInView)
{
    ModelTree &t = *m_tree;
    t.AddFlat(40);
    t.ScrollToTop();
    const int fit = t.GetRowsThatFit();
    Item *last = t.GetVisibleItemAt(fit - 1);
    for (int i = 0; i < 3; ++i)
        t.Add(last, U("child " + std::to_string(i)));
    t.SelectSetFirstVisible(t.GetRootItem());
    t.Paint();
    ASSERT_EQ(t.TopPosition(), 0);
    ASSERT_EQ(t.Expand(last, LcOmWin32TreeCtrl::eEXPAND), 1);
    t.Paint();
    // The three children fill the bottom rows, the item right above them.
    EXPECT_EQ(t.TopPosition(), 3);
    const auto &rows = t.GetHitData();
    EXPECT_EQ(rows[std::size_t(fit - 4)]->item, last);
    EXPECT_EQ(rows[std::size_t(fit - 1)]->item, t.GetLastSiblingItem(t.GetChildItem(last)));

    // Collapsing an ancestor of the top row brings the top to that
    // ancestor, and an item inside a collapsed branch scrolls nothing.
    t.SelectSetFirstVisible(t.GetChildItem(last));
    t.Paint();
    t.Expand(last, LcOmWin32TreeCtrl::eCOLLAPSE);
    t.Paint();
    EXPECT_EQ(t.GetFirstVisibleItem(), last);
    EXPECT_EQ(t.EnsureVisible(t.GetChildItem(last)), 0);
    EXPECT_EQ(t.GetFirstVisibleItem(), last);
}

TEST_F(TreeTest, EnsureVisibleWaitsForThePaintWhileRedrawIsOff)
{
    ModelTree &t = *m_tree;
    t.AddFlat(200);
    t.ScrollToTop();
    ASSERT_EQ(t.TopPosition(), 0);
    EXPECT_EQ(t.SetRedraw(0), 1);
    Item *target = t.GetVisibleItemAt(150);
    EXPECT_EQ(t.EnsureVisible(target), 1);
    EXPECT_EQ(t.TopPosition(), 0);
    EXPECT_EQ(t.GetPendingRecalc(), LcOmWin32TreeCtrl::eRECALC_ENSURE_VISIBLE);
    EXPECT_EQ(t.SetRedraw(1), 0);
    t.Paint();
    // The item is the last row that fits.
    EXPECT_EQ(t.TopPosition(), 150 - t.GetRowsThatFit() + 1);
    // An item above the top becomes the top.
    EXPECT_EQ(t.EnsureVisible(t.GetVisibleItemAt(10)), 1);
    EXPECT_EQ(t.TopPosition(), 10);
}

TEST_F(TreeTest, KeysMoveExpandAndSelectFromTheCurrentItem)
{
    ModelTree &t = *m_tree;
    Item *a = t.Add(nullptr, u"a");
    Item *a1 = t.Add(a, u"a1");
    Item *a2 = t.Add(a, u"a2");
    Item *b = t.Add(nullptr, u"b");
    t.Paint();
    // Without a current item a key clears the selection.
    t.m_selected = {3};
    t.ClearSelectionCache(nullptr);
    ASSERT_EQ(t.GetFirstSelectedItem(), b);
    t.Key(Qt::Key_Down);
    EXPECT_EQ(t.GetFirstSelectedItem(), nullptr);
    EXPECT_TRUE(t.Selected().empty());

    t.Paint();
    t.Click(a);
    struct Step
    {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        Item *current;
        std::set<std::uint32_t> selected;
        int aExpanded;
    };
    const Step steps[] = {
        {"right expands", Qt::Key_Right, Qt::NoModifier, "", a, {0}, 1},
        {"right again goes to the first child", Qt::Key_Right, Qt::NoModifier, "", a1, {1}, 1},
        {"down", Qt::Key_Down, Qt::NoModifier, "", a2, {2}, 1},
        {"shift-up extends from the anchor", Qt::Key_Up, Qt::ShiftModifier, "", a1, {1, 2}, 1},
        {"left on a leaf selects the parent", Qt::Key_Left, Qt::NoModifier, "", a, {0}, 1},
        {"minus typed collapses", Qt::Key_Minus, Qt::NoModifier, "-", a, {0}, 0},
        {"control-plus is not taken", Qt::Key_Plus, Qt::ControlModifier, "+", a, {0}, 0},
        {"plus typed with shift expands", Qt::Key_Plus, Qt::ShiftModifier, "+", a, {0}, 1},
        {"keypad minus collapses", Qt::Key_Minus, Qt::KeypadModifier, "-", a, {0}, 0},
        {"keypad plus expands", Qt::Key_Plus, Qt::KeypadModifier, "+", a, {0}, 1},
        {"left on an expanded item collapses", Qt::Key_Left, Qt::NoModifier, "", a, {0}, 0},
        {"down to the next top-level item", Qt::Key_Down, Qt::NoModifier, "", b, {3}, 0},
        {"control-down clears the selection", Qt::Key_Down, Qt::ControlModifier, "", b, {}, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        t.Key(s.key, s.modifiers, s.text);
        t.Paint();
        EXPECT_EQ(t.GetCurrentItem(), s.current);
        EXPECT_EQ(t.Selected(), s.selected);
        EXPECT_EQ(t.GetItemState_Expanded(a), s.aExpanded);
    }
    // A key the control does not use goes on to the parent.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    f5.setAccepted(true);
    QApplication::sendEvent(&t, &f5);
    EXPECT_FALSE(f5.isAccepted());
}

TEST_F(TreeTest, ARightPressSelectsOnlyTheRowUnderIt)
{
    ModelTree &t = *m_tree;
    t.AddFlat(10);
    t.ScrollToTop();
    t.Click(t.GetVisibleItemAt(1));
    t.Click(t.GetVisibleItemAt(4), Qt::ShiftModifier);
    t.m_calls.clear();
    t.Click(t.GetVisibleItemAt(6), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(t.Selected(), std::set<std::uint32_t>{6});
    EXPECT_EQ(t.GetCurrentItem(), t.GetVisibleItemAt(6));
    EXPECT_EQ(t.m_calls, (std::vector<std::string>{"SelChanging 1", "ClearSelection", "ItemSelChanged 6",
                                                   "SelChanged 1"}));
    // On empty space a right press does nothing.
    t.m_calls.clear();
    QTest::mouseClick(t.viewport(), Qt::RightButton, {}, QPoint(t.viewport()->width() - 3, 2));
    EXPECT_TRUE(t.m_calls.empty());
}

TEST_F(TreeTest, ACutOffRowShowsItsFullTextInATooltipOverTheRow)
{
    ModelTree &t = *m_tree;
    t.Add(nullptr, u"short");
    const std::u16string long_text = u"A very long name of a model part that runs far past the right edge of "
                                     u"the tree window";
    t.Add(nullptr, long_text);
    t.ScrollToTop();
    const auto &rows = t.GetHitData();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0]->fullText.empty());
    EXPECT_EQ(rows[1]->fullText, std::string(long_text.begin(), long_text.end()));
    // The window system's tooltip request over each row.
    const QPoint over = rows[1]->textRect.topLeft() + QPoint(5, 3);
    QHelpEvent request(QEvent::ToolTip, over, t.viewport()->mapToGlobal(over));
    QApplication::sendEvent(t.viewport(), &request);
    QLabel *tip = t.GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text().toStdU16String(), long_text);
    EXPECT_EQ(tip->pos(), t.viewport()->mapToGlobal(rows[1]->textRect.topLeft()));
    EXPECT_GE(tip->width(), rows[1]->textRect.width());
    const QPoint shortRow = rows[0]->textRect.center();
    QHelpEvent other(QEvent::ToolTip, shortRow, t.viewport()->mapToGlobal(shortRow));
    QApplication::sendEvent(t.viewport(), &other);
    EXPECT_FALSE(tip->isVisible());
}

// A press of the window system's pointer on a row whose tip is shown over it
// reaches the row: the tip takes no input, so the row is selected as the
// user who clicked its text expects.
TEST_F(TreeTest, AClickOnARowsTipSelectsTheRow)
{
    ModelTree &t = *m_tree;
    t.Add(nullptr, u"short");
    t.Add(nullptr, u"A very long name of a model part that runs far past the right edge of the tree window");
    t.ScrollToTop();
    const auto &rows = t.GetHitData();
    ASSERT_EQ(rows.size(), 2u);
    const QPoint over = rows[1]->textRect.topLeft() + QPoint(5, 3);
    QHelpEvent request(QEvent::ToolTip, over, t.viewport()->mapToGlobal(over));
    QApplication::sendEvent(t.viewport(), &request);
    QLabel *tip = t.GetToolTipWindow();
    ASSERT_TRUE(tip && tip->isVisible());
    ASSERT_TRUE(displaywait::Exposed(tip));
    const QPoint at = t.viewport()->mapToGlobal(over);
    ASSERT_TRUE(tip->geometry().contains(at));
    ASSERT_EQ(TkTestRunProgram({"xdotool", "mousemove", "--sync", std::to_string(at.x()),
                                std::to_string(at.y()), "click", "1"}),
              0);
    QDeadlineTimer guard(60000);
    while (t.Selected() != std::set<std::uint32_t>{1} && !guard.hasExpired())
        QTest::qWait(10);
    EXPECT_EQ(t.Selected(), std::set<std::uint32_t>{1});
}

TEST_F(TreeTest, RowsDrawTheirTextIconsExpandersAndSelection)
{
    ModelTree &t = *m_tree;
    LcOmImageList images(16, 16);
    QImage red(16, 16, QImage::Format_ARGB32), blue(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    blue.fill(QColor(0, 0, 255));
    ASSERT_EQ(images.Add(red), 0);
    ASSERT_EQ(images.Add(blue), 1);
    t.SetImageList(&images);
    Item *a = t.Add(nullptr, u"Assembly");
    Item *a1 = t.Add(a, u"Pump housing");
    Item *a2 = t.Add(a, u"Valve");
    t.Add(a2, u"Seal");
    Item *b = t.Add(nullptr, u"Frame");
    for (auto &node : t.m_nodes) {
        node.image = 0;
        node.selectedImage = 1;
    }
    t.m_nodes[b->data].image = -1;
    t.m_nodes[b->data].selectedImage = -1;
    t.m_nodes[a2->data].bold = true;
    t.m_nodes[a1->data].colour = LcLVec3f(0.0, 0.5, 0.0);
    t.Expand(a, LcOmWin32TreeCtrl::eEXPAND);
    t.Expand(a2, LcOmWin32TreeCtrl::eEXPAND);
    t.ScrollToTop();
    t.Click(a1);
    t.Paint();
    const QImage shot = t.viewport()->grab().toImage();
    if (const char *keep = std::getenv("TK_KEEP_SHOTS"))
        shot.save(QString::fromUtf8(keep) + "/tree.png");
    auto iconAt = [&](Item *item) {
        for (const auto &row : t.GetHitData())
            if (row->item == item)
                return shot.pixelColor(row->textRect.left() - 16 - 2 + 8, row->textRect.top() + 8);
        return QColor();
    };
    // The selected row shows its selected image, the others their image;
    // a negative index draws nothing.
    EXPECT_EQ(iconAt(a1), QColor(0, 0, 255));
    EXPECT_EQ(iconAt(a), QColor(255, 0, 0));
    EXPECT_EQ(iconAt(a2), QColor(255, 0, 0));
    EXPECT_EQ(iconAt(b), t.palette().color(QPalette::Base));
    // The selected row's text rectangle is filled with the selection.
    const auto &rows = t.GetHitData();
    ASSERT_EQ(rows.size(), 5u);
    const QRect selectedRect = rows[1]->textRect;
    // (the highlight while the tree has the keyboard, the button face
    // otherwise).
    const QColor fill = t.hasFocus() ? t.palette().color(QPalette::Active, QPalette::Highlight)
                                     : t.palette().color(QPalette::Button);
    EXPECT_EQ(shot.pixelColor(selectedRect.right(), selectedRect.top()), fill);
    // The expander boxes of the items with children, none for leaves.
    EXPECT_EQ(rows[0]->hasChildren, 1);
    EXPECT_EQ(rows[1]->hasChildren, 0);
    // Levels indent by 16 pixels; bold rows are wider than the same text
    // in the normal font.
    EXPECT_EQ(rows[1]->textRect.left() - rows[0]->textRect.left(), 16);
    EXPECT_EQ(rows[3]->textRect.left() - rows[2]->textRect.left(), 16);
    EXPECT_EQ(rows[2]->textRect.width(), QFontMetrics(t.GetBoldRowFont()).horizontalAdvance("Valve"));
    // The item containing the selection is marked so.
    EXPECT_EQ(t.GetItemState_ContainsSelection(a), 1);
    EXPECT_EQ(t.GetItemState_ContainsSelection(b), 0);
}

TEST_F(TreeTest, PositionsStayRightThroughExpandsCollapsesAndAdditions)
{
    // Row numbers are searched from the row asked for last; every change
    // of the order must be followed. Checked against a plain walk after
    // each of a fixed series of changes.
    ModelTree &t = *m_tree;
    std::vector<Item *> groups;
    for (int g = 0; g < 30; ++g) {
        groups.push_back(t.Add(nullptr, U("g" + std::to_string(g))));
        for (int c = 0; c < 5; ++c)
            t.Add(groups.back(), U("c" + std::to_string(c)));
    }
    std::srand(7);
    for (int step = 0; step < 300; ++step) {
        Item *g = groups[std::size_t(std::rand()) % groups.size()];
        switch (std::rand() % 4) {
        case 0:
            t.Expand(g, LcOmWin32TreeCtrl::eTOGGLE);
            break;
        case 1:
            t.Add(g, u"new");
            break;
        case 2:
            t.Expand(g, LcOmWin32TreeCtrl::eCOLLAPSE_RESET);
            break;
        default:
            break;
        }
        std::vector<Item *> order;
        for (Item *it = t.GetRootItem(); it; it = t.GetNextVisibleItem(it))
            order.push_back(it);
        ASSERT_EQ(t.GetVisibleItemCount(), std::int64_t(order.size())) << step;
        // Ask in a scattered order, as scrolling and ranges do.
        for (std::size_t k = 0; k < order.size(); k += 1 + std::size_t(std::rand()) % 7) {
            const std::size_t i = (k * 37) % order.size();
            ASSERT_EQ(t.GetVisiblePosition(order[i]), std::int64_t(i)) << step;
            ASSERT_EQ(t.GetVisibleItemAt(std::int64_t(i)), order[i]) << step;
        }
        ASSERT_EQ(t.GetVisibleItemAt(std::int64_t(order.size())), nullptr);
    }
}

TEST_F(TreeTest, ACollapsedItemHoldingTheSelectionIsOutlined)
{
    ModelTree &t = *m_tree;
    Item *a = t.Add(nullptr, u"Assembly");
    t.Add(a, u"Pump");
    Item *b = t.Add(nullptr, u"Frame");
    t.m_selected = {1};
    t.ClearSelectionCache(nullptr);
    t.ScrollToTop();
    EXPECT_EQ(t.GetItemState_Expanded(a), 0);
    EXPECT_EQ(t.GetItemState_ContainsSelection(a), 1);
    EXPECT_EQ(t.GetItemState_ContainsSelection(b), 0);
    const QImage shot = t.viewport()->grab().toImage();
    const QColor fill = t.hasFocus() ? t.palette().color(QPalette::Active, QPalette::Highlight)
                                     : t.palette().color(QPalette::Button);
    const auto &rows = t.GetHitData();
    ASSERT_EQ(rows.size(), 2u);
    // The outline runs along the text rectangle's top edge; the other row
    // has none.
    const QRect ra = rows[0]->textRect;
    const QRect rb = rows[1]->textRect;
    EXPECT_EQ(shot.pixelColor(ra.left() + ra.width() / 2, ra.top()), fill);
    EXPECT_EQ(shot.pixelColor(rb.left() + rb.width() / 2, rb.top()), t.palette().color(QPalette::Base));
    // The expander of the collapsed item is filled as well.
    EXPECT_EQ(shot.pixelColor(ra.left() - 12 + 2, ra.top() + ra.height() / 2 - 2), fill);
}

TEST_F(TreeTest, HorizontalScrollingMovesTheRowsByTenPixelsWithinTheContent)
{
    ModelTree &t = *m_tree;
    const std::u16string wide(200, u'W');
    t.Add(nullptr, wide);
    t.ScrollToTop();
    const int client = t.viewport()->width();
    const int content = t.GetContentWidth();
    ASSERT_EQ(content, QFontMetrics(t.GetRowFont()).horizontalAdvance(QString(200, QChar('W'))) + 32 + 12);
    ASSERT_GT(content, client + 30);
    EXPECT_EQ(t.horizontalScrollBar()->maximum(), content - client);
    struct Case
    {
        const char *what;
        int code;
        int position;
        int expected;
    };
    using T = LcOmWin32TreeCtrl;
    const Case cases[] = {
        {"line right", T::eSB_LINEDOWN, 0, 10},
        {"page right", T::eSB_PAGEDOWN, 0, 20},
        {"thumb", T::eSB_THUMBTRACK, 7, 7},
        {"line left near the edge", T::eSB_LINEUP, 0, 0},
        {"thumb again", T::eSB_THUMBPOSITION, content - client - 5, content - client - 5},
        {"line right stops before the end", T::eSB_LINEDOWN, 0, content - client - 1},
        {"right edge", T::eSB_BOTTOM, 0, content - 1},
        {"left edge", T::eSB_TOP, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        t.OnMsgHScroll(c.code, c.position);
        t.Paint();
        EXPECT_EQ(t.GetHorizontalPos(), c.expected);
        // The row moves left by the position.
        if (c.expected < content - 32) {
            ASSERT_EQ(t.GetHitData().size(), 1u);
            EXPECT_EQ(t.GetHitData().front()->textRect.left(), 32 + 2 - c.expected);
        }
    }
    // Rows are 16 pixels, or the 9-point font's height + 2 when taller.
    EXPECT_EQ(t.GetRowHeight(), std::max(16, (9 * t.logicalDpiY() + 36) / 72 + 2));
}
