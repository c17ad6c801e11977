// Element locks over a real review: wrappers of objects inside review
// elements (saved views, selection sets, their comments, the scene lights)
// answer 513 once the kernel changes the element itself - an edit of its
// own (as its user interface makes them) or an undo - because the objects
// they point at may be gone; under ASan a read of a freed object would
// show here. Writes through the automation objects leave them working, and
// wrappers taken after the kernel's change work again.
#include <functional>
#include <string>

#include "view/ViewTestKit.h"
#include "shadow/LcOpShadSceneLightsElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"
#include "state/StateTestKit.h"
#include "views/LcOpFolderView.h"

using namespace statetest;
using namespace viewtest;

namespace
{
// Wrappers are taken through late-bound calls on the state object, the kernel is then made to
// change the same element behind them, and each held wrapper is asked again. The fixture's helpers
// fall into two groups: those that go through IDispatch as a script would, and the Kernel ones
// that act on m_kernel directly. A test therefore runs in a fixed order: take and use the
// wrappers, let the kernel edit or undo, expect 513 from the held ones, then fetch the collection
// anew and compare its contents. The last tests count the kernel's watch locks and repeat the undo
// case from Lua.
constexpr int kFactoryComment = 8, kFactorySelectionSet = 16, kFactoryView = 11, kFactoryPointLight = 22;

class ElementLocksOnTheKernel : public StateFixture
{
protected:
    LcAuPtr<IDispatch> Factory(int type)
    {
        CallResult r = InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(type)});
        EXPECT_EQ(r.hr, S_OK) << type << r.description;
        return AsDispatch(r.value);
    }
    // The flags matter because the state object's members differ in kind: SavedViews and
    // SelectionSets are called as methods here, while SceneLights is passed DISPATCH_PROPERTYGET
    // by its callers.
    LcAuPtr<IDispatch> Member(IDispatch *object, const char *name, std::uint16_t flags = DISPATCH_METHOD)
    {
        CallResult r = InvokeName(object, name, flags);
        EXPECT_EQ(r.hr, S_OK) << name << r.description;
        return AsDispatch(r.value);
    }
    // Reads lVal without looking at the HRESULT, so it suits only a collection that still works.
    // Where 513 is expected the tests call InvokeName themselves and look at the code.
    std::int32_t Count(IDispatch *coll) { return InvokeName(coll, "Count", DISPATCH_PROPERTYGET).value.lVal; }
    LcAuPtr<IDispatch> Last(IDispatch *coll)
    {
        // Item counts from 1, so the count is itself the index of the last item: with three items
        // this asks for Item(3). The collection must not be empty.
        CallResult r = InvokeName(coll, "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(Count(coll))});
        EXPECT_EQ(r.hr, S_OK) << r.description;
        return AsDispatch(r.value);
    }
    // Adds a factory object of `type` named `name` to `coll`; the item of
    // the collection that stands for it.
    LcAuPtr<IDispatch> AddNamed(IDispatch *coll, int type, const char *name)
    {
        // The factory object is named before it is added, so naming it is no edit of the element.
        // The wrapper returned comes from the collection and not from the factory, since only an
        // item inside the element can be invalidated with it.
        LcAuPtr<IDispatch> made = Factory(type);
        EXPECT_EQ(InvokeName(made.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(name)}).hr, S_OK);
        EXPECT_EQ(InvokeName(coll, "Add", DISPATCH_METHOD, {Dispatch(made.Get())}).hr, S_OK);
        return Last(coll);
    }
    // Folds success and failure into one string, so one comparison covers both: a working wrapper
    // gives "Pumpe 2", an invalidated one gives "<513>".
    std::string Name(IDispatch *object)
    {
        CallResult r = InvokeName(object, "name", DISPATCH_PROPERTYGET);
        return r.hr == S_OK ? LcAuNarrowBstr(r.value.bstrVal) : "<" + std::to_string(r.code) + ">";
    }
    std::string Body(IDispatch *comment)
    {
        CallResult r = InvokeName(comment, "Body", DISPATCH_PROPERTYGET);
        return r.hr == S_OK ? LcAuNarrowBstr(r.value.bstrVal) : "<" + std::to_string(r.code) + ">";
    }
    // A comment with `body` added to the comments of `owner`; its item.
    LcAuPtr<IDispatch> AddComment(IDispatch *owner, const char *body)
    {
        // The comments collection is a local and goes when this returns; the caller keeps just the
        // comment's item, which has to notice the kernel's change by itself.
        LcAuPtr<IDispatch> comments = Member(owner, "Comments");
        LcAuPtr<IDispatch> made = Factory(kFactoryComment);
        EXPECT_EQ(InvokeName(made.Get(), "Body", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(body)}).hr, S_OK);
        EXPECT_EQ(InvokeName(comments.Get(), "Add", DISPATCH_METHOD, {Dispatch(made.Get())}).hr, S_OK);
        return Last(comments.Get());
    }

    // The kernel's own edits, as its user interface makes them.
    void KernelDeletesLastSavedView()
    {
        const LcOpFolderView &root = LcOpSavedViewsElement::Get(m_kernel.get())->Get();
        // The kernel's child index counts from 0, unlike Item in the automation collections, hence
        // the minus one. It deletes whatever stands last, so the view under test must be the most
        // recently added one.
        ASSERT_EQ(LcOpSavedViewsElement::DeleteView(m_kernel.get(), &root, root.GetNumChildren() - 1), 1);
    }
    void KernelClearsSelectionSets()
    {
        // The element is edited under its lock, and the lock is given up when the function
        // returns, after Clear. Every set goes, including those the review already had, so the
        // test expects 0 afterwards and not the earlier count.
        LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), m_kernel.get(), 0);
        ASSERT_TRUE(lock.IsLocked());
        LcOpSelectionSetsElement *element = LcOpSelectionSetsElement::Edit(m_kernel.get(), lock);
        ASSERT_NE(element, nullptr);
        element->Clear();
    }
    // Takes back one step, the latest edit. What a test finds afterwards therefore depends on
    // which write it made last.
    void KernelUndoes() { ASSERT_TRUE(m_kernel->Undo()); }
};

// Per object and per kernel edit: the held wrappers answer 513 and a
// collection taken afterwards shows the kernel's element.
struct Case
{
    const char *what;
    int viaUndo;
};
// The order counts, as both cases run on one kernel in one test: whatever a case leaves behind is
// the next one's starting point, and "before" is counted anew in each round.
const Case kCases[] = {{"the kernel's own edit", 0}, {"the kernel's undo", 1}};

TEST_F(ElementLocksOnTheKernel, ASavedViewHeldByAScriptAnswers513AfterTheKernelTakesItAway)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        LcAuPtr<IDispatch> views = Member(State(), "SavedViews");
        ASSERT_TRUE(views);
        const std::int32_t before = Count(views.Get());
        LcAuPtr<IDispatch> view = AddNamed(views.Get(), kFactoryView, "Pumpe");
        ASSERT_TRUE(view);
        // The script's own writes keep its wrappers working.
        ASSERT_EQ(InvokeName(view.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Pumpe 2")}).hr,
                  S_OK);
        // This must stay the last write before the kernel's turn, because the undo case relies on
        // the comment, and not the view or its new name, being what is taken back.
        LcAuPtr<IDispatch> comment = AddComment(view.Get(), "Dichtung prüfen");
        EXPECT_EQ(Name(view.Get()), "Pumpe 2");
        EXPECT_EQ(Body(comment.Get()), "Dichtung prüfen");
        EXPECT_EQ(Count(views.Get()), before + 1);

        if (c.viaUndo) {
            // Undoes the comment's addition, which changes the view's tree.
            KernelUndoes();
        } else {
            KernelDeletesLastSavedView();
        }

        // In the undo case the view itself is still in the review, yet its wrapper answers 513
        // too: invalidation goes by element, not by whether the single object survived.
        EXPECT_EQ(Name(view.Get()), "<513>");
        EXPECT_EQ(Body(comment.Get()), "<513>");
        // The collection is asked as well as its items, since it also points into the changed
        // element.
        EXPECT_EQ(InvokeName(views.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
        EXPECT_EQ(InvokeName(view.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 513);
        // tkInvalidated still answers on a dead wrapper, so a script can ask about its state
        // without running into the error.
        EXPECT_EQ(InvokeName(view.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);

        // Taken again, the tree is the kernel's and its wrappers work.
        LcAuPtr<IDispatch> again = Member(State(), "SavedViews");
        const std::int32_t now = Count(again.Get());
        // Starting from 0 views, the undo leaves 1, as it took only the comment, while the
        // kernel's deletion leaves 0.
        EXPECT_EQ(now, c.viaUndo ? before + 1 : before);
        if (c.viaUndo) {
            LcAuPtr<IDispatch> kept = Last(again.Get());
            EXPECT_EQ(Name(kept.Get()), "Pumpe 2");
            EXPECT_EQ(Count(Member(kept.Get(), "Comments").Get()), 0);
            // The undo left the view in place, so it is deleted here to bring the tree back to the
            // count the round began with.
            KernelDeletesLastSavedView();
        }
    }
}

TEST_F(ElementLocksOnTheKernel, ASelectionSetAndItsCommentAnswer513AfterTheKernelTakesThemAway)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        LcAuPtr<IDispatch> sets = Member(State(), "SelectionSets");
        ASSERT_TRUE(sets);
        const std::int32_t before = Count(sets.Get());
        LcAuPtr<IDispatch> set = AddNamed(sets.Get(), kFactorySelectionSet, "Ventile");
        ASSERT_TRUE(set);
        LcAuPtr<IDispatch> comment = AddComment(set.Get(), "alle tauschen");
        EXPECT_EQ(Name(set.Get()), "Ventile");
        EXPECT_EQ(Body(comment.Get()), "alle tauschen");

        if (c.viaUndo) {
            // The last write was the set's comment, so the undo removes that and leaves the set
            // "Ventile" standing.
            KernelUndoes();
        } else {
            KernelClearsSelectionSets();
        }

        EXPECT_EQ(Name(set.Get()), "<513>");
        EXPECT_EQ(Body(comment.Get()), "<513>");
        EXPECT_EQ(InvokeName(comment.Get(), "Body", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 513);
        EXPECT_EQ(InvokeName(sets.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);

        LcAuPtr<IDispatch> again = Member(State(), "SelectionSets");
        // Clearing empties the whole element whatever it held before, so 0 is expected here and
        // not "before".
        EXPECT_EQ(Count(again.Get()), c.viaUndo ? before + 1 : 0);
        if (c.viaUndo) {
            EXPECT_EQ(Name(Last(again.Get()).Get()), "Ventile");
            KernelClearsSelectionSets();
        }
    }
}

TEST_F(ElementLocksOnTheKernel, WritesThroughAnotherCollectionOfTheSameElementKeepTheWrappers)
{
    LcAuPtr<IDispatch> first = Member(State(), "SavedViews");
    LcAuPtr<IDispatch> view = AddNamed(first.Get(), kFactoryView, "Eins");
    // A second, separate collection over the same element. The writes made through it must count
    // as the automation side's own, or the wrappers from the first would answer 513 below.
    LcAuPtr<IDispatch> second = Member(State(), "SavedViews");
    LcAuPtr<IDispatch> other = AddNamed(second.Get(), kFactoryView, "Zwei");
    ASSERT_EQ(InvokeName(other.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Drei")}).hr, S_OK);
    EXPECT_EQ(Name(view.Get()), "Eins");
    EXPECT_EQ(InvokeName(first.Get(), "Count", DISPATCH_PROPERTYGET).hr, S_OK);
    EXPECT_EQ(InvokeName(view.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Vier")}).hr, S_OK);
    EXPECT_EQ(Name(other.Get()), "Drei");
    // "Zwei" was added after "Eins" and then renamed, so "Drei" stands last; renaming the first
    // view to "Vier" does not move it.
    EXPECT_EQ(Name(Last(Member(State(), "SavedViews").Get()).Get()), "Drei");
}

TEST_F(ElementLocksOnTheKernel, SceneLightsKeepWorkingAcrossTheirOwnEditsAndEndOnTheKernels)
{
    LcAuPtr<IDispatch> lights = Member(State(), "SceneLights", DISPATCH_PROPERTYGET);
    ASSERT_TRUE(lights);
    LcAuPtr<IDispatch> made = Factory(kFactoryPointLight);
    ASSERT_EQ(InvokeName(lights.Get(), "Add", DISPATCH_METHOD, {Dispatch(made.Get())}).hr, S_OK);
    LcAuPtr<IDispatch> light = Last(lights.Get());
    ASSERT_TRUE(light);
    // The value flips at every step, so a read that returned a stale value would fail. The loop
    // ends on true, which the check on the newly taken light relies on.
    for (bool eye : {true, false, true}) {
        const VARIANT_BOOL value = eye ? VARIANT_TRUE : VARIANT_FALSE;
        ASSERT_EQ(InvokeName(light.Get(), "IsEye", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(eye)}).hr, S_OK);
        EXPECT_EQ(InvokeName(light.Get(), "IsEye", DISPATCH_PROPERTYGET).value.boolVal, value);
    }
    const std::int32_t count = Count(lights.Get());

    // The kernel changing the scene lights itself ends the held wrappers.
    {
        // Taking the lock is enough to end the wrappers; nothing is edited under it. The inner
        // braces release it before the wrappers are asked again.
        LcOpAutoLock lock(LcOpShadSceneLightsElement::GetClass(), m_kernel.get(), 0);
        ASSERT_TRUE(lock.IsLocked());
    }
    EXPECT_EQ(InvokeName(light.Get(), "IsEye", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(lights.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
    LcAuPtr<IDispatch> again = Member(State(), "SceneLights", DISPATCH_PROPERTYGET);
    // Since the lock changed nothing, the new collection must show the same count and the same
    // IsEye value as before.
    EXPECT_EQ(Count(again.Get()), count);
    EXPECT_EQ(InvokeName(Last(again.Get()).Get(), "IsEye", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
}

TEST_F(ElementLocksOnTheKernel, TheLastWrapperGoingGivesTheElementWatchesBack)
{
    // The starting number is measured and not assumed, as the kernel may hold watches of its own.
    const int watches = m_kernel->GetNumWatchLocks();
    {
        LcAuPtr<IDispatch> views = Member(State(), "SavedViews");
        LcAuPtr<IDispatch> view = AddNamed(views.Get(), kFactoryView, "Eins");
        // The scene, the element class and the class's part.
        EXPECT_EQ(m_kernel->GetNumWatchLocks(), watches + 3);
        // Dropping the collection frees nothing yet, because the view's wrapper still needs the
        // watches. They are shared, not held once per wrapper: the number is the same with two
        // wrappers as with one.
        views = LcAuPtr<IDispatch>();
        EXPECT_EQ(m_kernel->GetNumWatchLocks(), watches + 3);
    }
    EXPECT_EQ(m_kernel->GetNumWatchLocks(), watches);
    {
        LcAuPtr<IDispatch> lights = Member(State(), "SceneLights", DISPATCH_PROPERTYGET);
        // The scene and the lights, which the kernel locks as their part.
        EXPECT_EQ(m_kernel->GetNumWatchLocks(), watches + 2);
    }
    EXPECT_EQ(m_kernel->GetNumWatchLocks(), watches);
}

TEST_F(ElementLocksOnTheKernel, AScriptHoldingASavedViewSeesAnUndoAs513)
{
    LcAuPtr<IDispatch> views = Member(State(), "SavedViews");
    const std::int32_t before = Count(views.Get());
    // The script's last edit is views:Add, as the name was set on the factory object beforehand.
    // One undo therefore takes the whole view away and the count returns to "before".
    RunLua({{"state", State()}, {"views", views.Get()}}, R"(
        local v = state:ObjectFactory(11)
        v.name = 'Flansch'
        views:Add(v)
        assert(views:Item(views.Count).name == 'Flansch')
    )");
    // The wrapper is taken before the undo and handed to a second script, so that Lua meets an
    // object which died between two runs.
    LcAuPtr<IDispatch> held = Last(views.Get());
    KernelUndoes();
    RunLua({{"state", State()}, {"held", held.Get()}}, "assert(code_of(function() return held.name end) == "
                                                       "'<<Tarnwick Error - Object status invalidated>>')\n"
                                                       "assert(state:SavedViews().Count == " +
                                                           std::to_string(before) + ")\n");
}

} // namespace
