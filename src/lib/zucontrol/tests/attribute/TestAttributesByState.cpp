// The state object's members over attributes and hyperlink overrides, on a
// real kernel with a plant: an override set on a selection is what the
// kernel reports for those items, GetOverrideURL hands a copy back, and an
// attribute's properties come as a standalone vector.
#include "attribute/LcOaNat64Attribute.h"
#include "attribute/tkOaProperty.h"
#include "attribute/tkURL.h"
#include "find/tkOpSelection.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "path/LcOaBasePath.h"
#include "scene/tkOaPath.h"
#include "state/StateTestKit.h"
#include "wrapper/tkCreateObject.h"

using namespace statetest;

namespace
{
// These tests call the state object's members through IDispatch and compare the answers with what
// the kernel itself holds. The first builds a selection and an override through ObjectFactory,
// sets one on the other and reads the result back, both from the kernel and through
// GetOverrideURL. The second hangs an attribute on the partition and compares the vector from
// GetAttributeProperties with the kernel's own list. Failures are told apart by code: 505 for an
// argument of the wrong kind, 507 where no override applies.
class AttributesByState : public StateFixture
{
protected:
    // The number picks the kind of object: as used below, 18 gives a selection, 37 a hyperlink
    // override and 36 a single hyperlink.
    LcAuPtr<IDispatch> Make(int type)
    {
        CallResult r = InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(type)});
        EXPECT_EQ(r.hr, S_OK) << type;
        return AsDispatch(r.value);
    }
};

TEST_F(AttributesByState, AnOverrideSetOnASelectionIsWhatTheKernelReportsForItsItems)
{
    LcAuPtr<IDispatch> all = Make(18);
    ASSERT_EQ(InvokeName(all.Get(), "SelectAll", DISPATCH_METHOD).hr, S_OK);
    LcAuPtr<IDispatch> over = Make(37);
    LcAuPtr<IDispatch> links = AsDispatch(InvokeName(over.Get(), "URLs", DISPATCH_METHOD).value);
    // Two links, so that the order can be checked as well as the count.
    for (const char *name : {"Spec", "Sheet"}) {
        LcAuPtr<IDispatch> link = Make(36);
        ASSERT_EQ(InvokeName(link.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(name)}).hr, S_OK);
        ASSERT_EQ(InvokeName(links.Get(), "Add", DISPATCH_METHOD, {Dispatch(link.Get())}).hr, S_OK);
    }
    // The same pair goes in twice, first by id and then by name. The kernel must still report two
    // links afterwards, not four, so a second set may not append to the first.
    for (bool byName : {false, true}) {
        CallResult set = byName ? InvokeName(State(), "SetOverrideURL", DISPATCH_METHOD,
                                             {Dispatch(all.Get()), Dispatch(over.Get())})
                                : InvokeId(State(), IdOf(State(), "SetOverrideURL"), DISPATCH_METHOD,
                                           {Dispatch(all.Get()), Dispatch(over.Get())});
        ASSERT_EQ(set.hr, S_OK) << set.description;
    }
    // The kernel's own reading for the selected items.
    LcAuPtr<IDispatch> paths = AsDispatch(InvokeName(all.Get(), "Paths", DISPATCH_METHOD).value);
    ASSERT_GT(InvokeName(paths.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
    LcAuPtr<IDispatch> path =
        AsDispatch(InvokeName(paths.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    // The kernel looks overrides up by path link, so the wrapper has to be resolved to its link
    // before the kernel can be asked.
    const LcOaPathLink *link = tkOaPath::Unwrap(path.Get(), true)->FindLink();
    ASSERT_NE(link, nullptr);
    const LcOaURLDefVector *kernel = LcOpHyperlinksOverrideElement::GetHyperlinks(m_kernel.get(), link, 0);
    ASSERT_NE(kernel, nullptr);
    ASSERT_EQ(kernel->Size(), 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(kernel->Get(0)->GetName())), u"Spec");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(kernel->Get(1)->GetName())), u"Sheet");
    // The override object keeps its own list.
    EXPECT_NE(tkURLOverride::Unwrap(over.Get(), true), kernel);

    // GetOverrideURL hands a copy back; changing it changes nothing else.
    CallResult got = InvokeName(State(), "GetOverrideURL", DISPATCH_METHOD, {Dispatch(path.Get())});
    ASSERT_EQ(got.hr, S_OK) << got.description;
    LcAuPtr<IDispatch> copy = AsDispatch(got.value);
    LcAuPtr<IDispatch> copyLinks = AsDispatch(InvokeName(copy.Get(), "URLs", DISPATCH_METHOD).value);
    // The copy must start with both links; otherwise Clear would have nothing to remove and the
    // independence check below would prove nothing.
    ASSERT_EQ(InvokeName(copyLinks.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 2);
    ASSERT_EQ(InvokeName(copyLinks.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    // Looked up again rather than read through `kernel`, so the check sees the list the kernel
    // holds now.
    EXPECT_EQ(LcOpHyperlinksOverrideElement::GetHyperlinks(m_kernel.get(), link, 0)->Size(), 2);

    // Arguments of the wrong kind.
    EXPECT_EQ(
        InvokeName(State(), "SetOverrideURL", DISPATCH_METHOD, {Dispatch(over.Get()), Dispatch(over.Get())})
            .code,
        505);
    // Here the second argument is the wrong one: a selection stands where the override belongs.
    // The call before had it the other way round.
    EXPECT_EQ(
        InvokeName(State(), "SetOverrideURL", DISPATCH_METHOD, {Dispatch(all.Get()), Dispatch(all.Get())})
            .code,
        505);
    EXPECT_EQ(InvokeName(State(), "GetOverrideURL", DISPATCH_METHOD, {Dispatch(all.Get())}).code, 505);

    // Reset: no override applies, 507.
    ASSERT_EQ(InvokeName(State(), "OverrideURLResetAll", DISPATCH_METHOD).hr, S_OK);
    // The same path gave S_OK before the reset, so 507 comes from the missing override and not
    // from the argument.
    EXPECT_EQ(InvokeName(State(), "GetOverrideURL", DISPATCH_METHOD, {Dispatch(path.Get())}).code, 507);

    // Runs the round trip from a script after the reset, so the single link counted can come only
    // from this override. The script also passes a second argument to GetOverrideURL, which the
    // calls above leave out.
    RunLua({{"state", State()}, {"all", all.Get()}, {"path", path.Get()}}, R"(
        local over = state:ObjectFactory(37)
        local l = state:ObjectFactory(36)
        l.name = "From Lua"
        over:URLs():Add(l)
        state:SetOverrideURL(all, over)
        local back = state:GetOverrideURL(path, false)
        assert(back:URLs().Count == 1)
        assert(back:URLs():Item(1).name == "From Lua")
    )");
}

TEST_F(AttributesByState, AnAttributesPropertiesComeAsAStandaloneVector)
{
    // The cast lifts const because AddAttribute changes the node.
    LcOaNode *node = const_cast<LcOaNode *>(static_cast<const LcOaNode *>(m_kernel->GetPartition()));
    node->AddAttribute(new LcOaNat64Attribute(0xABC));
    IDispatch *raw = nullptr;
    // The new attribute is taken as the last one, since the partition may already carry others. A
    // read-only lock is enough, as the test only reads through this wrapper.
    ASSERT_EQ(CreateAttributeObject(node, node->GetNumAttributes() - 1, &raw,
                                    LcOcomLockSet::Of(m_kernel.get())->GetReadOnly()),
              S_OK);
    LcAuPtr<IDispatch> attribute = LcAuPtr<IDispatch>::Adopt(raw);
    CallResult r =
        InvokeName(State(), "GetAttributeProperties", DISPATCH_METHOD, {Dispatch(attribute.Get())});
    ASSERT_EQ(r.hr, S_OK) << r.description;
    LcAuPtr<IDispatch> vec = AsDispatch(r.value);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(vec.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOaPropertyVec");
    // tkOwn says the wrapper holds its vector itself, which is why a new document can leave it
    // valid.
    EXPECT_EQ(InvokeName(vec.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The kernel's own properties of the attribute, in order.
    LcOaPropertyVector expected;
    node->GetAttribute(node->GetNumAttributes() - 1)
        ->GetProperties(&expected, m_kernel->EditNameDict(), LcOaAttribute::ePROPS_PUBLISH);
    const LcOaPropertyVector *got = tkOaPropertyVec::Unwrap(vec.Get(), true);
    ASSERT_NE(got, nullptr);
    // Without this, two empty vectors would compare equal and the next check would pass with
    // nothing in it.
    ASSERT_GT(expected.Size(), 0);
    EXPECT_TRUE(*got == expected);
    // The vector from the call above serves as a valid object that is no attribute.
    EXPECT_EQ(InvokeName(State(), "GetAttributeProperties", DISPATCH_METHOD, {Dispatch(vec.Get())}).code,
              505);
    // It outlives a new document.
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(InvokeName(vec.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
}
} // namespace
