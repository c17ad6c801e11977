// Right-click menu items: ids in the order offered (a pop-up before its
// children), items left out by their masks, the records handed to a
// control, the enable and select calls that come back, and who deletes
// the items.
#include "FwTestSupport.h"

#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Widgets/LcMenuItem.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "sn_api.h"

#include <QAction>
#include <QMenu>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Goes up with each Item built and down with each one destroyed. Tests compare it with a count
// taken beforehand or with their own additions, not with zero.
int g_liveItems = 0;

// A menu item whose enable answer the test sets and which records the selections reaching it, so a
// test can tell which item a callback found.
class Item : public LcMenuItem
{
public:
    // The default mask lets an item through for the directory that Clicked selects, so tests pass
    // a mask only when the kind matters.
    Item(const char *text, _LtEntityMask *mask = reinterpret_cast<_LtEntityMask *>(5), int separator = 0,
         int popup = 0)
        : LcMenuItem(mask, separator, popup), text(text)
    {
        ++g_liveItems;
    }
    ~Item() override { --g_liveItems; }
    QString GetMenuString() override { return QString::fromUtf8(text); }
    int MenuItemEnable(_LtEntityRef *, void *) override { return enable; }
    void MenuItemSelect(_LtEntityRef *reference, void *) override
    {
        ++selected;
        lastReference = reference;
    }
    // Kept as a pointer, not copied: the string must outlive the item. The tests pass literals.
    const char *text;
    // MenuItemEnable hands this back unchanged. Since 0 is also the answer when no item carries
    // the id, a test that must see a particular item answer sets 1 or 2 here.
    int enable = 0;
    int selected = 0;
    _LtEntityRef *lastReference = nullptr;
};

_LtEntityMask *OnlyKind(LtNat32 kind)
{
    return LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &kind);
}

// The selected entity is a directory, so a mask made from kDirectory admits it and one made from
// kMaterial refuses it.
constexpr LtNat32 kDirectory = 1, kMaterial = 3;

// The real list or tree, keeping the ids of the values it is asked for.
template <class C>
class Asked : public C
{
public:
    // Notes the id, then lets the real control answer, so its behaviour is unchanged and a test
    // can check exactly what the menu code asked for.
    unsigned LFM_GetValue(unsigned id, LtData *value) override
    {
        asked.push_back(id);
        return C::LFM_GetValue(id, value);
    }
    std::vector<unsigned> asked;
};

// Left undefined on purpose of the lookup: a widget type without a specialization below fails to
// compile in Clicked.
template <class W>
struct ControlOf;
template <>
struct ControlOf<LcWidgetListCtrl>
{
    using type = LcListCtrl;
};
template <>
struct ControlOf<LcWidgetTreeCtrl>
{
    using type = LcTreeCtrl;
};

// A widget over its real control showing the children of a root, with the
// directory "clicked" selected; the control goes before the widget.
template <class W>
struct Clicked
{
    using C = typename ControlOf<W>::type;
    Clicked()
    {
        root = LiEntityCreateDirectory("root", nullptr);
        directory = LiEntityCreateDirectory("clicked", nullptr);
        EXPECT_EQ(LiEntitySetEntity(root, directory, nullptr, 0x20000), 0u);
        EXPECT_EQ(LiEntitySetEntity(root, LiEntityCreateDirectory("other", nullptr), nullptr, 0x20000), 0u);
        reference.entity = directory;
        reference.next = nullptr;
        control = std::make_unique<Asked<C>>();
        widget = std::make_unique<W>();
        widget->SetWindow(control.get());
        // The condition is settled at compile time, so for a list the branch is discarded and
        // LcListCtrl needs no kRootHidden.
        if constexpr (std::is_same_v<C, LcTreeCtrl>)
            control->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
        control->LFM_SetActive(1, 0);
        control->LFM_SetEntity(root, 1);
        // Selection comes last because Select looks the directory up among the control's items,
        // which come from the root set just above.
        Select(true);
    }
    ~Clicked()
    {
        // The order is explicit because the members alone would go the other way round: widget is
        // declared last and would be destroyed first. The root goes after both, as the control
        // shows its children. A test may already have reset either pointer; resetting an empty one
        // does nothing.
        control.reset();
        widget.reset();
        LiEntityDestroy(root);
    }
    // The directory must be among the control's items when turning selection on, since the result
    // of FindItem is used unchecked. The list clears any earlier selection first; the tree branch
    // leaves that to SelectMultiple.
    void Select(bool on)
    {
        if constexpr (std::is_same_v<C, LcTreeCtrl>) {
            if (on)
                control->SelectMultiple(control->FindItem(directory), 0);
            else
                control->clearSelection();
        } else {
            control->clearSelection();
            if (on)
                control->item(control->FindItem(directory))->setSelected(true);
        }
    }
    _LtEntity *root, *directory;
    _LtEntityRef reference;
    // Asked wraps the real control, so each test can read the value ids requested while a menu was
    // built.
    std::unique_ptr<Asked<C>> control;
    std::unique_ptr<W> widget;
};
} // namespace

TEST_F(FwTest, ItemsWhoseMaskAdmitsTheKindGetTheIdsInOrder)
{
    Clicked<LcWidgetListCtrl> list;
    // These can live on the stack because a list handle does not delete its items; a tree handle
    // would.
    Item a("A", OnlyKind(kDirectory)), b("B", OnlyKind(kMaterial)), c("C");
    for (Item *item : {&a, &b, &c})
        ASSERT_EQ(list.widget->AddMenuItem(item), 0u);
    _rclickmenu *records = nullptr;
    // The result is the number of records, not of items added: three go in, B is refused, and two
    // come back.
    ASSERT_EQ(list.widget->OnRClickMenu(&records, list.control.get()), 2u);
    EXPECT_EQ(a.GetID(), 0u);
    // 10000 marks an item left out. It uses up no number, so C gets 1 rather than 2.
    EXPECT_EQ(b.GetID(), 10000u);
    EXPECT_EQ(c.GetID(), 1u);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(list.control->asked, std::vector<unsigned>{6});
    struct Expect
    {
        unsigned id;
        const char *text;
    };
    const Expect expected[] = {{0, "A"}, {1, "C"}};
    for (unsigned i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const LtMenuItemInfo &info = records[i].item;
        EXPECT_EQ(info.cbSize, 44u);
        EXPECT_EQ(info.fMask, 0x12u);
        EXPECT_EQ(info.fType, 0u);
        EXPECT_EQ(info.wID, expected[i].id);
        EXPECT_STREQ(info.dwTypeData, expected[i].text);
        EXPECT_EQ(info.hSubMenu, nullptr);
        EXPECT_NE(records[i].select, nullptr);
        EXPECT_NE(records[i].enable, nullptr);
        EXPECT_EQ(records[i].cleanup, nullptr);
    }
    // The control calls back with an entry's id: the item that carries it
    // answers.
    c.enable = 1;
    // The id argument picks the item: 1 leads to C, whose answer was just set to 1, while 0 leads
    // to A, which still answers 0.
    EXPECT_EQ(records[1].enable(1, &list.reference, list.control.get()), 1);
    EXPECT_EQ(records[0].enable(0, &list.reference, list.control.get()), 0);
    records[1].select(1, &list.reference, list.control.get());
    EXPECT_EQ(c.selected, 1);
    EXPECT_EQ(c.lastReference, &list.reference);
    records[1].select(10000, &list.reference, list.control.get());
    EXPECT_EQ(b.selected, 0); // an item left out never matches
    // No item carries 7, so the answer is 0.
    EXPECT_EQ(records[1].enable(7, &list.reference, list.control.get()), 0);
}

TEST_F(FwTest, APopUpTakesItsIdBeforeItsChildrenAndSeparatorsTakeOneToo)
{
    Clicked<LcWidgetTreeCtrl> tree;
    // Allocated with new because the tree handle deletes its items, and a pop-up deletes its
    // children.
    auto *p = new Item("P", reinterpret_cast<_LtEntityMask *>(5), 0, 1);
    auto *x = new Item("X");
    auto *y = new Item("Y");
    ASSERT_EQ(p->AddMenuItem(x), 0u);
    ASSERT_EQ(p->AddMenuItem(y), 0u);
    ASSERT_EQ(tree.widget->AddMenuItem(p), 0u);
    auto *line = new Item("", reinterpret_cast<_LtEntityMask *>(5), 1);
    auto *after = new Item("After");
    ASSERT_EQ(tree.widget->AddMenuItem(line), 0u);
    ASSERT_EQ(tree.widget->AddMenuItem(after), 0u);
    _rclickmenu *records = nullptr;
    // Only top-level entries get a record: P, the separator and After. X and Y sit in P's sub-menu
    // but still take ids 1 and 2, so from here on a record's index and its id differ: records[1]
    // carries id 3.
    ASSERT_EQ(tree.widget->OnRClickMenu(&records, tree.control.get()), 3u);
    EXPECT_EQ(p->GetID(), 0u);
    EXPECT_EQ(x->GetID(), 1u);
    EXPECT_EQ(y->GetID(), 2u);
    EXPECT_EQ(line->GetID(), 3u);
    EXPECT_EQ(after->GetID(), 4u);
    EXPECT_EQ(p->GetItemFromID(2), y);
    // The search covers an item and what lies below it, not its siblings: P finds Y, X does not.
    EXPECT_EQ(x->GetItemFromID(2), nullptr);
    // A plain entry has 0x12; the record with a sub-menu adds the bit 4, giving 0x16.
    EXPECT_EQ(records[0].item.fMask, 0x16u);
    QMenu *sub = records[0].item.hSubMenu;
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->actions().size(), 2);
    EXPECT_EQ(sub->actions()[0]->text(), "X");
    // Each sub-menu action carries its item's id as data, which is the value handed to select when
    // it is chosen.
    EXPECT_EQ(sub->actions()[1]->data().toUInt(), 2u);
    EXPECT_EQ(records[1].item.fType, 0x800u);
    EXPECT_EQ(records[1].item.wID, 3u);
    // A choice inside the sub-menu reaches the child through the top record.
    records[0].select(2, &tree.reference, tree.control.get());
    EXPECT_EQ(y->selected, 1);
}

TEST_F(FwTest, APopUpWithoutEntriesIsLeftOutAndAListWithoutSelectionGivesNoRecords)
{
    Clicked<LcWidgetListCtrl> list;
    // A pop-up whose own mask refuses the directory shows no children.
    Item empty("Empty", reinterpret_cast<_LtEntityMask *>(5), 0, 1);
    // Given a child so that its mask is the sole reason to leave it out, unlike Empty, which is
    // admitted but has nothing to show.
    Item refused("Refused", OnlyKind(kMaterial), 0, 1);
    refused.AddMenuItem(new Item("child"));
    Item plain("Plain");
    for (Item *item : {&empty, &refused, &plain})
        ASSERT_EQ(list.widget->AddMenuItem(item), 0u);
    _rclickmenu *records = nullptr;
    EXPECT_EQ(list.widget->OnRClickMenu(&records, list.control.get()), 1u);
    EXPECT_STREQ(records[0].item.dwTypeData, "Plain");
    // The refused pop-up is left out by its mask before it is asked.
    EXPECT_EQ(refused.GetID(), 10000u);
    // The items are still registered; without a selected entity there is nothing to test their
    // masks against, and the count is 0.
    list.Select(false);
    EXPECT_EQ(list.widget->OnRClickMenu(&records, list.control.get()), 0u);
}

TEST_F(FwTest, ItemAndWidgetHoldFiftyAtMost)
{
    Item parent("parent", reinterpret_cast<_LtEntityMask *>(5), 0, 1);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(parent.AddMenuItem(new Item("child")), 0u);
    auto *extra = new Item("51st");
    // An item reports a full set with 2, the widget below with 0x40000002. A refused item is not
    // taken over, so the caller still has to delete it.
    EXPECT_EQ(parent.AddMenuItem(extra), 2u);
    delete extra;
    EXPECT_EQ(parent.GetChildCount(), 50u);

    LcWidgetListCtrl list;
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 50; ++i) {
        items.push_back(std::make_unique<Item>("item"));
        ASSERT_EQ(list.AddMenuItem(items.back().get()), 0u);
    }
    Item last("51st");
    EXPECT_EQ(list.AddMenuItem(&last), 0x40000002u);
    EXPECT_EQ(list.AddMenuItem(nullptr), 0x40000002u);
}

TEST_F(FwTest, DeletingATreeDeletesItsItemsAndAListDoesNot)
{
    const int before = g_liveItems;
    auto *popup = new Item("P", reinterpret_cast<_LtEntityMask *>(5), 0, 1);
    popup->AddMenuItem(new Item("child"));
    {
        LcWidgetTreeCtrl tree;
        ASSERT_EQ(tree.AddMenuItem(popup), 0u);
        ASSERT_EQ(tree.AddMenuItem(new Item("second")), 0u);
        // The pop-up, its child and the second item make three; the child counts although it was
        // never added to the tree itself.
        EXPECT_EQ(g_liveItems, before + 3);
    }
    EXPECT_EQ(g_liveItems, before);
    Item kept("kept");
    {
        LcWidgetListCtrl list;
        ASSERT_EQ(list.AddMenuItem(&kept), 0u);
    }
    // The one left is kept, which outlives the list it was added to.
    EXPECT_EQ(g_liveItems, before + 1);
    EXPECT_EQ(kept.GetMenuString(), "kept");
}

TEST_F(FwTest, TheCurrentListIsForgottenWhenItDiesWithItsMenuOpen)
{
    Item first("first"), second("second");
    _rclickmenu *records = nullptr;
    auto dying = std::make_unique<Clicked<LcWidgetListCtrl>>();
    ASSERT_EQ(dying->widget->AddMenuItem(&first), 0u);
    ASSERT_EQ(dying->widget->OnRClickMenu(&records, dying->control.get()), 1u);
    // Both callbacks are copied out so they can still be called after the control is gone without
    // reading the records again.
    auto enable = records[0].enable;
    auto select = records[0].select;
    // Opening the menu is what makes this widget the current one.
    EXPECT_EQ(LcWidgetListCtrl::CurrentControl(), dying->widget.get());
    // Its control goes first, with the menu up: the current list is none.
    dying->control.reset();
    EXPECT_EQ(LcWidgetListCtrl::CurrentControl(), nullptr);
    // The callbacks find their item through the current list. With none set they answer 0 and
    // select nothing, even with null arguments.
    EXPECT_EQ(enable(0, nullptr, nullptr), 0);
    select(0, nullptr, nullptr);
    EXPECT_EQ(first.selected, 0);
    // The control is already gone here, so this destroys only the widget and the root.
    dying.reset();
    // Another list opens its menu and answers for its own items.
    Clicked<LcWidgetListCtrl> other;
    ASSERT_EQ(other.widget->AddMenuItem(&second), 0u);
    ASSERT_EQ(other.widget->OnRClickMenu(&records, other.control.get()), 1u);
    second.enable = 2;
    // The control argument is null, yet the answer 2 arrives, because the lookup goes through the
    // current list.
    EXPECT_EQ(records[0].enable(0, &other.reference, nullptr), 2);
    // A list handle destroyed while its control lives is forgotten too.
    {
        Clicked<LcWidgetListCtrl> third;
        third.widget->AddMenuItem(&first);
        ASSERT_EQ(third.widget->OnRClickMenu(&records, third.control.get()), 1u);
        auto stillEnable = records[0].enable;
        // The reverse of the first case: the handle goes while its control stays alive until the
        // end of the block.
        third.widget.reset();
        EXPECT_EQ(LcWidgetListCtrl::CurrentControl(), nullptr);
        EXPECT_EQ(stillEnable(0, nullptr, nullptr), 0);
    }
}
