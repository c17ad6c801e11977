// The state object's list of the system's plug-ins: one item per plug-in of
// the kernel's database in its order, each of the class its kind calls for
// (an automation plug-in as its own object, a user selection-tree plug-in
// as its tree wrapper, the others as internal plug-in wrappers), a list
// that cannot be edited, and items that end with the scene they were
// listed under.
#include <string>

#include "../adaptor/AdaptorKernelFixture.h"
#include "../interference/InterferenceTestKit.h"
#include "TkTestChildProcess.h"
#include "ItkExportPlugin.h"
#include "ItkPlugin.h"
#include "property/LcOpPropertyPlugin.h"
#include "tree/LcOpUserSelectionTreePlugin.h"

namespace
{

using namespace adaptortest;
using namespace statetest;

// Id of the state object's method returning the list; the tests also reach it by the name
// "Plugins".
constexpr DISPID kPlugins = 1610809350;

class PluginsList : public AdaptorKernelFixture
{
protected:
    // The plug-in database is reached through static calls and outlives a single fixture, so it is
    // emptied here or the next test would find these plug-ins. The base is torn down first, while
    // the plug-ins still exist.
    void TearDown() override
    {
        AdaptorKernelFixture::TearDown();
        LcOpDB::ReleasePlugins();
    }
};

TEST_F(PluginsList, EveryPluginOfTheDatabaseIsListedByItsKind)
{
    // Fills the database with the three kinds the list tells apart: built-in property plug-ins,
    // one selection-tree plug-in and one automation plug-in.
    LcOpPropertyPlugin::LoadBuiltinPlugins();
    LcOpDB::LoadPlugin(new LcOpUserSelectionTreePlugin("listed-tree"), LcOpDB::eLOAD_DEFAULT);
    auto *exporter = new FakePlugin({&kItkPluginTable, &kItkExportPluginTable});
    exporter->m_name = u"Exporter";
    ASSERT_NE(Register(exporter), nullptr);
    // The adaptor holds the plug-in from here on.
    exporter->Release();
    // With one tree and one automation plug-in among them, this leaves at least three of the
    // internal kind, so no branch of the loop below goes unused.
    ASSERT_GE(LcOpDB::GetNumPlugins(), 5);

    for (bool byId : {true, false}) {
        CallResult r = byId ? InvokeId(State(), kPlugins, DISPATCH_METHOD)
                            : InvokeName(State(), "Plugins", DISPATCH_METHOD);
        ASSERT_EQ(r.hr, S_OK);
        LcAuPtr<IDispatch> list = AsDispatch(r.value);
        ASSERT_TRUE(list);
        // Listing the interference element outside the control opens its
        // modules, whose plug-ins join the database first.
        const int count = LcOpDB::GetNumPlugins();
        // Both counts are read after the list was made, because making it can add plug-ins to the
        // database.
        const int listed = InvokeName(list.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal;
        // The number of items standing before the database's own: 1 when the interference element
        // leads the list, otherwise 0.
        const int first = listed - count;
        ASSERT_TRUE(first == 0 || (first == 1 && !LcOpDB::GetActiveXMode())) << listed;
        if (first == 1) {
            LcAuPtr<IDispatch> element =
                AsDispatch(InvokeName(list.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
            EXPECT_EQ(
                LcAuNarrowBstr(InvokeName(element.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                "tkOpCollidorElement");
        }
        // The list does not report itself as read-only, even though the other test shows its edits
        // being refused.
        EXPECT_EQ(InvokeName(list.Get(), "ReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
        int internal = 0, trees = 0, automation = 0;
        // Database positions start at 0 and items at 1, with the leading element in between: when
        // first is 1, plug-in 0 is Item(2).
        for (int i = 0; i < count; ++i) {
            LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
            LcAuPtr<IDispatch> item = AsDispatch(
                InvokeName(list.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(first + i + 1)}).value);
            ASSERT_TRUE(item) << i;
            // Tested before the wrapper kinds, since this item is the plug-in's own automation
            // object and is recognised by identity, not by ObjectName.
            if (LcOieAdaptor::Of(plugin)) {
                // The automation object itself.
                LcAuPtr<IUnknown> a, b;
                // Interface pointers to one COM object may differ, but asking for IUnknown must
                // give the same pointer each time. Comparing those two proves that the list
                // returns the exporter itself and not a wrapper.
                ASSERT_EQ(item->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(a.Out())), S_OK);
                ASSERT_EQ(exporter->Main()->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(b.Out())),
                          S_OK);
                EXPECT_EQ(a.Get(), b.Get()) << i;
                ++automation;
                continue;
            }
            const std::string name =
                LcAuNarrowBstr(InvokeName(item.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal);
            if (LcOpUserSelectionTreePlugin::IsA(plugin)) {
                EXPECT_EQ(name, "tkOpUserSelectionTreePlugin") << i;
                ++trees;
            } else {
                EXPECT_EQ(name, "tkOpInternalPlugin") << i;
                EXPECT_EQ(
                    LcAuNarrowBstr(
                        InvokeName(item.Get(), "InternalObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                    plugin->GetName())
                    << i;
                ++internal;
            }
        }
        EXPECT_EQ(automation, 1);
        EXPECT_EQ(trees, 1);
        // Everything but the one tree and the one automation plug-in must have come as an internal
        // wrapper.
        EXPECT_EQ(internal, count - 2);
    }
}

TEST_F(PluginsList, TheListCannotBeEditedAndEndsWithItsScene)
{
    LcOpPropertyPlugin::LoadBuiltinPlugins();
    LcAuPtr<IDispatch> list = AsDispatch(InvokeName(State(), "Plugins", DISPATCH_METHOD).value);
    ASSERT_TRUE(list);
    const int count = InvokeName(list.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal;
    // Not an equality, because the interference element may add one item that is no plug-in of the
    // database.
    ASSERT_GE(count, LcOpDB::GetNumPlugins());
    ASSERT_GE(count, 1);
    LcAuPtr<IDispatch> first =
        AsDispatch(InvokeName(list.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    LcAuVariant object;
    object.vt = VT_DISPATCH;
    object.pdispVal = first.Get();
    // The variant needs a reference of its own, as first keeps the one it has and is used again
    // below.
    first->AddRef();
    EXPECT_EQ(InvokeName(list.Get(), "Add", DISPATCH_METHOD, {object}).code, 506);
    // An existing index gets 506, an index past the end gets 507: the position is checked before
    // the edit is refused.
    EXPECT_EQ(InvokeName(list.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 506);
    EXPECT_EQ(InvokeName(list.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(count + 1)}).code, 507);
    EXPECT_EQ(InvokeName(list.Get(), "Clear", DISPATCH_METHOD).code, 506);
    // None of the refused calls took anything out of the list.
    EXPECT_EQ(InvokeName(list.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, count);
    RunLua({{"state", State()}}, R"(
        local list = state:Plugins()
        assert(list.Count >= 1)
        local names = {}
        for i = 1, list.Count do names[#names + 1] = list(i).ObjectName end
        assert(#names == list.Count)
        assert(code_of(function() list:RemoveLast() end) == "<<Tarnwick Error - Not implemented>>")
    )");
    // A new document ends the list and its items.
    ASSERT_EQ(Open(), 0);
    // The list taken under the old document answers 513, and so does an item taken from it. A new
    // list has the same count, as the database does not change with the document.
    EXPECT_EQ(InvokeName(list.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(first.Get(), "ObjectName", DISPATCH_PROPERTYGET).code, 513);
    LcAuPtr<IDispatch> again = AsDispatch(InvokeName(State(), "Plugins", DISPATCH_METHOD).value);
    EXPECT_EQ(InvokeName(again.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, count);
}

// The interference element is listed first outside the control, and never
// inside it (the control's mode, switched on in a child process, since the
// switch lasts for the process).
class PluginsListAndInterference : public interferencetest::InterferenceTest
{
protected:
    // The object names of the listed items, comma separated.
    std::string Listed()
    {
        // Every name is followed by a comma, the last one too, so a search for "name," matches a
        // whole entry. A missing item shows as "?" and a missing list as "no list", which keeps
        // both apart from an empty list.
        LcAuPtr<IDispatch> list = scenetest::ObjectOf(InvokeName(State(), "Plugins", DISPATCH_METHOD));
        if (!list)
            return "no list";
        std::string names;
        const int count = InvokeName(list.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal;
        for (int i = 1; i <= count; ++i) {
            LcAuPtr<IDispatch> item = scenetest::ObjectOf(
                InvokeName(list.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}));
            names += (item ? scenetest::Str(InvokeName(item.Get(), "ObjectName", DISPATCH_PROPERTYGET))
                           : std::string("?")) +
                     ",";
        }
        return names;
    }
};

TEST_F(PluginsListAndInterference, TheElementIsListedOutsideTheControlOnly)
{
    int elements = 0;
    const std::string outside = Listed();
    // Counts all occurrences by searching on from one character past the last hit, so an element
    // listed twice is noticed.
    for (size_t at = outside.find("tkOpCollidorElement"); at != std::string::npos;
         at = outside.find("tkOpCollidorElement", at + 1))
        ++elements;
    if (!LcOpDB::GetActiveXMode()) {
        // rfind with start position 0 can match only at the beginning, so this demands that the
        // element is the very first item.
        EXPECT_EQ(outside.rfind("tkOpCollidorElement,", 0), 0u) << outside;
        EXPECT_EQ(elements, 1) << outside;
    } else {
        EXPECT_EQ(elements, 0) << outside;
    }
    std::string reason;
    std::string inside;
    // The first function runs in the child and sends its result through fd; the second runs here
    // and fills inside. The text goes as a 32-bit length followed by that many bytes, and the
    // reader takes them in the same order.
    const int got = TkTestRunInChild(
        [&](int fd) {
            // Must come before the listing, which depends on the mode. Doing it in the child
            // leaves this process in the mode it had.
            LcOpDB::SetActiveXMode();
            const std::string names = Listed();
            const std::uint32_t n = std::uint32_t(names.size());
            TkTestWriteAll(fd, &n, sizeof n);
            TkTestWriteAll(fd, names.data(), n);
        },
        [&](int fd) {
            std::uint32_t n = 0;
            // A failed read or an implausible length ends the exchange before memory is reserved
            // for it.
            if (!TkTestReadAll(fd, &n, sizeof n) || n > 100000)
                return 0;
            inside.resize(n);
            return TkTestReadAll(fd, inside.data(), n);
        },
        &reason);
    ASSERT_EQ(got, 1) << reason;
    EXPECT_EQ(inside.find("tkOpCollidorElement"), std::string::npos) << inside;
    // "no list" does not contain the element's name either, so without this check a failed listing
    // in the child would pass.
    EXPECT_NE(inside, "no list");
}

} // namespace
