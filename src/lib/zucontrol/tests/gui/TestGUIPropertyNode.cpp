// The property display's view of one plant item as scripts get it from the
// state object: the reviewer's tabs added, replaced and removed by index
// (read back through the review's own property overrides and through the
// node's attribute list), names and property vectors refused exactly,
// copies that stay apart from the script's vector, and 513 once another
// document replaced the item.
#include <string>
#include <vector>

#include "../state/StateTestKit.h"
#include "attribute/tkOaProperty.h"
#include "gui/tkGUIPropertyNode.h"
#include "name/LcOaName.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "path/LcOaBasePath.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOpPropertyPlugin.h"
#include "scene/tkOaPath.h"
#include "wrapper/tkCreateObject.h"

namespace
{

using namespace statetest;

// The tests call these ids straight through InvokeId, so a member whose name still resolves but
// whose id has moved makes them fail. The first id belongs to the state object, the next three to
// the node it hands out.
constexpr DISPID kGetGUIPropertyNode = 1610940433;
constexpr DISPID kGUIAttributes = 0x60030000, kRemoveUserDefined = 0x60030001, kSetUserDefined = 0x60030002;

// The string is copied into a BSTR that the variant holds, so the argument may be a literal or a
// temporary's buffer.
LcAuVariant Text(const char16_t *s)
{
    LcAuVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR *>(s));
    return v;
}

LcAuVariant Object(IDispatch *d)
{
    LcAuVariant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    // The variant gets a reference of its own and the caller keeps the one it had. A null pointer
    // still goes out as VT_DISPATCH, which is how the refusal of a missing property vector is
    // provoked.
    if (d)
        d->AddRef();
    return v;
}

// Keeps the low byte of each UTF-16 unit, which is enough for the ASCII names used here but would
// garble others. A null pointer gives an empty string.
std::string Narrow(const unsigned short *s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(static_cast<char>(*s));
    return out;
}

// Every test starts with a property node over one plant item that has no reviewer's tabs yet. The
// tests change the tabs through m_gui and compare with Stored(), which reads the review itself.
class GUIPropertyNodeTest : public StateFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the walk below needs its kernel and the calls after
        // it need its state object.
        StateFixture::SetUp();
        // The property plug-in that shows a reviewer's tabs among the
        // item's attributes, as the control's start loads it.
        LcOpPropertyPlugin::LoadBuiltinPlugins();
        // The first leaf of the plant that has an instance.
        std::vector<LcOaNode *> work{m_kernel->EditRootPartition()};
        while (!work.empty() && !m_leaf) {
            LcOaNode *n = work.back();
            work.pop_back();
            if (n->IsGroup()) {
                auto *g = static_cast<LcOaGroup *>(n);
                // Children go on the stack last to first, so the first child is popped next and
                // the walk runs depth first in document order. A leaf without an instance is
                // passed over, since the path below is that of an instance.
                for (int i = g->GetNumChildren() - 1; i >= 0; --i)
                    work.push_back(g->GetChild(i));
            } else if (n->GetFirstInstance()) {
                m_leaf = n;
            }
        }
        ASSERT_NE(m_leaf, nullptr);
        IDispatch *node = nullptr;
        ASSERT_EQ(CreateNodeObject(m_leaf, &node, false, LcOcomLockSet::Of(m_kernel.get())->GetReadOnly()),
                  S_OK);
        m_node = LcAuPtr<IDispatch>::Adopt(node);
        m_path = AsDispatch(
            InvokeName(State(), "GetFirstInstanceOfNode", DISPATCH_METHOD, {Object(m_node.Get())}).value);
        ASSERT_TRUE(m_path);
        // The review files its overrides under this link, so Stored() needs it. It is a bare
        // pointer into the scene, not a reference.
        m_link = tkOaPath::Unwrap(m_path.Get(), true)->FindLink();
        ASSERT_NE(m_link, nullptr);
        // The call goes by id here and by name in the script test, so both ways in are covered.
        // With the same false, the script test finds tkReadOnly false on the node, as the tests
        // that change tabs need.
        CallResult made = InvokeId(State(), kGetGUIPropertyNode, DISPATCH_METHOD,
                                   {Object(m_path.Get()), LcAuVariant::Bool(false)});
        ASSERT_EQ(made.hr, S_OK);
        m_gui = AsDispatch(made.value);
        ASSERT_TRUE(m_gui);
    }
    void TearDown() override
    {
        // The wrappers are let go before the base fixture is torn down, so that none held here
        // outlives it. The plug-ins loaded in SetUp are released last, after the objects that may
        // still use them.
        m_gui = {};
        m_path = {};
        m_node = {};
        StateFixture::TearDown();
        LcOpDB::ReleasePlugins();
    }

    // A standalone property vector with properties named `names`, each
    // holding its own name as its value.
    LcAuPtr<IDispatch> Vector(const std::vector<std::u16string> &names)
    {
        // Kind 39 of the factory gives the property vector and kind 20 a single property.
        LcAuPtr<IDispatch> vector =
            AsDispatch(InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(39)}).value);
        // This collection is a view of the vector: what is added to it below ends up in the
        // vector, which is why the vector is returned although only the collection was filled.
        LcAuPtr<IDispatch> properties =
            AsDispatch(InvokeName(vector.Get(), "Properties", DISPATCH_METHOD).value);
        for (const std::u16string &name : names) {
            LcAuPtr<IDispatch> p = AsDispatch(
                InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(20)}).value);
            // EXPECT and not ASSERT, because an ASSERT returns without a value and so cannot stand
            // in a function that returns one.
            EXPECT_EQ(InvokeName(p.Get(), "name", DISPATCH_PROPERTYPUT, {Text(name.c_str())}).hr, S_OK);
            EXPECT_EQ(InvokeName(p.Get(), "value", DISPATCH_PROPERTYPUT, {Text(name.c_str())}).hr, S_OK);
            EXPECT_EQ(InvokeName(properties.Get(), "Add", DISPATCH_METHOD, {Object(p.Get())}).hr, S_OK);
        }
        return vector;
    }

    // The reviewer's tabs as the review keeps them: user name and the
    // names of the properties of each.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> out;
        // Goes to the kernel and not through m_gui, so a node that merely remembered its own tabs
        // would be caught. A null vector, the case of an item without overrides, gives an empty
        // list.
        const LcOaPropOverrideCatVec *tabs =
            LcOpPropertyOverrideElement::GetCategories(m_kernel.get(), m_link);
        for (int i = 0; tabs && i < tabs->Size(); ++i) {
            const LcOaPropOverrideCategory *c = tabs->Get(i);
            // A tab "Review" with properties a and b becomes "Review: a b", and one without
            // properties would be "Review:". The internal name is left out, so these lines say
            // nothing about it.
            std::string line = Narrow(c->GetName()->GetUserNameA()) + ":";
            for (int k = 0; k < c->GetProperties().Size(); ++k)
                line += " " + Narrow(c->GetProperties()[k]->GetUserNameNotNull());
            out.push_back(line);
        }
        return out;
    }

    LcOaNode *m_leaf = nullptr;
    LcAuPtr<IDispatch> m_node, m_path, m_gui;
    // Valid as long as the document loaded in SetUp stays open. A test that opens another one must
    // not call Stored() afterwards.
    const LcOaPathLink *m_link = nullptr;
};

TEST_F(GUIPropertyNodeTest, ReviewerTabsAreAddedReplacedAndRemovedByIndex)
{
    // The steps below hold bare pointers to these two vectors, so the locals must live until the
    // loops end.
    LcAuPtr<IDispatch> ab = Vector({u"a", u"b"}), c = Vector({u"c"});
    struct Step
    {
        const char *what;
        bool set; // SetUserDefined, else RemoveUserDefined
        // Positions count from 1. Zero is special: it appends for SetUserDefined and removes the
        // whole set for RemoveUserDefined.
        std::int32_t ndx;
        const char16_t *user;
        IDispatch *props;
        int code; // 0: success
        std::vector<std::string> stored;
    };
    // The rows build on each other, so their order matters. Replacing position 1 turns "Review: a
    // b" into "First: c" and leaves "Second: c" behind it; removing position 1 then moves "Second:
    // c" to the front, and the next append lands after it. A refused row repeats the list of the
    // row before.
    const std::vector<Step> steps = {
        {"remove all of none", false, 0, nullptr, nullptr, 0, {}},
        {"remove the first of none", false, 1, nullptr, nullptr, 507, {}},
        {"replace the second of none", true, 2, u"X", ab.Get(), 507, {}},
        {"append the first", true, 0, u"Review", ab.Get(), 0, {"Review: a b"}},
        {"replace the second of one", true, 2, u"X", ab.Get(), 507, {"Review: a b"}},
        {"append the second", true, 0, u"Second", c.Get(), 0, {"Review: a b", "Second: c"}},
        {"replace below one", true, -1, u"X", c.Get(), 507, {"Review: a b", "Second: c"}},
        {"replace past the end", true, 3, u"X", c.Get(), 507, {"Review: a b", "Second: c"}},
        {"replace the first", true, 1, u"First", c.Get(), 0, {"First: c", "Second: c"}},
        {"remove past the end", false, 3, nullptr, nullptr, 507, {"First: c", "Second: c"}},
        {"remove below zero", false, -1, nullptr, nullptr, 507, {"First: c", "Second: c"}},
        {"remove the first", false, 1, nullptr, nullptr, 0, {"Second: c"}},
        {"append again", true, 0, u"Third", ab.Get(), 0, {"Second: c", "Third: a b"}},
        {"remove all", false, 0, nullptr, nullptr, 0, {}},
    };
    // The last row empties the list, so the second pass, by name, starts from the same state as
    // the first.
    for (bool byId : {true, false}) {
        for (const Step &s : steps) {
            CallResult r;
            if (s.set) {
                std::vector<LcAuVariant> args = {LcAuVariant::I4(s.ndx), Text(s.user), Text(u"LcTabInternal"),
                                                 Object(s.props)};
                r = byId ? InvokeId(m_gui.Get(), kSetUserDefined, DISPATCH_METHOD, args)
                         : InvokeName(m_gui.Get(), "SetUserDefined", DISPATCH_METHOD, args);
            } else {
                r = byId
                        ? InvokeId(m_gui.Get(), kRemoveUserDefined, DISPATCH_METHOD, {LcAuVariant::I4(s.ndx)})
                        : InvokeName(m_gui.Get(), "RemoveUserDefined", DISPATCH_METHOD,
                                     {LcAuVariant::I4(s.ndx)});
            }
            if (s.code == 0) {
                EXPECT_EQ(r.hr, S_OK) << s.what;
            } else {
                EXPECT_EQ(r.code, s.code) << s.what;
            }
            // Compared after refused calls too: an error must leave the stored tabs as they were.
            EXPECT_EQ(Stored(), s.stored) << s.what << (byId ? " by id" : " by name");
        }
    }
}

TEST_F(GUIPropertyNodeTest, BadNamesAndVectorsAreRefusedAndChangeNothing)
{
    LcAuPtr<IDispatch> ab = Vector({u"a", u"b"});
    // A live object of another kind, held here because the table keeps a bare pointer to it. It is
    // answered with 505, while a null pointer gives 500.
    LcAuPtr<IDispatch> selection =
        AsDispatch(InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(18)}).value);
    struct Case
    {
        const char *what;
        const char16_t *user, *internal;
        IDispatch *props;
        int code;
    };
    const Case cases[] = {
        {"empty user name", u"", u"LcTab", ab.Get(), 505},
        {"empty internal name", u"Tab", u"", ab.Get(), 505},
        {"no property vector", u"Tab", u"LcTab", nullptr, 500},
        {"another kind of object", u"Tab", u"LcTab", selection.Get(), 505},
    };
    for (const Case &c : cases) {
        // Runs each case as an append and as a replacement. No tab exists, so position 1 is out of
        // range as well; getting the argument's code and not 507 shows that the arguments are
        // checked before the index.
        for (std::int32_t ndx : {0, 1}) {
            CallResult r =
                InvokeName(m_gui.Get(), "SetUserDefined", DISPATCH_METHOD,
                           {LcAuVariant::I4(ndx), Text(c.user), Text(c.internal), Object(c.props)});
            EXPECT_EQ(r.code, c.code) << c.what << " at " << ndx;
            EXPECT_TRUE(Stored().empty()) << c.what;
        }
    }
    // A null BSTR counts as empty.
    LcAuVariant none;
    // Built by hand so that the pointer is null, unlike the table's u"" cases, which pass an
    // allocated string of length zero.
    none.vt = VT_BSTR;
    none.bstrVal = nullptr;
    EXPECT_EQ(InvokeName(m_gui.Get(), "SetUserDefined", DISPATCH_METHOD,
                         {LcAuVariant::I4(0), none, Text(u"LcTab"), Object(ab.Get())})
                  .code,
              505);
    EXPECT_EQ(InvokeName(m_gui.Get(), "Copy", DISPATCH_METHOD).code, 506);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(m_gui.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkGUIPropertyNode");
}

TEST_F(GUIPropertyNodeTest, TheTabKeepsACopyOfTheScriptsVector)
{
    LcAuPtr<IDispatch> ab = Vector({u"a", u"b"});
    ASSERT_EQ(InvokeName(m_gui.Get(), "SetUserDefined", DISPATCH_METHOD,
                         {LcAuVariant::I4(0), Text(u"Review"), Text(u"LcTab"), Object(ab.Get())})
                  .hr,
              S_OK);
    // The script changes and empties its vector afterwards.
    LcAuPtr<IDispatch> properties = AsDispatch(InvokeName(ab.Get(), "Properties", DISPATCH_METHOD).value);
    LcAuPtr<IDispatch> first =
        AsDispatch(InvokeName(properties.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    // Changes the property object itself. Had the tab copied the vector but shared its properties,
    // the stored line would now read "Review: renamed b".
    ASSERT_EQ(InvokeName(first.Get(), "name", DISPATCH_PROPERTYPUT, {Text(u"renamed")}).hr, S_OK);
    // Emptying the vector covers the other half: a tab that shared the whole vector would be left
    // as "Review:".
    ASSERT_EQ(InvokeName(properties.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Stored(), std::vector<std::string>{"Review: a b"});
}

TEST_F(GUIPropertyNodeTest, TheNewTabIsListedAmongTheItemsAttributes)
{
    // Asks the node for a new list each time, so the number reflects the tabs at that moment.
    // Without a list it yields -1, which the check for at least one attribute rejects.
    auto count = [&] {
        LcAuPtr<IDispatch> tabs = AsDispatch(InvokeId(m_gui.Get(), kGUIAttributes, DISPATCH_METHOD).value);
        EXPECT_TRUE(tabs);
        return tabs ? InvokeName(tabs.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal : -1;
    };
    const int before = count();
    // The script below expects the first entry not to be a reviewer's tab, so the item must bring
    // at least one attribute of its own.
    ASSERT_GE(before, 1);
    LcAuPtr<IDispatch> ab = Vector({u"a", u"b"});
    ASSERT_EQ(InvokeName(m_gui.Get(), "SetUserDefined", DISPATCH_METHOD,
                         {LcAuVariant::I4(0), Text(u"Review"), Text(u"LcTab"), Object(ab.Get())})
                  .hr,
              S_OK);
    EXPECT_EQ(count(), before + 1);
    // The tab is searched for by name, not taken from a fixed position, so the test does not
    // depend on where it is listed. Its two properties must come back in the order they were
    // added, each with its name as its value.
    RunLua({{"gui", m_gui.Get()}}, R"(
        local tabs = gui:GUIAttributes()
        assert(tabs(1).UserDefined == false)
        local mine = nil
        for i = 1, tabs.Count do
            -- A reviewer's tab shows its name as its class's.
            if tabs(i).ClassUserName == "Review" then mine = tabs(i) end
        end
        assert(mine ~= nil, "the reviewer's tab is listed")
        assert(mine.UserDefined == true)
        local props = mine:Properties()
        assert(props.Count == 2, props.Count)
        assert(props(1).name == "a" and props(1).value == "a")
        assert(props(2).name == "b" and props(2).value == "b")
    )");
    // Zero removes the reviewer's tabs and leaves the item's own attributes, so the count returns
    // to where it began.
    ASSERT_EQ(InvokeName(m_gui.Get(), "RemoveUserDefined", DISPATCH_METHOD, {LcAuVariant::I4(0)}).hr, S_OK);
    EXPECT_EQ(count(), before);
}

TEST_F(GUIPropertyNodeTest, ScriptsReachTheItemsTabsFromTheStateObject)
{
    // Walks the whole route in Lua, from the plant item to its first instance to the node, without
    // the wrappers made in SetUp except the item itself. The refusals match the numeric codes of
    // the other tests: the text for an invalid index stands where they see 507, the one for an
    // invalid object where they see 505.
    RunLua({{"state", State()}, {"node", m_node.Get()}}, R"(
        local path = state:GetFirstInstanceOfNode(node)
        local gui = state:GetGUIPropertyNode(path, false)
        assert(gui.ObjectName == "tkGUIPropertyNode")
        assert(gui.tkOwn == true and gui.tkReadOnly == false)
        local v = state:ObjectFactory(39)
        local p = state:ObjectFactory(20)
        p.name = "Reviewed"
        p.value = 3
        v:Properties():Add(p)
        assert(code_of(function() gui:RemoveUserDefined(1) end) == "<<Tarnwick Error - Invalid index>>")
        gui:SetUserDefined(0, "Checks", "LcChecks", v)
        assert(code_of(function() gui:SetUserDefined(2, "Checks", "LcChecks", v) end) ==
               "<<Tarnwick Error - Invalid index>>")
        assert(code_of(function() gui:SetUserDefined(0, "Checks", "", v) end) ==
               "<<Tarnwick Error - Invalid object>>")
        local found = false
        local tabs = gui:GUIAttributes()
        for i = 1, tabs.Count do
            local t = tabs(i)
            if t.ClassUserName == "Checks" then
                found = true
                assert(t:Properties()(1).value == 3)
            end
        end
        assert(found)
        -- A path without an item has no tabs.
        assert(code_of(function() state:GetGUIPropertyNode(state:ObjectFactory(17), true) end) ==
               "<<Tarnwick Error - Invalid argument>>")
        assert(code_of(function() state:GetGUIPropertyNode(v, true) end) == "<<Tarnwick Error - Invalid object>>")
        gui:RemoveUserDefined(0)
    )");
    // The script's last call removed its tab, and this confirms it in the review itself.
    EXPECT_TRUE(Stored().empty());
}

TEST_F(GUIPropertyNodeTest, ANewDocumentLeavesTheNodeAnswering513)
{
    LcAuPtr<IDispatch> tabs = AsDispatch(InvokeName(m_gui.Get(), "GUIAttributes", DISPATCH_METHOD).value);
    ASSERT_TRUE(tabs);
    // Fetched before the document changes, since the node will not hand out its attributes
    // afterwards.
    LcAuPtr<IDispatch> first =
        AsDispatch(InvokeName(tabs.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    ASSERT_TRUE(first);
    LcAuPtr<IDispatch> ab = Vector({u"a"});
    ASSERT_EQ(Open(), 0);
    // The node stays (it is held under the permanent lock), but the item's
    // link went with the old scene.
    EXPECT_EQ(InvokeName(m_gui.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(InvokeName(m_gui.Get(), "GUIAttributes", DISPATCH_METHOD).code, 513);
    // On a live item without tabs this call succeeds, as the first row of the step table shows.
    // The 513 therefore comes from the lost item and not from an empty list.
    EXPECT_EQ(InvokeName(m_gui.Get(), "RemoveUserDefined", DISPATCH_METHOD, {LcAuVariant::I4(0)}).code, 513);
    EXPECT_EQ(InvokeName(m_gui.Get(), "SetUserDefined", DISPATCH_METHOD,
                         {LcAuVariant::I4(0), Text(u"Review"), Text(u"LcTab"), Object(ab.Get())})
                  .code,
              513);
    // The attribute it handed out keeps the node alive after the wrapper went.
    m_gui = {};
    tabs = {};
    EXPECT_EQ(InvokeName(first.Get(), "name", DISPATCH_PROPERTYGET).code, 513);
}

} // namespace
