// The attributes of a node through automation: one wrapper per attribute in
// the node's order, lookup by position and by internal class name, names of
// the plain kind, and what Remove, Clear and Add leave of wrappers handed
// out before (a removed attribute's wrapper answers 513 and never reaches
// the attribute that took its place).
#include "SceneTestKit.h"
#include "attribute/LcOaNameAttribute.h"
#include "name/LcOaName.h"
#include "scene/LcOcomAttributeRef.h"
#include "scene/tkOaAttribute.h"
#include "scene/tkOaPartition.h"
#include "values/tkLVec3f.h"

using namespace scenetest;

namespace
{
const char *const kAttributeWrappers[] = {
    "tkOaPropertyAttribute", "tkOaMaterial",      "tkOaTransform",     "tkOaURLAttribute",
    "tkOaNat64Attribute",    "tkOaTextAttribute", "tkOaNameAttribute", "tkOaPublishAttribute",
    "tkOaBinaryAttribute",   "tkOaAttribute"};

class AttributeTest : public SceneTest
{
protected:
    // A node of the plant with three name attributes of its own: classes
    // TestA, TestB, TestA, user names "first", "second", "third".
    LcOaNode *Tagged()
    {
        LcOaNode *node = Root()->GetChild(0);
        m_before = node->GetNumAttributes();
        const char *classes[] = {"TestA", "TestB", "TestA"};
        const char16_t *names[] = {u"first", u"second", u"third"};
        for (int i = 0; i < 3; ++i) {
            LcOaNameAttribute *a = new LcOaNameAttribute;
            a->SetClassNameEx(m_kernel->FindName(W(u"Tag"), classes[i]));
            a->SetUserNameEx(W(names[i]));
            node->AddAttribute(a);
        }
        return node;
    }
    LcAuPtr<IDispatch> Attributes(LcOaNode *node, const LcOcomLockRef &lock)
    {
        return ObjectOf(InvokeName(Wrap(node, &lock).Get(), "Attributes", DISPATCH_METHOD));
    }
    LcAuPtr<IDispatch> Item(IDispatch *coll, LcAuVariant index)
    {
        return ObjectOf(InvokeName(coll, "Item", DISPATCH_PROPERTYGET, {index}));
    }
    std::string NameOf(IDispatch *attr) { return Str(InvokeName(attr, "UserName", DISPATCH_PROPERTYGET)); }

    int m_before = 0;
};
} // namespace

TEST_F(AttributeTest, OneWrapperPerAttributeInOrder)
{
    LoadPlant();
    LcOaNode *node = Tagged();
    LcAuPtr<IDispatch> coll = Attributes(node, Locks().GetReadOnly());
    ASSERT_EQ(InvokeName(coll.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, node->GetNumAttributes());
    for (int i = 0; i < node->GetNumAttributes(); ++i) {
        LcAuPtr<IDispatch> a = Item(coll.Get(), LcAuVariant::I4(i + 1));
        ASSERT_TRUE(a) << i;
        const LcOaAttribute *k = node->GetAttribute(i);
        EXPECT_EQ(NameOf(a.Get()), Narrow(k->GetUserNameEx())) << i;
        const LcOaName *cn = k->GetClassNameEx();
        // Without a class name of its own, its class's type name.
        EXPECT_EQ(Str(InvokeName(a.Get(), "ClassName", DISPATCH_PROPERTYGET)),
                  cn ? (cn->GetInternalName() ? cn->GetInternalName() : "") : k->GetClassNameA())
            << i;
        const std::string objectName = Str(InvokeName(a.Get(), "ObjectName", DISPATCH_PROPERTYGET));
        EXPECT_NE(std::find(std::begin(kAttributeWrappers), std::end(kAttributeWrappers), objectName),
                  std::end(kAttributeWrappers))
            << objectName;
        void *itf = nullptr;
        EXPECT_EQ(a->QueryInterface(IID_ItkOaAttribute, &itf), S_OK);
        if (itf)
            static_cast<IUnknown *>(itf)->Release();
    }
    // By internal class name: the first of that class; by numeric text: a
    // position.
    EXPECT_EQ(NameOf(Item(coll.Get(), LcAuVariant::Str("TestA")).Get()), "first");
    EXPECT_EQ(NameOf(Item(coll.Get(), LcAuVariant::Str("TestB")).Get()), "second");
    EXPECT_EQ(NameOf(Item(coll.Get(), LcAuVariant::Str(std::to_string(m_before + 3).c_str())).Get()),
              "third");
    EXPECT_EQ(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("testa")}).code, 507);
    EXPECT_EQ(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("NoSuch")}).code, 507);
    EXPECT_EQ(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(0)}).code, 507);
    // Two wrappers of one attribute: ids of their own, the same attribute.
    LcAuPtr<IDispatch> again = Item(Attributes(node, Locks().GetReadOnly()).Get(), LcAuVariant::Str("TestB"));
    LcAuPtr<IDispatch> once = Item(coll.Get(), LcAuVariant::Str("TestB"));
    EXPECT_NE(InvokeName(again.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal,
              InvokeName(once.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal);
    EXPECT_EQ(NameOf(again.Get()), NameOf(once.Get()));
}

TEST_F(AttributeTest, ThePlainKindReadsNamesOnly)
{
    LoadPlant();
    LcOaNode *node = Tagged();
    // A plain wrapper over the first name attribute.
    auto *ref = new LcOcomAttributeRef(node, m_before, LcOaAttribute::GetClassType(), false);
    tkOaAttribute *w = nullptr;
    ASSERT_EQ(tkOaAttribute::CreateInstance(&w), S_OK);
    w->Attach(ref, Locks().GetWritable(), true);
    LcAuPtr<IDispatch> a = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaAttribute *>(w));
    EXPECT_EQ(Str(InvokeName(a.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOaAttribute");
    EXPECT_EQ(NameOf(a.Get()), "first");
    EXPECT_EQ(Str(InvokeName(a.Get(), "ClassUserName", DISPATCH_PROPERTYGET)), "Tag");
    // It cannot rename: 506 after the write checks, and nothing changes.
    EXPECT_EQ(InvokeName(a.Get(), "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 506);
    EXPECT_EQ(
        InvokeName(a.Get(), "Rename", DISPATCH_METHOD, {LcAuVariant::Str("x"), LcAuVariant::Str("y")}).code,
        506);
    EXPECT_EQ(NameOf(a.Get()), "first");
    CallResult copy = InvokeName(a.Get(), "Copy", DISPATCH_METHOD);
    EXPECT_EQ(copy.code, 506);
    EXPECT_EQ(copy.value.vt, VT_EMPTY);
    EXPECT_EQ(InvokeName(a.Get(), "Xtension", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 506);
    // Under the read-only lock the write checks answer first.
    LcAuPtr<IDispatch> ro = Item(Attributes(node, Locks().GetReadOnly()).Get(), LcAuVariant::Str("TestA"));
    EXPECT_EQ(InvokeName(ro.Get(), "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 503);
    EXPECT_EQ(InvokeName(ro.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // Dropping the reference leaves the attribute in its node.
    ASSERT_EQ(InvokeName(a.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(a.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(a.Get(), "UserName", DISPATCH_PROPERTYGET).code, 500);
    EXPECT_EQ(Narrow(node->GetAttribute(m_before)->GetUserNameEx()), "first");
    // Lua sees the same.
    RunLua({{"ro", ro.Get()}}, R"(
        assert(ro.UserName == "first" and ro.ClassName == "TestA" and ro.ClassUserName == "Tag")
        assert(code_of(function() ro.UserName = "x" end) == "<<Tarnwick Error - Read only>>")
        assert(code_of(function() return ro:Copy() end) == "<<Tarnwick Error - Not implemented>>")
    )");
}

TEST_F(AttributeTest, RemovedAttributesInvalidateTheirWrappersOnly)
{
    LoadPlant();
    LcOaNode *node = Tagged();
    LcAuPtr<IDispatch> coll = Attributes(node, Locks().GetWritable());
    LcAuPtr<IDispatch> first = Item(coll.Get(), LcAuVariant::I4(m_before + 1));
    LcAuPtr<IDispatch> second = Item(coll.Get(), LcAuVariant::I4(m_before + 2));
    LcAuPtr<IDispatch> third = Item(coll.Get(), LcAuVariant::I4(m_before + 3));
    // Another collection over the same node, filled before the removal.
    LcAuPtr<IDispatch> other = Attributes(node, Locks().GetWritable());
    LcAuPtr<IDispatch> otherSecond = Item(other.Get(), LcAuVariant::I4(m_before + 2));

    ASSERT_EQ(InvokeName(coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(m_before + 2)}).hr, S_OK);
    EXPECT_EQ(node->GetNumAttributes(), m_before + 2);
    EXPECT_EQ(InvokeName(coll.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, m_before + 2);
    // The removed attribute's wrappers answer 513, whichever collection made
    // them; the others still show their own attribute.
    EXPECT_EQ(InvokeName(second.Get(), "UserName", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(otherSecond.Get(), "UserName", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(NameOf(first.Get()), "first");
    EXPECT_EQ(NameOf(third.Get()), "third");
    EXPECT_EQ(NameOf(Item(coll.Get(), LcAuVariant::I4(m_before + 2)).Get()), "third");
    EXPECT_EQ(InvokeName(coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(m_before + 3)}).code, 507);

    ASSERT_EQ(InvokeName(coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(node->GetNumAttributes(), 0);
    EXPECT_EQ(InvokeName(coll.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
    for (IDispatch *old : {first.Get(), third.Get()})
        EXPECT_EQ(InvokeName(old, "ClassName", DISPATCH_PROPERTYGET).code, 513);
    // New attributes in the old places are not reached through old wrappers.
    LcOaNameAttribute *fresh = new LcOaNameAttribute;
    fresh->SetUserNameEx(W(u"fresh"));
    node->AddAttribute(fresh);
    EXPECT_EQ(InvokeName(first.Get(), "UserName", DISPATCH_PROPERTYGET).code, 513);
    // Clear on a node without attributes, and Last on the empty collection.
    ASSERT_EQ(InvokeName(coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    ASSERT_EQ(InvokeName(coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(coll.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
    EXPECT_EQ(InvokeName(coll.Get(), "Last", DISPATCH_METHOD).code, 507);
    // Through the read-only lock nothing changes.
    LcOaNode *next = Root()->GetChild(Root()->GetNumChildren() - 1);
    const int count = next->GetNumAttributes();
    LcAuPtr<IDispatch> ro = Attributes(next, Locks().GetReadOnly());
    EXPECT_EQ(InvokeName(ro.Get(), "Clear", DISPATCH_METHOD).code, 503);
    EXPECT_EQ(InvokeName(ro.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 503);
    EXPECT_EQ(next->GetNumAttributes(), count);
    EXPECT_EQ(InvokeName(ro.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(ro.Get())}).code,
              503);
}

TEST_F(AttributeTest, AddTakesOverStandaloneAttributesOnly)
{
    LoadPlant();
    LcOaNode *node = Tagged();
    LcAuPtr<IDispatch> coll = Attributes(node, Locks().GetWritable());
    auto add = [&](IDispatch *object) {
        LcAuVariant v;
        v.vt = VT_UNKNOWN;
        v.punkVal = object;
        object->AddRef();
        return InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {v}).code;
    };
    // A wrapper of another node's attribute: not new.
    auto *bound = new LcOcomAttributeRef(node, m_before, LcOaAttribute::GetClassType(), true);
    tkOaAttribute *w = nullptr;
    ASSERT_EQ(tkOaAttribute::CreateInstance(&w), S_OK);
    w->Attach(bound, Locks().GetWritable(), true);
    LcAuPtr<IDispatch> boundW = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaAttribute *>(w));
    EXPECT_EQ(add(boundW.Get()), 510);
    // A name attribute the collection listed belongs to its node already.
    LcAuPtr<IDispatch> listed = Item(coll.Get(), LcAuVariant::I4(m_before + 1));
    EXPECT_EQ(add(listed.Get()), 510);
    // The plain kind is never added; nor is anything that is no attribute.
    auto *plainRef = new LcOcomAttributeRef(node, m_before + 1, LcOaAttribute::GetClassType(), false);
    w = nullptr;
    ASSERT_EQ(tkOaAttribute::CreateInstance(&w), S_OK);
    w->Attach(plainRef, Locks().GetWritable(), true);
    LcAuPtr<IDispatch> plain = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaAttribute *>(w));
    EXPECT_EQ(add(plain.Get()), 505);
    EXPECT_EQ(add(Partition().Get()), 505);
    EXPECT_EQ(node->GetNumAttributes(), m_before + 3);

    // A standalone attribute of a kind that may be added: the node takes it,
    // and the wrapper now names the node's new last attribute under the
    // collection's lock.
    LcOaNameAttribute *loose = new LcOaNameAttribute;
    loose->SetUserNameEx(W(u"loose"));
    auto *standalone = new LcOcomAttributeRef(loose, LcOaAttribute::GetClassType(), true);
    w = nullptr;
    ASSERT_EQ(tkOaAttribute::CreateInstance(&w), S_OK);
    w->Attach(standalone, Locks().GetPermanent(), true);
    LcAuPtr<IDispatch> looseW = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaAttribute *>(w));
    EXPECT_EQ(add(looseW.Get()), 0);
    EXPECT_EQ(node->GetNumAttributes(), m_before + 4);
    EXPECT_EQ(node->GetAttribute(m_before + 3), loose);
    EXPECT_FALSE(standalone->IsStandalone());
    EXPECT_EQ(standalone->GetIndex(), m_before + 3);
    EXPECT_EQ(NameOf(looseW.Get()), "loose");
    EXPECT_EQ(InvokeName(coll.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, m_before + 4);
    EXPECT_EQ(InvokeName(looseW.Get(), "tkLock", DISPATCH_PROPERTYGET).value.lVal != 0, true);
    // Added again: it is no longer new.
    EXPECT_EQ(add(looseW.Get()), 510);
    // A new document invalidates it with the collection.
    LoadPlant(2000);
    EXPECT_EQ(InvokeName(looseW.Get(), "UserName", DISPATCH_PROPERTYGET).code, 513);
}

TEST_F(AttributeTest, SceneWrappersNeverMoveUnderThePermanentLock)
{
    LoadPlant();
    LcOaNode *node = Tagged();
    LcAuPtr<IDispatch> standalone = ValueState().Own<tkLPos3f>(LcLPos3f());
    // A wrapper under this kernel's permanent lock hands out its key.
    LcAuPtr<IDispatch> permanent;
    {
        tkLPos3f *p = nullptr;
        ASSERT_EQ(tkLPos3f::CreateInstance(&p), S_OK);
        p->Attach(new LcLPos3f, Locks().GetPermanent(), true);
        permanent = LcAuPtr<IDispatch>::Adopt(static_cast<ItkLPos3f *>(p));
    }
    const std::int32_t key = InvokeName(permanent.Get(), "tkLock", DISPATCH_PROPERTYGET).value.lVal;
    LcAuPtr<IDispatch> nodeW = Wrap(node, &Locks().GetWritable());
    LcAuPtr<IDispatch> attr = Item(Attributes(node, Locks().GetWritable()).Get(), LcAuVariant::Str("TestA"));
    // Claiming ownership does not make a node the script's own.
    ASSERT_EQ(InvokeName(nodeW.Get(), "tkOwn", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr, S_OK);
    for (IDispatch *w : {nodeW.Get(), attr.Get()}) {
        EXPECT_EQ(InvokeName(w, "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(key)}).code, 508);
        EXPECT_EQ(InvokeName(w, "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    }
    // So a new document still invalidates them before their node goes.
    LoadPlant(2000);
    EXPECT_EQ(InvokeName(nodeW.Get(), "UserName", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(attr.Get(), "UserName", DISPATCH_PROPERTYGET).code, 513);
    // Nor does tkInit bind a node wrapper by a node's key.
    LcAuPtr<IDispatch> fresh = Wrap(Root());
    const std::int32_t nodeKey = InvokeName(fresh.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal;
    ItkOaPartition3 *p = nullptr;
    ASSERT_EQ(fresh->QueryInterface(IID_ItkOaPartition3, reinterpret_cast<void **>(&p)), S_OK);
    EXPECT_EQ(p->tkInit(nodeKey, 0), E_FAIL);
    p->Release();
}
