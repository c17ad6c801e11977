// The entity list, tree and tree-list handles: each flag setter changes its
// one style bit, each value setter sends its one control code, read from a
// the real controls, which record the style changes and codes they are
// given before they handle them; hooks, tree histories and tree-list
// look-ups.
#include "FwTestSupport.h"
#include "LcTreeHistoryTestAccess.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "CWidgets/LcTreeList.h"
#include "Widgets/LcTreeHistory.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "Widgets/LcWidgetTreeList.h"
#include "limemman.h"
#include "sn_api.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace
{
// One row of a flag table. The setter is held type-erased, so that one loop can run setters of
// different handle classes, and the name goes into the trace of a failing row.
struct FlagCase
{
    const char *name;
    std::function<unsigned(LcWidget &, int)> call;
    // 64 bits wide because the tree has a style bit at 0x100000000, which an unsigned of 32 bits
    // would cut to 0.
    unsigned long long bit;
    // True for a setter whose non-zero argument removes the bit and whose 0 adds it.
    bool inverted;
};

// Wraps a member-function pointer so that it can be called on a plain LcWidget. W is deduced from
// the class that declares the setter, which may be a base of the handle named in the table.
template <class W>
std::function<unsigned(LcWidget &, int)> Flag(unsigned (W::*setter)(int))
{
    // The cast down is unchecked: the widget passed in must really be a W, so a table may be run
    // only on the handle class it was written for.
    return [setter](LcWidget &w, int on) { return (static_cast<W &>(w).*setter)(on); };
}

// One row of a value-setter table: the setter, taking its argument as an untyped pointer, and the
// control code it must send.
struct CodeCase
{
    const char *name;
    std::function<unsigned(LcWidget &, void *)> call;
    unsigned code;
};

// Value setters take masks, entities, numbers or functions: the marker is
// passed as whichever the setter takes.
template <class W, class A>
std::function<unsigned(LcWidget &, void *)> Code(unsigned (W::*setter)(A))
{
    return [setter](LcWidget &w, void *marker) {
        // A pointer needs reinterpret_cast and a number or enumeration needs static_cast, and
        // neither cast compiles for the other kind. With if constexpr just the branch that fits A
        // is instantiated. Function pointers count as pointers here.
        if constexpr (std::is_pointer_v<A>)
            return (static_cast<W &>(w).*setter)(reinterpret_cast<A>(marker));
        else
            return (static_cast<W &>(w).*setter)(static_cast<A>(reinterpret_cast<uintptr_t>(marker)));
    };
}

// One LFM_ModifyControl call as it arrived. The value is the bare argument: it may be compared
// later, but where it pointed at a pair of the caller's it must not be read after the call.
struct RecordedCode
{
    unsigned code;
    void *value;
    int children;
};
// One LFM_ModifyStyle call, with the bits to clear and the bits to set kept apart, so that a test
// can tell an inverted setter from a plain one.
struct RecordedStyle
{
    unsigned long long remove;
    unsigned long long add;
};

// A real list or tree control, recording the style changes and codes it is
// given before it handles them. Pairs passed by address live only during
// the call: they are copied here.
template <class Control>
class Recording : public Control
{
public:
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override
    {
        // Recorded first and then passed on, so the answer and the resulting style are still those
        // of the real control.
        styles.push_back({remove, add});
        return Control::LFM_ModifyStyle(remove, add);
    }
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override
    {
        codes.push_back({id, value, children});
        // For this code the value is the address of two ints. They are read here, so a made-up
        // pointer must never be sent with it.
        if (id == 0x50003) {
            const auto *pair = static_cast<const int *>(value);
            spacing.push_back({pair[0], pair[1]});
        } else if (id == 0x60008) {
            // The same holds for 0x60008, whose value points at an EntityBold: the copy is what
            // the test checks once the call is over.
            bold.push_back(*static_cast<const LcWidgetTreeCtrl::EntityBold *>(value));
        }
        return Control::LFM_ModifyControl(id, value, children);
    }
    std::vector<RecordedCode> codes;
    std::vector<RecordedStyle> styles;
    std::vector<std::pair<int, int>> spacing;
    std::vector<LcWidgetTreeCtrl::EntityBold> bold;
};
using RecordingList = Recording<LcListCtrl>;
using RecordingTree = Recording<LcTreeCtrl>;

// The real tree list, recording the style changes and codes it is given
// and the values it is asked for before it handles them.
class RecordingTreeList : public LcTreeList
{
public:
    // Recording builds its base without arguments, while this base is given one, so the tree list
    // has a recorder of its own.
    RecordingTreeList() : LcTreeList(1) {}
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override
    {
        styles.push_back({remove, add});
        return LcTreeList::LFM_ModifyStyle(remove, add);
    }
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override
    {
        codes.push_back({id, value, children});
        return LcTreeList::LFM_ModifyControl(id, value, children);
    }
    unsigned LFM_GetValue(unsigned id, LtData *value) override
    {
        // The id is noted even when the control then has no value for it, so a look-up that ends
        // in null still shows that the control was asked.
        asked.push_back(id);
        return LcTreeList::LFM_GetValue(id, value);
    }
    std::vector<RecordedCode> codes;
    std::vector<RecordedStyle> styles;
    std::vector<unsigned> asked;
};

// A handle with a recording control as its window; the control goes first.
template <class W, class C>
struct Held
{
    // The handle is declared before the control, so it already exists when the body gives it its
    // window.
    Held() : control(new C) { widget.SetWindow(control.get()); }
    // The control is destroyed while the handle it belongs to is still alive. The reset keeps that
    // order even if the members are rearranged.
    ~Held() { control.reset(); }
    W widget;
    std::unique_ptr<C> control;
};

// Runs each row from an empty style, on and then off. ShowTickBoxes with 0x10000 must add 0x10000
// and leave the style at 0x10000, then at 0. An inverted row such as EnableScrolling with 0x200000
// must remove 0x200000 and leave 0, then leave 0x200000.
template <class C>
void RunFlags(LcWidget &widget, C &control, const std::vector<FlagCase> &cases)
{
    for (const FlagCase &c : cases) {
        SCOPED_TRACE(c.name);
        control.styles.clear();
        // This comes after the clear, so the single record demanded below also means that SetStyle
        // does not go through LFM_ModifyStyle.
        widget.SetStyle(0);
        EXPECT_EQ(c.call(widget, 1), 0u);
        // Guards the indexing below. A failed ASSERT leaves this helper, so the remaining rows are
        // skipped, but the calling test goes on.
        ASSERT_EQ(control.styles.size(), 1u);
        EXPECT_EQ(control.styles[0].add, c.inverted ? 0 : c.bit);
        EXPECT_EQ(control.styles[0].remove, c.inverted ? c.bit : 0);
        // The record shows what was asked of the control; this shows that the change also arrived
        // in the style the handle reports.
        EXPECT_EQ(widget.GetStyle(), c.inverted ? 0 : c.bit);
        EXPECT_EQ(c.call(widget, 0), 0u);
        EXPECT_EQ(widget.GetStyle(), c.inverted ? c.bit : 0);
    }
}

// Sends one marker through each setter and expects exactly one code, with the marker unchanged as
// its value. A setter that passes the address of a local pair cannot be a row here: its value
// would differ from the marker.
template <class C>
void RunCodes(LcWidget &widget, C &control, const std::vector<CodeCase> &cases)
{
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        control.codes.clear();
        // The same 0x5A arrives as a mask, an entity, a function or a number, depending on the
        // setter. It points at nothing, so it may be stored and compared but not followed.
        void *marker = reinterpret_cast<void *>(uintptr_t{0x5A});
        EXPECT_EQ(c.call(widget, marker), 0u);
        ASSERT_EQ(control.codes.size(), 1u);
        EXPECT_EQ(control.codes[0].code, c.code);
        EXPECT_EQ(control.codes[0].value, marker);
        EXPECT_EQ(control.codes[0].children, 0);
    }
}

using L = LcWidgetListCtrl;
using T = LcWidgetTreeCtrl;
using TL = LcWidgetTreeList;
} // namespace

TEST_F(FwTest, EachListFlagSetterChangesItsOneStyleBit)
{
    Held<L, RecordingList> held;
    // The rows cover the sixteen bits from 0x10000 to 0x80000000, each once. EnableScrolling is
    // the one inverted row. The last literal is unsigned, so it widens to 64 bits without its sign
    // spreading into the high word.
    RunFlags(held.widget, *held.control,
             {{"ShowTickBoxes", Flag(&L::ShowTickBoxes), 0x10000, false},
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

TEST_F(FwTest, EachTreeFlagSetterChangesItsOneStyleBit)
{
    Held<T, RecordingTree> held;
    // The names shared with the list do not share their bits: ShowTickBoxes is 0x100000 here and
    // 0x10000 there, so the tables cannot be merged. EnableEntityExchangeChecking is the inverted
    // row.
    RunFlags(held.widget, *held.control,
             {{"ShowTickBoxes", Flag(&T::ShowTickBoxes), 0x100000, false},
              {"EnableDragAccept", Flag(&T::EnableDragAccept), 0x20000, false},
              {"EnableDragLeave", Flag(&T::EnableDragLeave), 0x40000, false},
              {"ShowEntityImages", Flag(&T::ShowEntityImages), 0x80000, false},
              {"EnableDragScroll", Flag(&T::EnableDragScroll), 0x10000, false},
              // The lowest bit of the high word, no bit of the low word.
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

TEST_F(FwTest, EachTreeListFlagSetterChangesItsOneStyleBit)
{
    Held<TL, RecordingTreeList> held;
    // A third numbering: EnableDragAccept is 0x100000 here, 0x40000 in the list and 0x20000 in the
    // tree. No row is inverted.
    RunFlags(held.widget, *held.control,
             {{"ShowTickBoxes", Flag(&TL::ShowTickBoxes), 0x10000, false},
              {"EnableDragAccept", Flag(&TL::EnableDragAccept), 0x100000, false},
              {"EnableDragLeave", Flag(&TL::EnableDragLeave), 0x200000, false},
              {"ShowEntityImages", Flag(&TL::ShowEntityImages), 0x20000, false},
              {"EnableSetEntityIsAdd", Flag(&TL::EnableSetEntityIsAdd), 0x40000, false},
              {"EnableDragScroll", Flag(&TL::EnableDragScroll), 0x80000, false},
              {"EnableShuffleControls", Flag(&TL::EnableShuffleControls), 0x400000, false}});
}

TEST_F(FwTest, EachListValueSetterSendsItsOneCode)
{
    Held<L, RecordingList> held;
    // Codes from 0x10000 are the same for list and tree, while those from 0x50000 differ from the
    // tree's: SetNewEntityMask is 0x50002 here and 0x60000 there. Code 0x50003 must stay out of
    // this table, as the recorder would read two ints at the marker's address.
    RunCodes(held.widget, *held.control,
             {{"SetRClickMenuFunc", Code(&L::SetRClickMenuFunc), 0x10000},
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
    // RunCodes leaves the record of its last row behind, so the list is emptied before the single
    // code below is counted.
    held.control->codes.clear();
    // Tested apart from the table because it takes two numbers, which travel as one pair passed by
    // address.
    EXPECT_EQ(held.widget.SetEntitySpacing(12, -3), 0u);
    ASSERT_EQ(held.control->codes.size(), 1u);
    EXPECT_EQ(held.control->codes[0].code, 0x50003u);
    // The copied pair is checked, not the recorded pointer. Nothing clears this list, so one entry
    // also means that no row of the table sent the spacing code.
    ASSERT_EQ(held.control->spacing.size(), 1u);
    EXPECT_EQ(held.control->spacing[0], std::make_pair(12, -3));
}

TEST_F(FwTest, EachTreeValueSetterSendsItsOneCode)
{
    Held<T, RecordingTree> held;
    // The tree's own codes start at 0x60000. Code 0x60008 is left out for the same reason as the
    // list's spacing code: the recorder reads the structure its value points at.
    RunCodes(held.widget, *held.control,
             {{"SetRClickMenuFunc", Code(&T::SetRClickMenuFunc), 0x10000},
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
    held.control->codes.clear();
    // A made-up address, unlike the marker 0x5A used by the rows, which is carried through the
    // structure and compared but not followed.
    auto *entity = reinterpret_cast<_LtEntity *>(uintptr_t{0x77});
    EXPECT_EQ(held.widget.SetEntityItemBold(entity, 1), 0u);
    // The recorder adds a bold entry just after the code it came with, so one entry here also
    // means that codes[0] below exists.
    ASSERT_EQ(held.control->bold.size(), 1u);
    EXPECT_EQ(held.control->codes[0].code, 0x60008u);
    EXPECT_EQ(held.control->bold[0].entity, entity);
    EXPECT_EQ(held.control->bold[0].bold, 1);
}

TEST_F(FwTest, EachTreeListValueSetterSendsItsOneCode)
{
    Held<TL, RecordingTreeList> held;
    // The tree list uses the common codes, some of the list's, such as 0x50002 and 0x50004, and
    // its own from 0xA0000. SetTreeDepth is given the marker as a number, 0x5A or 90, and sends it
    // in the value itself, not by address.
    RunCodes(held.widget, *held.control,
             {{"SetRClickMenuConf", Code(&TL::SetRClickMenuConf), 0x10001},
              {"SetEntityFilter", Code(&TL::SetEntityFilter), 0x10002},
              {"SetTickBoxValueFunc", Code(&TL::SetTickBoxValueFunc), 0x10003},
              {"SetTickBoxToggleFunc", Code(&TL::SetTickBoxToggleFunc), 0x10004},
              {"MonitorEntityVarType", Code(&TL::MonitorEntityVarType), 0x10007},
              {"SetEntityDragLeaveType", Code(&TL::SetEntityDragLeaveType), 0x10008},
              {"SetEntityDragAcceptType", Code(&TL::SetEntityDragAcceptType), 0x10009},
              {"SetCutCopyMask", Code(&TL::SetCutCopyMask), 0x1000B},
              {"SetNewEntityMask", Code(&TL::SetNewEntityMask), 0x50002},
              {"SetRefImageMask", Code(&TL::SetRefImageMask), 0x50004},
              {"SetTreeDepth", Code(&TL::SetTreeDepth), 0xA0000},
              {"SetExpandableEntityMask", Code(&TL::SetExpandableEntityMask), 0xA0001}});
}

TEST_F(FwTest, SettersWithoutAWindowAnswerNotReadyAndReportIt)
{
    L list;
    T tree;
    TL treeList;
    // One flag setter, one pointer setter and one number setter, on three handle classes, must all
    // fail alike.
    EXPECT_EQ(list.EnableScrolling(0), 0x40000082u);
    EXPECT_EQ(tree.SetNewEntityMask(nullptr), 0x40000082u);
    EXPECT_EQ(treeList.SetTreeDepth(3), 0x40000082u);
    // One report for each of the three calls above.
    EXPECT_EQ(m_callBack.Count(8029), 3);
    // EnableScrolling is inverted, so its 0 would have added 0x200000. A style still at 0 shows
    // that the refused call changed nothing in the handle.
    EXPECT_EQ(list.GetStyle(), 0u);
}

TEST_F(FwTest, AttachingATreeHistoryOwnsItAndRefusesTheSameOneTwice)
{
    using H = LcTreeHistoryTestAccess;
    Held<T, RecordingTree> held;
    LcTreeHistory *first = H::Make();
    ASSERT_EQ(H::Add(first, "first"), 0u);
    // Null with none attached answers 2.
    EXPECT_EQ(held.widget.AttachHistory(nullptr, 0), 2u);
    // A non-zero second argument applies the history at once: the control is sent 0x60001 with the
    // history itself as the value.
    EXPECT_EQ(held.widget.AttachHistory(first, 1), 0u);
    ASSERT_EQ(held.control->codes.size(), 1u);
    EXPECT_EQ(held.control->codes[0].code, 0x60001u);
    EXPECT_EQ(held.control->codes[0].value, first);
    // The same one again: 2, nothing sent, the history kept (ASan would
    // see a use after free below).
    EXPECT_EQ(held.widget.AttachHistory(first, 1), 2u);
    EXPECT_EQ(held.control->codes.size(), 1u);
    EXPECT_STREQ(held.widget.GetHistory()->Name(0), "first");
    // With a history attached, null answers 0 where it answered 2 before, and the attached history
    // stays.
    EXPECT_EQ(held.widget.AttachHistory(nullptr, 1), 0u);
    EXPECT_EQ(held.widget.GetHistory(), first);
    // A second one replaces (and deletes) the first; apply 0 sends nothing.
    LcTreeHistory *second = H::Make();
    // From here on the pointer named first is dangling and must not be used; the handle now owns
    // the second one.
    EXPECT_EQ(held.widget.AttachHistory(second, 0), 0u);
    // Still the one code from the first attach. The count has not been cleared since, so it also
    // shows that attaching null with apply 1 sent nothing.
    EXPECT_EQ(held.control->codes.size(), 1u);
    EXPECT_EQ(held.widget.GetHistory(), second);
}

TEST_F(FwTest, ADetachedHistoryOutlivesTheTreeAndAnAttachedOneDiesWithIt)
{
    using H = LcTreeHistoryTestAccess;
    LcTreeHistory *kept = H::Make();
    ASSERT_EQ(H::Add(kept, "kept"), 0u);
    {
        // Before any window: apply 0 keeps the history for later.
        T tree;
        EXPECT_EQ(tree.AttachHistory(kept, 0), 0u);
        // Detaching hands the history and its ownership back to the caller and leaves the handle
        // with none, so the next call answers null.
        EXPECT_EQ(tree.DetachHistory(), kept);
        EXPECT_EQ(tree.DetachHistory(), nullptr);
        // This one is deleted with the tree (LeakSanitizer would see it).
        EXPECT_EQ(tree.AttachHistory(H::Make(), 0), 0u);
    }
    EXPECT_STREQ(kept->Name(0), "kept");
    // Detached above, so it is the test's to delete.
    delete kept;
}

TEST_F(FwTest, TheTreeListHandsOutItsListsForLevelsOneToTen)
{
    TL widget;
    auto control = std::make_unique<RecordingTreeList>();
    widget.SetWindow(control.get());
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    ASSERT_EQ(control->CheckInitialised(), 0u);
    // The depth is one less than the number of levels: 9 gives the ten lists asked for below, and
    // 1 gives two.
    ASSERT_EQ(widget.SetTreeDepth(9), 0u);
    EXPECT_EQ(widget.GetListCtrl(0), nullptr);
    EXPECT_EQ(widget.GetListCtrl(11), nullptr);
    // Levels 0 and 11 are refused by the handle itself, before the control is asked for a value.
    EXPECT_TRUE(control->asked.empty());
    L *levelOne = widget.GetListCtrl(1);
    L *levelTen = widget.GetListCtrl(10);
    ASSERT_NE(levelOne, nullptr);
    ASSERT_NE(levelTen, nullptr);
    EXPECT_NE(levelOne, levelTen);
    // The list handed out has a window of its own, and that window sits inside the tree list's
    // control.
    EXPECT_EQ(levelOne->GetWindow()->parentWidget(), control.get());
    // Two levels again: the control answers none for the third.
    ASSERT_EQ(widget.SetTreeDepth(1), 0u);
    EXPECT_EQ(widget.GetListCtrl(3), nullptr);
    // The value asked for is the level plus 11: level 1 asks for 12, level 10 for 21 and level 3
    // for 14. The last is asked although the control then has no such list.
    EXPECT_EQ(control->asked, (std::vector<unsigned>{12, 21, 14}));
    TL bare;
    EXPECT_EQ(bare.GetListCtrl(1), nullptr);
    // The new list belongs to the caller, hence the unique_ptr.
    std::unique_ptr<L> made(widget.NewListCtrl());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), 5);
    control.reset();
}

namespace
{
// A tree list that hides one entity and ticks another.
class Picky : public LcWidgetTreeList
{
public:
    // With hidden left null each real entity passes, and with ticked left null none is ticked, so
    // a test sets just the one it needs.
    int OnEntityFilter(_LtEntity *entity) override { return entity != hidden; }
    int OnGetTickBoxValue(_LtEntity *entity) override { return entity == ticked; }
    // Answers 1 and writes 7, where a list on its own answers 0 and writes 0, so the result tells
    // which of the two handled the click.
    int OnTickBoxClick(_LtEntity *, int *out) override
    {
        *out = 7;
        return 1;
    }
    _LtEntity *hidden = nullptr;
    _LtEntity *ticked = nullptr;
};
} // namespace

TEST_F(FwTest, AListInsideATreeListTakesItsFilterAndTickBoxesFromIt)
{
    _LtEntity *a = LiEntityCreateDirectory("a", nullptr);
    _LtEntity *b = LiEntityCreateDirectory("b", nullptr);
    {
        Picky treeList;
        // Declared after the tree list's handle, so the window is destroyed before the handle. The
        // entities are destroyed after the block, when both are gone.
        QWidget host;
        ASSERT_EQ(treeList.Create(&host, "", 1), 0u);
        // The first column of the real tree list, made by the tree list.
        L *column = treeList.GetListCtrl(1);
        ASSERT_NE(column, nullptr);
        L &inside = *column;
        L alone;
        auto aloneWindow = std::make_unique<LcListCtrl>();
        alone.SetWindow(aloneWindow.get());
        treeList.hidden = a;
        treeList.ticked = b;
        // Asked of the column, answered by Picky: the list passes the question to the tree list it
        // sits in.
        EXPECT_EQ(inside.OnEntityFilter(a), 0);
        EXPECT_EQ(inside.OnEntityFilter(b), 1);
        EXPECT_EQ(inside.OnGetTickBoxValue(b), 1);
        int out = 0;
        EXPECT_EQ(inside.OnTickBoxClick(a, &out), 1);
        EXPECT_EQ(out, 7);
        // Without a tree-list parent, the list's own defaults.
        EXPECT_EQ(alone.OnEntityFilter(a), 1);
        EXPECT_EQ(alone.OnGetTickBoxValue(b), 0);
        // Set to something other than 0 first, so that the 0 below proves the default wrote it.
        out = 5;
        EXPECT_EQ(alone.OnTickBoxClick(a, &out), 0);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(alone.EntityHasTickBox(a), 1);
        EXPECT_EQ(alone.OnApplyEntity(a), 2u);
        EXPECT_EQ(alone.OnModifyImage(a, nullptr), nullptr);
        char *name = alone.OnModifyName(a, const_cast<char *>("typed"));
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "typed");
        // The name handed back is a string of the caller's and has to be released with the kit's
        // own function.
        LiGStringDestroy(name);
        aloneWindow.reset();
    }
    LiEntityDestroy(a);
    LiEntityDestroy(b);
}
