// The attributes the property display shows for the published box, as
// scripts get them: names and class names as the property node answers
// them, the item's own attribute not user-defined, properties refilled by
// every call without leaving earlier collections on freed properties, and
// 513 once another document replaced the scene the node reads.
#include <memory>

#include "FragmentTestKit.h"
#include "fragment/tkGUIAttribute.h"
#include "property/LcOpPropertyNode.h"
#include "string/LcUWideStringBuffer.h"

using namespace fragtest;

namespace
{
constexpr DISPID kProperties = 0x60030000, kName = 0x60030001, kClassName = 0x60030002,
                 kClassUserName = 0x60030003, kUserDefined = 0x60040000;

std::string Text(const LcUWideStringBuffer &b)
{
    return scenetest::Narrow(b.GetString());
}

class GUIAttributeTest : public FragmentTest
{
protected:
    void SetUp() override
    {
        FragmentTest::SetUp();
        m_material = true;
        LoadBox();
        ASSERT_NE(BoxNode(), nullptr);
        m_node = std::make_shared<LcOpPropertyNode>(m_kernel, BoxNode()->GetFirstInstance(), 0);
        IDispatch *coll = nullptr;
        ASSERT_EQ(tkGUIAttributesColl::Make(m_node, Locks().GetReadOnly(), &coll), S_OK);
        m_coll = LcAuPtr<IDispatch>::Adopt(coll);
    }
    LcAuPtr<IDispatch> Attribute(int oneBased)
    {
        return scenetest::ObjectOf(
            InvokeName(m_coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(oneBased)}));
    }

    std::shared_ptr<LcOpPropertyNode> m_node;
    LcAuPtr<IDispatch> m_coll;
};
} // namespace

TEST_F(GUIAttributeTest, AttributesAnswerWhatThePropertyNodeSays)
{
    const int count = m_node->GetNumAttribs();
    ASSERT_GE(count, 2);
    EXPECT_EQ(InvokeName(m_coll.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, count);
    for (int i = 0; i < count; ++i) {
        LcAuPtr<IDispatch> a = Attribute(i + 1);
        ASSERT_TRUE(a) << i;
        EXPECT_EQ(scenetest::Str(InvokeName(a.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkGUIAttribute");
        // Permanent: the attributes do not follow the collection's lock.
        EXPECT_EQ(InvokeName(a.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
        LcUWideStringBuffer name, classUser;
        m_node->GetAttribName(i, &name);
        m_node->GetAttribClassUserName(i, &classUser);
        const char *className = m_node->GetAttribClassName(i);
        for (bool byId : {true, false}) {
            auto get = [&](DISPID id, const char *member) {
                return byId ? InvokeId(a.Get(), id, DISPATCH_PROPERTYGET)
                            : InvokeName(a.Get(), member, DISPATCH_PROPERTYGET);
            };
            CallResult n = get(kName, "name");
            ASSERT_EQ(n.value.vt, VT_BSTR) << i;
            EXPECT_NE(n.value.bstrVal, nullptr) << i;
            EXPECT_EQ(scenetest::Str(n), Text(name)) << i;
            EXPECT_EQ(scenetest::Str(get(kClassName, "ClassName")), className ? className : "") << i;
            EXPECT_EQ(scenetest::Str(get(kClassUserName, "ClassUserName")), Text(classUser)) << i;
            EXPECT_EQ(get(kUserDefined, "UserDefined").value.boolVal,
                      m_node->CanEdit(i) ? VARIANT_TRUE : VARIANT_FALSE)
                << i;
        }
    }
    // The item's own properties are never user-defined.
    EXPECT_EQ(InvokeId(Attribute(1).Get(), kUserDefined, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    CallResult copy = InvokeName(Attribute(1).Get(), "Copy", DISPATCH_METHOD);
    EXPECT_EQ(copy.code, 506);
}

TEST_F(GUIAttributeTest, EveryPropertiesCallRefillsAndEmptiesEarlierCollections)
{
    for (int i = 1; i <= 2; ++i) {
        LcAuPtr<IDispatch> a = Attribute(i);
        LcOaPropertyVector expected;
        m_node->GetAttribProps(i - 1, &expected, 0);
        LcAuPtr<IDispatch> first = scenetest::ObjectOf(InvokeId(a.Get(), kProperties, DISPATCH_METHOD));
        ASSERT_TRUE(first);
        EXPECT_EQ(InvokeName(first.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, expected.Size()) << i;
        if (expected.Size() == 0)
            continue;
        LcAuPtr<IDispatch> property =
            scenetest::ObjectOf(InvokeName(first.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
        ASSERT_TRUE(property);
        EXPECT_EQ(InvokeName(property.Get(), "ObjectName", DISPATCH_PROPERTYGET).hr, S_OK);
        // A second call refills the vector: the first collection is empty
        // and its property answers 513 rather than a freed property.
        LcAuPtr<IDispatch> second = scenetest::ObjectOf(InvokeName(a.Get(), "Properties", DISPATCH_METHOD));
        ASSERT_TRUE(second);
        EXPECT_EQ(InvokeName(second.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, expected.Size());
        EXPECT_EQ(InvokeName(first.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
        EXPECT_EQ(InvokeName(property.Get(), "Name", DISPATCH_PROPERTYGET).code, 513);
        if (i == 2) {
            // Once the attribute goes (the collection that listed it too),
            // the collection it handed out is emptied.
            a = {};
            m_coll = {};
            EXPECT_EQ(InvokeName(second.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
        }
    }
}

TEST_F(GUIAttributeTest, ANewDocumentLeavesAttributesAnswering513)
{
    LcAuPtr<IDispatch> a = Attribute(1);
    RunLua({{"coll", m_coll.Get()}}, R"(
        local a = coll(1)
        assert(a.UserDefined == false)
        assert(type(a.name) == "string" and type(a.ClassName) == "string" and type(a.ClassUserName) == "string")
        assert(a:Properties().Count >= 0)
        assert(code_of(function() return a:Copy() end) == "<<Tarnwick Error - Not implemented>>")
    )");
    LoadBox();
    // The collection and the node are released first: the attribute keeps
    // the node it reads alive, and still refuses to read the freed scene.
    m_coll = {};
    m_node.reset();
    for (const char *member : {"name", "ClassName", "ClassUserName", "UserDefined"})
        EXPECT_EQ(InvokeName(a.Get(), member, DISPATCH_PROPERTYGET).code, 513) << member;
    EXPECT_EQ(InvokeName(a.Get(), "Properties", DISPATCH_METHOD).code, 513);
}
