// The state object's members over review objects, over a real kernel with a
// plant loaded: live current views, selection and find specification that
// read and change the review elements and go invalid with a new document,
// selection operations, the scene lights and partition, node queries, and
// the errors of missing and foreign arguments.
#include "StateTestKit.h"
#include "find/LcOpFindSpec.h"
#include "find/tkOpFindSpec.h"
#include "find/tkOpSelection.h"
#include "kernelex/LcOpKernelEx.h"
#include "light/tkLightsColl.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpPlanViewElement.h"
#include "standard/LcOpSectionViewElement.h"
#include "standard/LcOpSelectionElement.h"
#include "path/LcOaBasePath.h"
#include "scene/tkOaPath.h"
#include "smarttag/LcOpSmartTags.h"
#include "string/LcUWideStringBuffer.h"
#include "view/tkOpAnonView.h"

using namespace statetest;

namespace
{

// Each dispatch id is written as a base plus an offset, so kS1 + 16 is 0x60030010, the CurrentView
// property. Calls by id check these numbers themselves, which a lookup by name would not show to
// be wrong.
constexpr DISPID kS1 = 0x60030000;
constexpr DISPID kS2 = 0x60040000;
constexpr DISPID kS3 = 0x60050000;
constexpr DISPID kS4 = 0x60060000;

class StateReview : public StateFixture
{
protected:
    // Makes an object by its type number: here 18 gives a selection, 7 a view, 33 a find
    // specification and 3 a vector of three doubles. The check is an EXPECT because GoogleTest's
    // ASSERT macros return without a value, which a function with a result does not allow. A
    // failed call is recorded and the test goes on.
    LcAuPtr<IDispatch> Factory(std::int32_t type)
    {
        CallResult r = InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(type)});
        EXPECT_EQ(r.hr, S_OK) << type;
        return AsDispatch(r.value);
    }
    // The type is tested before the pointer is read, since the members of a VARIANT share storage
    // and pdispVal means nothing for another type. An answer that is no object comes back as a
    // null pointer.
    LcAuPtr<IDispatch> Get(const char *name)
    {
        CallResult r = InvokeName(State(), name, DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, S_OK) << name;
        return LcAuPtr<IDispatch>(r.value.vt == VT_DISPATCH ? r.value.pdispVal : nullptr);
    }
    // Looks the element up on each call, so a test sees the review's present state. The result is
    // null while the review has no such element. The downcast is unchecked and relies on the index
    // belonging to E.
    template <class E>
    const E *Element()
    {
        return static_cast<const E *>(m_kernel->GetElement(E::GetClassIndex()));
    }
    // A selection of everything, made as a script would.
    LcAuPtr<IDispatch> Everything()
    {
        LcAuPtr<IDispatch> all = Factory(18);
        EXPECT_EQ(InvokeName(all.Get(), "SelectAll", DISPATCH_METHOD).hr, S_OK);
        return all;
    }
};

// The three view elements and their members.
struct ViewMember
{
    const char *name;
    DISPID id;
    // Returns a reference and not a copy, so a test can compare the address with the one a wrapper
    // holds, as well as the value.
    const LcOpAnonView &(*stored)(const LcOpState *);
};

// Uses the element without a test for null, so for a plan or section view it may be called once
// the first put has made the element, not before.
template <class E>
const LcOpAnonView &StoredView(const LcOpState *state)
{
    return static_cast<const E *>(state->GetElement(E::GetClassIndex()))->Get();
}

const ViewMember kViews[] = {
    {"CurrentView", kS1 + 16, StoredView<LcOpCurrentViewElement>},
    {"CurrentPlanView", kS1 + 49, StoredView<LcOpPlanViewElement>},
    {"CurrentSectionView", kS1 + 51, StoredView<LcOpSectionViewElement>},
};

TEST_F(StateReview, ViewsAreLiveAndTakeCopies)
{
    for (const ViewMember &m : kViews) {
        // A fresh document has a current view; the plan and section views
        // are made by their first put.
        if (m.id != kS1 + 16) {
            // The id picks the element class: kS1 + 49 is the plan view, and what is left is the
            // section view, as the outer test excludes kS1 + 16. The element has to be absent for
            // the 511 of the get below to mean what the test says.
            ASSERT_EQ(m_kernel->GetElement(m.id == kS1 + 49 ? LcOpPlanViewElement::GetClassIndex()
                                                            : LcOpSectionViewElement::GetClassIndex()),
                      nullptr);
            EXPECT_EQ(InvokeId(State(), m.id, DISPATCH_PROPERTYGET).code, 511) << m.name;
            ASSERT_EQ(InvokeName(State(), m.name, DISPATCH_PROPERTYPUT, {Dispatch(Factory(7).Get())}).hr,
                      S_OK);
        }
        CallResult live = InvokeId(State(), m.id, DISPATCH_PROPERTYGET);
        ASSERT_EQ(live.hr, S_OK) << m.name;
        ASSERT_EQ(live.value.vt, VT_DISPATCH) << m.name;
        // A borrowed pointer: live holds the reference, so view is good until the end of this pass
        // of the loop.
        IDispatch *view = live.value.pdispVal;
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(view, "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  "tkOpAnonView");
        EXPECT_EQ(InvokeName(view, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
        // Equal addresses show that the wrapper stands on the element's own view. A wrapper around
        // a copy could pass a comparison by value but not this one.
        EXPECT_EQ(tkOpAnonView::Unwrap(view, true), &m.stored(m_kernel.get())) << m.name;

        // A new view from the factory, changed, becomes the element's.
        LcAuPtr<IDispatch> made = Factory(7);
        // Unwrap gives the view inside made, so the camera change below is part of what the next
        // put passes in.
        LcOpAnonView *value = tkOpAnonView::Unwrap(made.Get(), true);
        value->EditViewPoint()->EditCamera()->SetPosition(LcLPos3f(1, 2, 3));
        ASSERT_EQ(InvokeName(State(), m.name, DISPATCH_PROPERTYPUT, {Dispatch(made.Get())}).hr, S_OK)
            << m.name;
        EXPECT_TRUE(m.stored(m_kernel.get()) == *value) << m.name;
        // Putting the live view into its own element keeps it.
        ASSERT_EQ(InvokeId(State(), m.id, DISPATCH_PROPERTYPUT, {Dispatch(view)}).hr, S_OK) << m.name;
        // Source and target of the last put were the same object. A put that cleared the element
        // before copying would lose the view, and the comparison with the separate value inside
        // made would show it.
        EXPECT_TRUE(m.stored(m_kernel.get()) == *value) << m.name;

        // Null, an object of another kind and the state object itself are refused alike with 505.
        EXPECT_EQ(InvokeName(State(), m.name, DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).code, 505) << m.name;
        EXPECT_EQ(InvokeName(State(), m.name, DISPATCH_PROPERTYPUT, {Dispatch(Factory(18).Get())}).code, 505)
            << m.name;
        EXPECT_EQ(InvokeName(State(), m.name, DISPATCH_PROPERTYPUT, {Dispatch(State())}).code, 505) << m.name;
    }
}

TEST_F(StateReview, LiveObjectsGoInvalidWithANewDocument)
{
    // Has to come first: the get of CurrentFindSpec answers 511 until a put has made the element,
    // and spec would then be null.
    ASSERT_EQ(InvokeName(State(), "CurrentFindSpec", DISPATCH_PROPERTYPUT, {Dispatch(Factory(33).Get())}).hr,
              S_OK);
    LcAuPtr<IDispatch> view = Get("CurrentView");
    LcAuPtr<IDispatch> selection = Get("CurrentSelection");
    LcAuPtr<IDispatch> spec = Get("CurrentFindSpec");
    LcAuPtr<IDispatch> partition = Get("CurrentPartition");
    LcAuPtr<IDispatch> made = Factory(7);
    // Opens into the same kernel, which replaces the document behind the four wrappers. The
    // wrappers themselves are still referenced, so calls on them are allowed and have to answer
    // with an error.
    ASSERT_EQ(Open(), 0);
    for (IDispatch *stale : {view.Get(), selection.Get(), spec.Get(), partition.Get()}) {
        CallResult r = InvokeName(stale, "tkOwn", DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, static_cast<HRESULT>(0x80040000u));
        EXPECT_EQ(r.code, 513);
    }
    EXPECT_EQ(InvokeName(selection.Get(), "SelectAll", DISPATCH_METHOD).code, 513);
    // What the factory made still works, and new gets work on the new
    // document.
    EXPECT_EQ(InvokeName(made.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    ASSERT_EQ(InvokeName(State(), "CurrentView", DISPATCH_PROPERTYPUT, {Dispatch(made.Get())}).hr, S_OK);
    LcAuPtr<IDispatch> fresh = Get("CurrentView");
    EXPECT_EQ(InvokeName(fresh.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
}

TEST_F(StateReview, TheCurrentSelectionIsLiveAndTakesCopies)
{
    LcAuPtr<IDispatch> current = Get("CurrentSelection");
    ASSERT_TRUE(current);
    EXPECT_EQ(InvokeName(current.Get(), "IsNoneSelected", DISPATCH_METHOD).value.boolVal, VARIANT_TRUE);
    // The kernel's own change of the selection ends the wrapper; the one
    // taken afterwards reads the review's selection.
    m_kernel->SelectAll();
    EXPECT_EQ(InvokeName(current.Get(), "IsAllSelected", DISPATCH_METHOD).code, 513);
    // Replaces the ended wrapper. This one is kept to the end of the test, where it has to have
    // survived the puts in between.
    current = Get("CurrentSelection");
    ASSERT_TRUE(current);
    EXPECT_EQ(InvokeName(current.Get(), "IsAllSelected", DISPATCH_METHOD).value.boolVal, VARIANT_TRUE);

    // An empty selection clears the current one.
    LcAuPtr<IDispatch> empty = Factory(18);
    ASSERT_EQ(InvokeId(State(), kS1 + 18, DISPATCH_PROPERTYPUT, {Dispatch(empty.Get())}).hr, S_OK);
    EXPECT_TRUE(Element<LcOpSelectionElement>()->Get().IsNoneSelected());
    LcAuPtr<IDispatch> all = Everything();
    ASSERT_EQ(InvokeName(State(), "CurrentSelection", DISPATCH_PROPERTYPUT, {Dispatch(all.Get())}).hr, S_OK);
    EXPECT_TRUE(Element<LcOpSelectionElement>()->Get() == *tkOpSelection::Unwrap(all.Get(), true));
    // A copy: changing the argument afterwards leaves the review alone.
    ASSERT_EQ(InvokeName(all.Get(), "SelectNone", DISPATCH_METHOD).hr, S_OK);
    // The argument is now empty while the element is not, so the two share no selection.
    EXPECT_FALSE(Element<LcOpSelectionElement>()->Get().IsNoneSelected());
    // The state object's own puts leave the live selection valid, and
    // writing through it changes the review.
    ASSERT_EQ(InvokeName(current.Get(), "SelectNone", DISPATCH_METHOD).hr, S_OK);
    EXPECT_TRUE(Element<LcOpSelectionElement>()->Get().IsNoneSelected());

    EXPECT_EQ(
        InvokeName(State(), "CurrentSelection", DISPATCH_PROPERTYPUT, {Dispatch(Factory(7).Get())}).code,
        505);
}

TEST_F(StateReview, TheFindSpecificationIsLiveAndTakesCopies)
{
    // None until the first put makes the element.
    ASSERT_EQ(Element<LcOpFindSpecElement>(), nullptr);
    EXPECT_EQ(InvokeName(State(), "CurrentFindSpec", DISPATCH_PROPERTYGET).code, 511);
    LcAuPtr<IDispatch> made = Factory(33);
    LcOpFindSpec *spec = tkOpFindSpec::Unwrap(made.Get(), true);
    spec->SetSearchMode(2);
    ASSERT_EQ(InvokeId(State(), kS3 + 0, DISPATCH_PROPERTYPUT, {Dispatch(made.Get())}).hr, S_OK);
    // Compared by value, because the element holds a copy. The check through the live wrapper
    // further down is by address, because that wrapper has to give the element's own object.
    EXPECT_TRUE(Element<LcOpFindSpecElement>()->Get() == *spec);
    LcAuPtr<IDispatch> live = Get("CurrentFindSpec");
    ASSERT_TRUE(live);
    EXPECT_EQ(tkOpFindSpec::Unwrap(live.Get(), true), &Element<LcOpFindSpecElement>()->Get());
    EXPECT_EQ(
        InvokeName(State(), "CurrentFindSpec", DISPATCH_PROPERTYPUT, {Dispatch(Factory(18).Get())}).code,
        505);
}

TEST_F(StateReview, VisibilityFlagsFollowTheSelection)
{
    LcAuPtr<IDispatch> all = Everything();
    // A property put with an argument: the selection comes first and the new value last.
    ASSERT_EQ(
        InvokeId(State(), kS1 + 33, DISPATCH_PROPERTYPUT, {Dispatch(all.Get()), LcAuVariant::Bool(true)}).hr,
        S_OK);
    EXPECT_EQ(InvokeId(State(), kS1 + 33, DISPATCH_PROPERTYGET, {Dispatch(all.Get())}).value.boolVal,
              VARIANT_TRUE);
    // Still false after the flag at kS1 + 33 was set to true, so the two flags are kept apart.
    EXPECT_EQ(
        InvokeName(State(), "SelectionHidden", DISPATCH_PROPERTYGET, {Dispatch(all.Get())}).value.boolVal,
        VARIANT_FALSE);
    const LcOpSelection *kernelAll = tkOpSelection::Unwrap(all.Get(), true);
    EXPECT_TRUE(m_kernel->IsSelectionRequired(kernelAll));

    ASSERT_EQ(InvokeName(State(), "SelectionHidden", DISPATCH_PROPERTYPUT,
                         {Dispatch(all.Get()), LcAuVariant::Bool(true)})
                  .hr,
              S_OK);
    EXPECT_TRUE(m_kernel->IsSelectionHidden(kernelAll));
    EXPECT_EQ(InvokeId(State(), kS1 + 31, DISPATCH_PROPERTYGET, {Dispatch(all.Get())}).value.boolVal,
              VARIANT_TRUE);
    ASSERT_EQ(InvokeName(State(), "HiddenItemsResetAll", DISPATCH_METHOD).hr, S_OK);
    // The check after the put without a selection needs this too: with the flag back at false, it
    // can tell that the put did nothing.
    EXPECT_FALSE(m_kernel->IsSelectionHidden(kernelAll));

    // No selection: nothing is hidden, and setting changes nothing.
    EXPECT_EQ(InvokeName(State(), "SelectionHidden", DISPATCH_PROPERTYGET, {Dispatch(nullptr)}).value.boolVal,
              VARIANT_FALSE);
    EXPECT_EQ(InvokeName(State(), "SelectionHidden", DISPATCH_PROPERTYPUT,
                         {Dispatch(nullptr), LcAuVariant::Bool(true)})
                  .hr,
              S_OK);
    EXPECT_FALSE(m_kernel->IsSelectionHidden(kernelAll));
    // A missing selection is accepted but a wrong object is not: the find specification gives 505
    // where null gave success.
    EXPECT_EQ(InvokeName(State(), "SelectionHidden", DISPATCH_PROPERTYPUT,
                         {Dispatch(Factory(33).Get()), LcAuVariant::Bool(true)})
                  .code,
              505);
}

TEST_F(StateReview, SelectionOperationsCheckTheirArguments)
{
    LcAuPtr<IDispatch> all = Everything();
    LcAuPtr<IDispatch> red = Factory(3);
    ASSERT_EQ(InvokeName(red.Get(), "SetValue", DISPATCH_METHOD,
                         {LcAuVariant::R8(1), LcAuVariant::R8(0), LcAuVariant::R8(0)})
                  .hr,
              S_OK);
    EXPECT_EQ(InvokeId(State(), kS1 + 27, DISPATCH_METHOD, {Dispatch(all.Get()), Dispatch(red.Get())}).hr,
              S_OK);
    // A missing colour and an object that is no colour are both refused, although the selection
    // beside them is good.
    EXPECT_EQ(
        InvokeName(State(), "OverrideColor", DISPATCH_METHOD, {Dispatch(all.Get()), Dispatch(nullptr)}).code,
        505);
    EXPECT_EQ(InvokeName(State(), "OverrideColor", DISPATCH_METHOD,
                         {Dispatch(all.Get()), Dispatch(Factory(2).Get())})
                  .code,
              505);
    EXPECT_EQ(InvokeId(State(), kS1 + 28, DISPATCH_METHOD, {Dispatch(all.Get()), LcAuVariant::R8(0.5)}).hr,
              S_OK);
    EXPECT_EQ(InvokeId(State(), kS1 + 29, DISPATCH_METHOD, {Dispatch(all.Get())}).hr, S_OK);
    EXPECT_EQ(InvokeId(State(), kS3 + 6, DISPATCH_METHOD, {Dispatch(all.Get())}).hr, S_OK);

    // Transforms take the selection by reference.
    LcAuPtr<IDispatch> move = Factory(24);
    EXPECT_EQ(InvokeId(State(), kS2 + 0, DISPATCH_METHOD, {Dispatch(all.Get()), Dispatch(move.Get())}).hr,
              S_OK);
    EXPECT_EQ(InvokeId(State(), kS2 + 1, DISPATCH_METHOD, {Dispatch(all.Get())}).hr, S_OK);
    // Unlike the hidden flag, which takes null as no selection, the transform members refuse a
    // null selection with 505, and so does the reset.
    EXPECT_EQ(
        InvokeName(State(), "OverrideTransform", DISPATCH_METHOD, {Dispatch(nullptr), Dispatch(move.Get())})
            .code,
        505);
    EXPECT_EQ(
        InvokeName(State(), "OverrideTransform", DISPATCH_METHOD, {Dispatch(all.Get()), Dispatch(nullptr)})
            .code,
        505);
    EXPECT_EQ(InvokeName(State(), "OverrideTransformReset", DISPATCH_METHOD, {Dispatch(nullptr)}).code, 505);

    // Zooming onto a selection moves the current view; onto none it stays.
    const LcNvViewPoint before = Element<LcOpCurrentViewElement>()->GetViewPoint();
    EXPECT_EQ(InvokeId(State(), kS1 + 24, DISPATCH_METHOD, {Dispatch(nullptr)}).hr, S_OK);
    // This works because before is a copy of the view point. A reference into the element would
    // change along with it, and the comparison would pass whatever the zoom did.
    EXPECT_TRUE(Element<LcOpCurrentViewElement>()->GetViewPoint() == before);
    LcAuPtr<IDispatch> view = Factory(7);
    // This member takes the view as an argument, so a missing view is an error even with a good
    // selection. The call after it supplies both.
    EXPECT_EQ(
        InvokeName(State(), "ZoomInViewOnSel", DISPATCH_METHOD, {Dispatch(all.Get()), Dispatch(nullptr)})
            .code,
        505);
    EXPECT_EQ(InvokeId(State(), kS1 + 26, DISPATCH_METHOD, {Dispatch(all.Get()), Dispatch(view.Get())}).hr,
              S_OK);
}

TEST_F(StateReview, SceneLightsAndThePartition)
{
    CallResult lights = InvokeId(State(), kS1 + 4, DISPATCH_PROPERTYGET);
    ASSERT_EQ(lights.hr, S_OK);
    // QueryInterface hands back a counted reference, which the Release below gives up. The variant
    // in lights keeps the collection alive for the rest of the test.
    void *itf = nullptr;
    ASSERT_EQ(lights.value.pdispVal->QueryInterface(IID_ItkLightsColl, &itf), S_OK);
    static_cast<IUnknown *>(itf)->Release();
    // The kernel lights a plant that brings no lights with a key and a fill
    // light, both distant; one added through the collection is counted and
    // lands in the partition.
    ASSERT_EQ(m_kernel->GetPartition()->GetNumLights(), 2);
    CallResult count = InvokeName(lights.value.pdispVal, "Count", DISPATCH_PROPERTYGET);
    ASSERT_EQ(count.hr, S_OK);
    ASSERT_EQ(count.value.vt, VT_I4);
    EXPECT_EQ(count.value.lVal, 2);
    // Item counts from 1, so the two lights are 1 and 2.
    for (std::int32_t i : {1, 2}) {
        CallResult item =
            InvokeName(lights.value.pdispVal, "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)});
        ASSERT_EQ(item.hr, S_OK) << i;
        EXPECT_EQ(
            LcAuNarrowBstr(
                InvokeName(AsDispatch(item.value).Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
            "tkOaDistantLight")
            << i;
    }
    CallResult type =
        InvokeName(State(), "GetEnum", DISPATCH_METHOD, {LcAuVariant::Str("eObjectType_tkOaPointLight")});
    ASSERT_EQ(type.hr, S_OK);
    LcAuPtr<IDispatch> point = Factory(type.value.lVal);
    ASSERT_EQ(InvokeName(lights.value.pdispVal, "Add", DISPATCH_METHOD, {Dispatch(point.Get())}).hr, S_OK);
    // The collection fetched at the start counts 2 + 1 = 3 without being fetched again, and the
    // kernel's partition agrees. Add therefore changed the document and not a list kept by the
    // wrapper.
    EXPECT_EQ(InvokeName(lights.value.pdispVal, "Count", DISPATCH_PROPERTYGET).value.lVal, 3);
    EXPECT_EQ(m_kernel->GetPartition()->GetNumLights(), 3);

    CallResult partition = InvokeId(State(), kS1 + 20, DISPATCH_PROPERTYGET);
    ASSERT_EQ(partition.hr, S_OK);
    IDispatch *p = partition.value.pdispVal;
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(p, "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOaPartition");
    // The wrapper refers to the document's own partition, so it does not own it, and it is marked
    // read-only.
    EXPECT_EQ(InvokeName(p, "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(p, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);

    // The partition is a group: composite or not as its flags say.
    CallResult composite = InvokeId(State(), kS3 + 12, DISPATCH_METHOD, {Dispatch(p)});
    ASSERT_EQ(composite.hr, S_OK);
    EXPECT_EQ(composite.value.boolVal,
              m_kernel->GetPartition()->IsComposite() ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(InvokeName(State(), "IsComposite", DISPATCH_METHOD, {Dispatch(nullptr)}).code, 505);
    EXPECT_EQ(InvokeName(State(), "IsComposite", DISPATCH_METHOD, {Dispatch(Factory(1).Get())}).code, 505);

    // The partition's first instance as a path, and its smart tags.
    CallResult first = InvokeId(State(), kS4 + 0, DISPATCH_METHOD, {Dispatch(p)});
    // Whether there is an instance depends on the plant, so both outcomes are covered. Without one
    // the member answers 505 and there is no path to go on with.
    if (m_kernel->GetPartition()->GetFirstInstance()) {
        ASSERT_EQ(first.hr, S_OK);
        EXPECT_EQ(LcAuNarrowBstr(
                      InvokeName(first.value.pdispVal, "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  "tkOaPath");
        // The path owns its value, in contrast to the partition above, which belongs to the
        // document.
        EXPECT_EQ(InvokeName(first.value.pdispVal, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal,
                  VARIANT_TRUE);
        CallResult tags = InvokeId(State(), kS4 + 2, DISPATCH_METHOD, {Dispatch(first.value.pdispVal)});
        ASSERT_EQ(tags.hr, S_OK);
        // The partition's tags, one a line.
        LcUWideStringBuffer expected;
        const LcOaBasePath *path = tkOaPath::Unwrap(first.value.pdispVal, true);
        LcOpSmartTags::GetSmartTagsForPath(m_kernel.get(), path->FindLink(),
                                           reinterpret_cast<const unsigned short *>(u"\r\n"), &expected);
        // The BSTR and the kernel's buffer hold 16-bit characters under other types. Both are
        // turned into std::u16string so that the text is compared and not the pointers.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(tags.value.bstrVal)),
                  std::u16string(reinterpret_cast<const char16_t *>(expected.GetString())));
        // Two empty texts would also be equal, so the plant's file name has to be present, closed
        // by a line break.
        EXPECT_NE(LcAuNarrowBstr(tags.value.bstrVal).find("plant.tkd\r\n"), std::string::npos);
    } else {
        EXPECT_EQ(first.code, 505);
    }
    EXPECT_EQ(InvokeName(State(), "GetFirstInstanceOfNode", DISPATCH_METHOD, {Dispatch(nullptr)}).code, 505);
    EXPECT_EQ(InvokeName(State(), "SmartTagText", DISPATCH_METHOD, {Dispatch(nullptr)}).code, 505);
    // The partition is a node and not a path, so it is the wrong kind of object here although
    // IsComposite accepts it.
    EXPECT_EQ(InvokeName(State(), "SmartTagText", DISPATCH_METHOD, {Dispatch(p)}).code, 505);
}

TEST_F(StateReview, LuaDrivesTheReviewMembers)
{
    // GoogleTest builds a new fixture object for each test, so the light added in the test above
    // is not here and the count is 2 again. Assigning a selection to a view property gives the
    // error that the dispatch calls report as 505.
    RunLua({{"state", State()}}, R"(
        local all = state:ObjectFactory(18)
        all:SelectAll()
        local view = state.CurrentView
        assert(view.ObjectName == "tkOpAnonView")
        local made = state:ObjectFactory(7)
        state.CurrentPlanView = made
        assert(state.CurrentPlanView.ObjectName == "tkOpAnonView")
        assert(code_of(function() state.CurrentSectionView = all end) == "<<Tarnwick Error - Invalid object>>")
        state:ZoomInCurViewOnSel(all)
        state:OverrideReset(all)
        assert(state.CurrentPartition.ObjectName == "tkOaPartition")
        assert(state.SceneLights.Count == 2)
    )");
}

} // namespace
