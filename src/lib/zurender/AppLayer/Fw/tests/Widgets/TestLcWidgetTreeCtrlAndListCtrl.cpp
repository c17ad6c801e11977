// The entity tree and list handles over the real controls: every flag
// setter reaches the tree or list with its one style bit and every value
// setter with its one code, each answered by the control's own handling;
// and the setters whose effect the controls show take effect.
#include "FwTestSupport.h"
#include "RecordingControl.h"

#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "sn_api.h"

#include <QMenu>
#include <QScrollBar>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Ties a handle to a recording control for the length of a test. The control is made first, then
// given to the handle as its window, and is destroyed while the handle is still alive. What it was
// sent is read from its record member.
template <class W, class C>
struct OverControl
{
    OverControl() : control(new Recording<C>) { widget.SetWindow(control.get()); }
    ~OverControl() { control.reset(); }
    W widget;
    std::unique_ptr<Recording<C>> control;
};

using L = LcWidgetListCtrl;
using T = LcWidgetTreeCtrl;

// A setter with its on/off argument, and the bit it sets (inverted: the
// bit that a non-zero argument clears).
struct FlagCase
{
    const char *name;
    std::function<unsigned(LcWidget &, int)> call;
    // Wide enough for the tree's 0x100000000, which does not fit in 32 bits.
    unsigned long long bit;
    bool inverted;
};

// Lets setters of different classes stand in one table by hiding the class behind a call on
// LcWidget. The cast inside is unchecked, so the rows must be run on a handle of the class they
// name.
template <class W>
std::function<unsigned(LcWidget &, int)> Flag(unsigned (W::*setter)(int))
{
    return [setter](LcWidget &w, int on) { return (static_cast<W &>(w).*setter)(on); };
}

// A value setter and its code, with a value the control can live with.
struct CodeCase
{
    const char *name;
    std::function<unsigned(LcWidget &, void *)> call;
    unsigned code;
};

// Turns a setter of one argument into a call that takes an untyped value. The branch is chosen at
// compile time, since the cast for a pointer does not compile for a number, nor the other way
// round.
template <class W, class A>
std::function<unsigned(LcWidget &, void *)> Code(unsigned (W::*setter)(A))
{
    return [setter](LcWidget &w, void *value) {
        if constexpr (std::is_pointer_v<A>)
            return (static_cast<W &>(w).*setter)(reinterpret_cast<A>(value));
        else
            return (static_cast<W &>(w).*setter)(static_cast<A>(reinterpret_cast<uintptr_t>(value)));
    };
}

// Switches each flag on and off, starting from style 0. HideRoot with 0x200000 must add that bit
// and end at style 0 again. EnableScrolling, inverted, must remove 0x200000 when switched on and
// leave the style at 0x200000 when switched off.
template <class W, class C>
void RunFlags(OverControl<W, C> &held, const std::vector<FlagCase> &cases)
{
    for (const FlagCase &c : cases) {
        SCOPED_TRACE(c.name);
        held.control->record.styles.clear();
        // Done for each row, because an inverted row leaves its bit set and the next row expects
        // to start from nothing.
        held.widget.SetStyle(0);
        EXPECT_EQ(c.call(held.widget, 1), 0u);
        // Exactly one style change for each call. The check also guards the indexing below, and on
        // failure it ends this helper but not the test that called it.
        ASSERT_EQ(held.control->record.styles.size(), 1u);
        EXPECT_EQ(held.control->record.styles[0].add, c.inverted ? 0 : c.bit);
        EXPECT_EQ(held.control->record.styles[0].remove, c.inverted ? c.bit : 0);
        EXPECT_EQ(c.call(held.widget, 0), 0u);
        // Read from the handle after the second call, so it shows that the real control carried
        // the change out and did not just receive it.
        EXPECT_EQ(held.widget.GetStyle(), c.inverted ? c.bit : 0);
    }
}

// The controls are empty (no root entity), so the masks, functions and
// entities given are kept and never called or read.
template <class W, class C>
void RunCodes(OverControl<W, C> &held, const std::vector<CodeCase> &cases)
{
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so the count below belongs to one setter alone.
        held.control->record.codes.clear();
        // Stands for a mask, a function or an entity as well as a number. As a pointer it leads
        // nowhere, so the held control must not be given a root entity before these rows run: it
        // could then follow or call it.
        void *value = reinterpret_cast<void *>(uintptr_t{5});
        EXPECT_EQ(c.call(held.widget, value), 0u);
        ASSERT_EQ(held.control->record.codes.size(), 1u);
        EXPECT_EQ(held.control->record.codes[0].code, c.code);
        // The value must come through as given. A setter that wraps its arguments in a structure
        // and sends its address would fail here and is tested outside the tables.
        EXPECT_EQ(held.control->record.codes[0].value, value);
    }
}

// Makes a directory and links it under the parent. The tests destroy just the root and keep no
// separate ownership of the children.
_LtEntity *Dir(_LtEntity *parent, const char *name)
{
    _LtEntity *child = LiEntityCreateDirectory(name, nullptr);
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot stand
    // in a function that returns one.
    EXPECT_EQ(LiEntitySetEntity(parent, child, nullptr, 0x20000), 0u);
    return child;
}

// A right-click menu function in the shape SetRClickMenuFunc takes: it hands out the address of
// its records and answers how many there are, here one.
unsigned OneRecord(_rclickmenu **out, void *)
{
    // Static, like the record below, because the caller reads through the pointer after this
    // function has returned.
    static LtMenuItemInfo item{LtMenuItemInfo::kRecordSize,
                               LtMenuItemInfo::kMaskIdType,
                               0,
                               0,
                               4,
                               nullptr,
                               nullptr,
                               nullptr,
                               0,
                               "Own",
                               0};
    static _rclickmenu record{item, nullptr, nullptr, nullptr};
    *out = &record;
    return 1;
}
} // namespace

TEST_F(FwTest, EachListFlagSetterReachesTheRealListWithItsOneBit)
{
    OverControl<L, LcListCtrl> held;
    // Sixteen rows with sixteen different bits. EnableScrolling is the one whose argument works
    // the other way round.
    RunFlags(held, {{"ShowTickBoxes", Flag(&L::ShowTickBoxes), 0x10000, false},
                    {"ShowParent", Flag(&L::ShowParent), 0x20000, false},
                    {"EnableDragAccept", Flag(&L::EnableDragAccept), 0x40000, false},
                    {"EnableDragLeave", Flag(&L::EnableDragLeave), 0x80000, false},
                    {"AllowSelect", Flag(&L::AllowSelect), 0x100000, false},
                    {"EnableScrolling", Flag(&L::EnableScrolling), 0x200000, true},
                    {"ShowEntityImages", Flag(&L::ShowEntityImages), 0x400000, false},
                    {"EnableSetEntityIsAdd", Flag(&L::EnableSetEntityIsAdd), 0x800000, false},
                    {"EnableDragScroll", Flag(&L::EnableDragScroll), 0x1000000, false},
                    {"EnableMultipleSelection", Flag(&L::EnableMultipleSelection), 0x2000000, false},
                    {"ShowLeaves", Flag(&L::ShowLeaves), 0x4000000, false},
                    {"EnableInternalUpdate", Flag(&L::EnableInternalUpdate), 0x8000000, false},
                    {"EnableSorting", Flag(&L::EnableSorting), 0x10000000, false},
                    {"ExposeMoveEntity", Flag(&L::ExposeMoveEntity), 0x20000000, false},
                    {"ExposeLinkEntity", Flag(&L::ExposeLinkEntity), 0x40000000, false},
                    {"ShowSignificantOverlays", Flag(&L::ShowSignificantOverlays), 0x80000000, false}});
}

TEST_F(FwTest, EachTreeFlagSetterReachesTheRealTreeWithItsOneBit)
{
    OverControl<T, LcTreeCtrl> held;
    // The bits are the tree's own: EnableSorting is 0x40000000 here and 0x10000000 in the list.
    // EnableMultipleSelection lies above 32 bits, so if any step on the way narrowed the style,
    // its row would record 0 and fail.
    RunFlags(held, {{"ShowTickBoxes", Flag(&T::ShowTickBoxes), 0x100000, false},
                    {"EnableDragAccept", Flag(&T::EnableDragAccept), 0x20000, false},
                    {"EnableDragLeave", Flag(&T::EnableDragLeave), 0x40000, false},
                    {"ShowEntityImages", Flag(&T::ShowEntityImages), 0x80000, false},
                    {"EnableDragScroll", Flag(&T::EnableDragScroll), 0x10000, false},
                    {"EnableMultipleSelection", Flag(&T::EnableMultipleSelection), 0x100000000ull, false},
                    {"EnableSorting", Flag(&T::EnableSorting), 0x40000000, false},
                    {"ExposeMoveEntity", Flag(&T::ExposeMoveEntity), 0x4000000, false},
                    {"ExposeLinkEntity", Flag(&T::ExposeLinkEntity), 0x8000000, false},
                    {"ShowSignificantOverlays", Flag(&T::ShowSignificantOverlays), 0x80000000, false},
                    {"HideRoot", Flag(&T::HideRoot), 0x200000, false},
                    {"CheckParentMask", Flag(&T::CheckParentMask), 0x400000, false},
                    {"ShowLargeImages", Flag(&T::ShowLargeImages), 0x800000, false},
                    {"EnableEntityExchangeChecking", Flag(&T::EnableEntityExchangeChecking), 0x1000000, true},
                    {"EnableAutoCreateHistory", Flag(&T::EnableAutoCreateHistory), 0x2000000, false},
                    {"DisableToolTips", Flag(&T::DisableToolTips), 0x10000000, false},
                    {"EnableSelectAfterDrag", Flag(&T::EnableSelectAfterDrag), 0x20000000, false}});
}

TEST_F(FwTest, EachListValueSetterReachesTheRealListWithItsOneCode)
{
    OverControl<L, LcListCtrl> held;
    // SetEntitySpacing is not a row, since it takes two numbers where a row passes one value.
    RunCodes(held, {{"SetRClickMenuFunc", Code(&L::SetRClickMenuFunc), 0x10000},
                    {"SetRClickMenuConf", Code(&L::SetRClickMenuConf), 0x10001},
                    {"SetEntityFilter", Code(&L::SetEntityFilter), 0x10002},
                    {"SetTickBoxValueFunc", Code(&L::SetTickBoxValueFunc), 0x10003},
                    {"SetTickBoxToggleFunc", Code(&L::SetTickBoxToggleFunc), 0x10004},
                    {"SetEntityViewMode", Code(&L::SetEntityViewMode), 0x10006},
                    {"MonitorEntityVarType", Code(&L::MonitorEntityVarType), 0x10007},
                    {"SetEntityDragLeaveType", Code(&L::SetEntityDragLeaveType), 0x10008},
                    {"SetEntityDragAcceptType", Code(&L::SetEntityDragAcceptType), 0x10009},
                    {"SetCutCopyMask", Code(&L::SetCutCopyMask), 0x1000B},
                    {"SetEntityHasTickBoxFunc", Code(&L::SetEntityHasTickBoxFunc), 0x1000C},
                    {"SetEntityViewType", Code(&L::SetEntityViewType), 0x50000},
                    {"SetEntityFilterFunc", Code(&L::SetEntityFilterFunc), 0x50001},
                    {"SetNewEntityMask", Code(&L::SetNewEntityMask), 0x50002},
                    {"SetRefImageMask", Code(&L::SetRefImageMask), 0x50004},
                    {"SetTickBoxesMask", Code(&L::SetTickBoxesMask), 0x50005},
                    {"SetSelectionMask", Code(&L::SetSelectionMask), 0x50006}});
    // The last row's code is still recorded and would make the count below 2.
    held.control->record.codes.clear();
    EXPECT_EQ(held.widget.SetEntitySpacing(12, -3), 0u);
    ASSERT_EQ(held.control->record.codes.size(), 1u);
    // The value is not compared, because it is not one of the two numbers given.
    EXPECT_EQ(held.control->record.codes[0].code, 0x50003u);
}

TEST_F(FwTest, EachTreeValueSetterReachesTheRealTreeWithItsOneCode)
{
    OverControl<T, LcTreeCtrl> held;
    // ExpandEntity and ContractEntity are given the made-up value 5 as their entity. That works
    // because the tree is empty, and the control still has to answer 0.
    RunCodes(held, {{"SetRClickMenuFunc", Code(&T::SetRClickMenuFunc), 0x10000},
                    {"SetRClickMenuConf", Code(&T::SetRClickMenuConf), 0x10001},
                    {"SetEntityFilter", Code(&T::SetEntityFilter), 0x10002},
                    {"SetTickBoxValueFunc", Code(&T::SetTickBoxValueFunc), 0x10003},
                    {"SetTickBoxToggleFunc", Code(&T::SetTickBoxToggleFunc), 0x10004},
                    {"SetEntityViewMode", Code(&T::SetEntityViewMode), 0x10006},
                    {"MonitorEntityVarType", Code(&T::MonitorEntityVarType), 0x10007},
                    {"SetEntityDragLeaveType", Code(&T::SetEntityDragLeaveType), 0x10008},
                    {"SetEntityDragAcceptType", Code(&T::SetEntityDragAcceptType), 0x10009},
                    {"SetEntityExpandMask", Code(&T::SetEntityExpandMask), 0x1000A},
                    {"SetCutCopyMask", Code(&T::SetCutCopyMask), 0x1000B},
                    {"SetEntityHasTickBoxFunc", Code(&T::SetEntityHasTickBoxFunc), 0x1000C},
                    {"SetNewEntityMask", Code(&T::SetNewEntityMask), 0x60000},
                    {"ExpandEntity", Code(&T::ExpandEntity), 0x60002},
                    {"ContractEntity", Code(&T::ContractEntity), 0x60003},
                    {"SetRefImageMask", Code(&T::SetRefImageMask), 0x60004},
                    {"SetTickBoxesMask", Code(&T::SetTickBoxesMask), 0x60005},
                    {"SetImagesMask", Code(&T::SetImagesMask), 0x60006},
                    {"SetSelectionMask", Code(&T::SetSelectionMask), 0x60007}});
    held.control->record.codes.clear();
    // A null entity is enough here: the code is sent all the same, and the empty tree answers 0.
    EXPECT_EQ(held.widget.SetEntityItemBold(nullptr, 1), 0u);
    ASSERT_EQ(held.control->record.codes.size(), 1u);
    EXPECT_EQ(held.control->record.codes[0].code, 0x60008u);
}

TEST_F(FwTest, TheTreeHandlesSettersTakeEffectInTheRealTree)
{
    QWidget host;
    host.resize(300, 120);
    T widget;
    // Makes the real tree inside the host and gives it to the handle as its window; 0 means
    // success.
    ASSERT_EQ(LcTreeCtrl::CreateForWidget(&widget, &host, "tree", 0, 0, 1), 0);
    auto *tree = dynamic_cast<LcTreeCtrl *>(widget.GetWindow());
    ASSERT_NE(tree, nullptr);
    tree->setGeometry(0, 0, 300, 120);
    host.show();
    _LtEntity *root = LiEntityCreateDirectory("root", nullptr);
    // Added out of alphabetical order, so that the kit's order and the sorted order can be told
    // apart.
    for (const char *name : {"b", "a", "c"})
        Dir(root, name);
    // Names z100 to z159, of equal length so that they sort by number, and after a, b and c. They
    // also give the tree far more rows than its 120 pixels can show, which the drag scrolling
    // below needs.
    for (int i = 0; i < 60; ++i)
        Dir(root, ("z" + std::to_string(100 + i)).c_str());
    tree->LFM_SetActive(1, 0);

    // With the root hidden its children are the top-level items, which the look-ups by
    // topLevelItem below rely on.
    ASSERT_EQ(widget.HideRoot(1), 0u);
    ASSERT_EQ(widget.EnableSorting(1), 0u); // sorting off: the kit's order
    // The styles are set before the root entity, so the tree is filled with them already in force.
    tree->LFM_SetEntity(root, 1);
    std::vector<std::string> kit, shown;
    for (_LtEntity *child : LfEntityChildren(root))
        kit.push_back(LfEntityName(child));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        shown.push_back(tree->topLevelItem(i)->text(0).toStdString());
    // The expected order is read from the kit and not written out, so the test holds whatever
    // order the kit keeps its children in.
    EXPECT_EQ(shown, kit);
    ASSERT_EQ(widget.EnableSorting(0), 0u);
    // The items are already there in the kit's order, so the tree is brought up to date before its
    // first row is read.
    tree->UpdateControls(0);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "a");

    EXPECT_EQ(tree->EntityMode(), 0u);
    ASSERT_EQ(widget.EnableMultipleSelection(1), 0u);
    EXPECT_EQ(tree->EntityMode(), 2u);
    tree->SelectMultiple(tree->topLevelItem(0), 0);
    // A shift selection runs from the item chosen before, row 0, to row 2, and so takes in three
    // items.
    tree->SelectMultiple(tree->topLevelItem(2), LcTreeCtrl::kShiftKey);
    EXPECT_EQ(tree->SelectedItems().size(), 3u);

    ASSERT_EQ(widget.EnableDragScroll(1), 0u);
    // Two pixels above the lower edge of the view, close enough for a drag to start the scrolling.
    tree->ODTInDragDrop(QPoint(5, tree->viewport()->height() - 2));
    EXPECT_TRUE(tree->AutoScrolling());
    ASSERT_EQ(widget.EnableDragScroll(0), 0u);
    // Clearing the style stops scrolling that is already under way; no further drag event is
    // needed.
    EXPECT_FALSE(tree->AutoScrolling());

    // The right-click menu function's record joins the menu.
    ASSERT_EQ(widget.SetRClickMenuFunc(&OneRecord), 0u);
    bool own = false;
    // Takes the place of showing the menu, so the test does not wait for a user. The popup is
    // looked at in here, while the menu is being run, and the 0 returned chooses nothing.
    tree->SetMenuRunner([&](QMenu *popup, QPoint) {
        own = LcEntityMenu::Find(popup, 11500) != nullptr;
        return 0u;
    });
    tree->OnRclick(tree->visualItemRect(tree->topLevelItem(0)).center());
    EXPECT_TRUE(own);
    // Destroys the root with the children linked under it, while the tree still stands.
    LiEntityDestroy(root);
}

namespace
{
// A menu item of the handle, counting the choices that reach it.
class TintItem : public LcMenuItem
{
public:
    QString GetMenuString() override { return QStringLiteral("Tint"); }
    int MenuItemEnable(_LtEntityRef *, void *) override { return 0; }
    // Counts the choice and notes the entity it was made on. A null reference is noted as a null
    // entity, and so can be told from a choice on a real one.
    void MenuItemSelect(_LtEntityRef *reference, void *) override
    {
        ++selected;
        chosen = reference ? reference->entity : nullptr;
    }
    int selected = 0;
    _LtEntity *chosen = nullptr;
};

// Follows one menu item the whole way: added to the handle, found in the control's menu, chosen
// there and called back with the clicked entity. The caller names W and C itself, as they cannot
// be deduced from a lambda. Tree and list differ just in how they are created and how the entity
// is selected.
template <class W, class C>
void RunMenuItemThroughTheControl(long (*create)(LcWidget *, void *, const char *, unsigned, unsigned,
                                                 unsigned),
                                  std::function<QPoint(C &, _LtEntity *)> select, TintItem *item)
{
    QWidget host;
    host.resize(300, 200);
    W widget;
    ASSERT_EQ(create(&widget, &host, "control", 0, 0, 1), 0);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    auto *control = dynamic_cast<C *>(widget.GetWindow());
    ASSERT_NE(control, nullptr);
    control->setGeometry(0, 0, 300, 200);
    host.show();
    // Added before the right click, since the menu is looked at as soon as that click runs it.
    ASSERT_EQ(widget.AddMenuItem(item), 0u);
    _LtEntity *root = LiEntityCreateDirectory("root", nullptr);
    _LtEntity *a = Dir(root, "a");
    Dir(root, "b");
    control->LFM_SetActive(1, 0);
    control->LFM_SetEntity(root, 1);
    // Called after the root entity is set, because the rows it looks for exist from then on. It
    // selects the entity and returns the point to click.
    const QPoint at = select(*control, a);

    // The clicked entity is what the control answers for value 6.
    LtData value{};
    ASSERT_EQ(control->LFM_GetValue(6, &value), 0u);
    // The type is checked before the pointer is read as an entity reference.
    EXPECT_EQ(value.type, 11u);
    ASSERT_NE(value.value.ptr, nullptr);
    EXPECT_EQ(static_cast<_LtEntityRef *>(value.value.ptr)->entity, a);
    EXPECT_EQ(control->LFM_GetValue(7, &value), 2u);

    QString text;
    // Plays the user: it notes the text of the item under 11500, then returns that id as the
    // choice.
    control->SetMenuRunner([&](QMenu *popup, QPoint) {
        if (QAction *own = LcEntityMenu::Find(popup, 11500))
            text = own->text();
        return 11500u;
    });
    // The id chosen by the runner is also the answer of the click.
    EXPECT_EQ(control->OnRclick(at), 11500u);
    EXPECT_EQ(text, QStringLiteral("Tint"));
    // The item is checked in here, while the handle lives: the tree's handle owns its item, which
    // must not be touched once this function has returned. One choice must reach it exactly once.
    EXPECT_EQ(item->selected, 1);
    // Compared before the root is destroyed, while the entity still exists.
    EXPECT_EQ(item->chosen, a);
    LiEntityDestroy(root);
}
} // namespace

TEST_F(FwTest, AHandlesMenuItemReachesTheRealTreesMenuAndComesBackChosen)
{
    // CreateForWidget and the lambda are the tree's own; the rest of the run is shared with the
    // list.
    RunMenuItemThroughTheControl<T, LcTreeCtrl>(
        &LcTreeCtrl::CreateForWidget,
        [](LcTreeCtrl &tree, _LtEntity *a) {
            tree.LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
            // The style was changed on the control directly, so the tree is updated before the
            // item's place is measured; hiding the root moves the rows.
            tree.UpdateControls(0);
            const QPoint at = tree.visualItemRect(tree.FindItem(a)).center();
            // The item is looked up afresh, and selected after its place has been taken.
            tree.SelectMultiple(tree.FindItem(a), 0);
            return at;
        },
        new TintItem); // the tree's handle owns its items
}

TEST_F(FwTest, AHandlesMenuItemReachesTheRealListsMenuAndComesBackChosen)
{
    // The list's handle does not own its items: they go after it.
    auto item = std::make_unique<TintItem>();
    RunMenuItemThroughTheControl<L, LcListCtrl>(
        &LcListCtrl::CreateForWidget,
        [](LcListCtrl &list, _LtEntity *a) {
            // FindItem answers a row number here, which item() turns into the row to select.
            list.item(list.FindItem(a))->setSelected(true);
            // A point in the top left corner of the list. The entity expected back is the one
            // selected above.
            return QPoint(1, 1);
        },
        item.get());
}
