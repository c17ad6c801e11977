// Plug-ins written as Lua tables of a running script: the kernel's property
// view shows what a Lua property plug-in adds, the kernel's tree watcher
// shows a Lua selection tree, and Lua errors or values of the wrong type
// reach the kernel as posts and empty answers, never as a crash.
#include <gtest/gtest.h>

#include <cstring>

#include "../script/ScriptTestKit.h"
#include "AdaptorKernelFixture.h"
#include "adaptor/LcOieScriptObject.h"
#include "property/LcOpPropertyNode.h"
#include "tree/LcOpSelectionTreeInterface.h"
#include "tree/LcOpSelectionTreeInterfaceWatcher.h"
#include "tree/LcOpSelectionTreePlugin.h"

using namespace adaptortest;

namespace
{

// Gives each test a running parser with a Lua engine on top of the kernel fixture. The fixture
// holds one reference to the parser until TearDown or DropParser gives it up.
class ScriptPlugins : public AdaptorKernelFixture
{
protected:
    void SetUp() override
    {
        AdaptorKernelFixture::SetUp();
        // The steps depend on each other: the engine needs the parser, and running needs the
        // engine. An ASSERT stops at the first failure, and TearDown copes with a parser that is
        // still null.
        ASSERT_EQ(tkScriptParser::CreateInstance(&m_parser), S_OK);
        ASSERT_EQ(m_parser->CreateEngine(scripttest::Text("Lua")), S_OK);
        ASSERT_EQ(m_parser->Run(), S_OK);
    }
    void TearDown() override
    {
        // Null after DropParser or a failed SetUp, so a second release is ruled out. The parser
        // goes before the kernel fixture is taken down.
        if (m_parser)
            static_cast<IDispatch *>(m_parser)->Release();
        m_parser = nullptr;
        AdaptorKernelFixture::TearDown();
    }
    // Runs `script`, then registers the adaptor of its global table `name`.
    LcOieAdaptor *Load(const std::string &script, const char *name)
    {
        // The script has to run first, since that is what defines the global table Create looks
        // for. The local reference ends with this call, so afterwards the object lives by what the
        // adaptor holds. Null comes back when the name gives no plug-in.
        EXPECT_EQ(m_parser->LoadScript(scripttest::Text(script)), S_OK);
        LcAuPtr<IDispatch> object;
        EXPECT_EQ(LcOieScriptObject::Create(m_parser, name, object.Out()), S_OK);
        return object ? Register(object.Get()) : nullptr;
    }
    // The parser's own reference goes: the adaptors keep what they need.
    void DropParser()
    {
        static_cast<IDispatch *>(m_parser)->Release();
        m_parser = nullptr;
    }

    tkScriptParser *m_parser = nullptr;
};

// Out arguments are the results of a Lua function, in order: InitialisePlugin returns the
// capability bits 2 and the version 5, and iGetParameter a value and then its name.
// iContentsProperties writes the number of nodes in the path as the property's value, so the test
// can tell that the right path arrived.
const char *const kPropertyPlugin = R"(
    plugin = {
        interfaces = {"ItkPlugin", "ItkPropertyPlugin"},
        ObjectName = "LuaProps",
        -- eCAP_PROPERTY_TEXT: the kernel asks it for attribute contents.
        InitialisePlugin = function(caps, version) return 2, 5 end,
        iGetNumParameters = function() return 1 end,
        iGetParameter = function(index, value) return 40 + index, "Answer" end,
        iCanTake = function(attrib, path, state)
            if attrib == nil then return 0 end
            return 2
        end,
        iContentsProperties = function(attrib, path, state, sheet, props)
            local p = state:ObjectFactory(20)
            p.name = "lua_prop"
            p.value = path:Nodes().Count
            props:Add(p)
            return false
        end,
    }
)";

// Path indexes reach the script one-based: the kernel's root 0 arrives as 1, giving handle 10 + 1
// = 11 and icon 11 - 3 = 8, and root 1 gives 12 and 9. The global tree is looked up when
// iCreateInterface runs, so its table must still be reachable then.
const char *const kTreePlugin = R"(
    tree = {
        interfaces = {"ItkOpSelectionTreeInterface"},
        iGetNumRootChildren = function() return 2 end,
        iCreateHandle = function(path) return 10 + path.ArrayData[1] end,
        iGetNumChildren = function(path, handle) return 0 end,
        iGetName = function(path, handle)
            if handle == 11 then return "Lua pumps" end
            return "Lua valves"
        end,
        iGetIcon = function(path, handle) return handle - 3 end,
        iGetTextColor = function(path, handle, color) color:SetValue(1, 0.5, 0) end,
    }
    treeplugin = {
        interfaces = {"ItkPlugin", "ItkSelectionTreePlugin"},
        ObjectName = "LuaTree",
        InitialisePlugin = function(caps, version) return 0, 1 end,
        iGetUserString = function() return "Lua tab" end,
        iCreateInterface = function(state) return tree end,
    }
)";

} // namespace

TEST_F(ScriptPlugins, ALuaPropertyPluginFillsTheKernelsPropertyView)
{
    LcOieAdaptor *adaptor = Load(kPropertyPlugin, "plugin");
    ASSERT_NE(adaptor, nullptr);
    // The kind follows from the interfaces the table lists, here ItkPropertyPlugin beside the
    // common ItkPlugin.
    EXPECT_EQ(adaptor->GetKind(), LcOieAdaptor::eKIND_PROPERTY);
    LcOpPlugin *kernel = adaptor->GetKernelPlugin();
    // The kernel's name is made of a prefix for the kind and the table's ObjectName.
    EXPECT_STREQ(kernel->GetName(), "tkCOMPropertyPluginBase_LuaProps");
    EXPECT_EQ(kernel->GetCapBits(), 2u);
    EXPECT_EQ(kernel->GetVersion(), 5);
    ASSERT_EQ(kernel->GetNumParameters(), 1);
    LcOaData value;
    // The kernel counts from 0 and the script from 1: index 0 arrives as 1, so the value is 40 + 1
    // = 41.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(kernel->GetParameter(0, &value))), u"Answer");
    EXPECT_EQ(value.GetSafeInt32(), 41);
    // From here on the script runs only by the references the adaptor holds, so the property call
    // below also shows that these are enough.
    DropParser();

    const LcOaPathLink *link = LinkWithAttribute();
    ASSERT_NE(link, nullptr);
    LcOaTempPath path;
    // The same path that the script should be given, made here for its length.
    link->MakePath(&path);
    LcOpPropertyNode node(m_kernel.get(), link, 0);
    LcOaPropertyVector props;
    node.GetAttribProps(1, &props, 0);
    // Looked up by name, since the kernel's own properties may stand in the list too. A negative
    // result means it was not found.
    int at = Find(props, "lua_prop");
    ASSERT_GE(at, 0);
    EXPECT_EQ(props[at]->GetValue().GetSafeInt32(), path.GetLength());
}

TEST_F(ScriptPlugins, ALuaSelectionTreeIsATabOfTheKernelsTree)
{
    LcOieAdaptor *adaptor = Load(kTreePlugin, "treeplugin");
    ASSERT_NE(adaptor, nullptr);
    EXPECT_EQ(adaptor->GetKind(), LcOieAdaptor::eKIND_SELECTION_TREE);
    // Dropped before the tab's title is asked for, so the title already has to come from a script
    // kept alive by the adaptor.
    DropParser();
    LcUWideStringBuffer title;
    static_cast<LcOpSelectionTreePlugin *>(adaptor->GetKernelPlugin())->GetUserString(&title);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(title.GetString())), u"Lua tab");

    // The watcher has to exist before the document is opened, because opening is what makes its
    // trees.
    LcOpSelectionTreeInterfaceWatcher watcher(m_kernel.get());
    ASSERT_EQ(Open(), 0);
    LcOpSelectionTreeInterface *shown = nullptr;
    // The watcher may hold trees of other plug-ins, so ours is found by its creator and not by its
    // place.
    for (int i = 0; i < watcher.GetNumInterfaces(); ++i)
        if (watcher.GetInterface(i)->GetCreator() == adaptor->GetKernelPlugin())
            shown = watcher.GetInterface(i);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetNumRootChildren(), 2);
    const char16_t *names[] = {u"Lua pumps", u"Lua valves"};
    for (unsigned i = 0; i < 2; ++i) {
        LcUInt32Vector path;
        path.PushBack(i);
        void *handle = shown->CreateHandle(path);
        // The handle is the script's number carried in a pointer, 11 for the first root and 12 for
        // the second. It must be compared as a number and never followed.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(handle), 11u + i);
        LcUWideStringBuffer name;
        shown->GetName(path, handle, &name);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(name.GetString())), names[i]);
        EXPECT_EQ(shown->GetIcon(path, handle), int(8 + i));
        // The script answers through the colour object it is handed, not by a result. The numbers
        // 1, 0.5 and 0 are exact in binary, so plain equality holds.
        LcLVec3f color = shown->GetTextColor(path, handle);
        EXPECT_EQ(color[0], 1.0);
        EXPECT_EQ(color[1], 0.5);
        EXPECT_EQ(color[2], 0.0);
        EXPECT_EQ(shown->GetNumChildren(path, handle), 0);
    }
}

TEST_F(ScriptPlugins, LuaErrorsArePostedAndWrongValuesGiveEmptyAnswers)
{
    // Each member goes wrong in its own way: a text for a number, a table for a name, a raised
    // error, an endless loop. iGetNumChildren stays sound, to show that the tree still works after
    // the others failed. The level 0 given to error keeps Lua from putting the script position
    // before the message, so the posts can be compared whole.
    LcOieAdaptor *adaptor = Load(R"(
        tree = {
            interfaces = {"ItkOpSelectionTreeInterface"},
            iGetNumRootChildren = function() return "many" end,
            iGetName = function(path, handle) return {1, 2, 3} end,
            iGetIcon = function(path, handle) error("icons are broken", 0) end,
            iCreateHandle = function(path) while true do end end,
            iGetNumChildren = function(path, handle) return 4 end,
        }
        bad = {
            interfaces = {"ItkPlugin", "ItkSelectionTreePlugin"},
            ObjectName = "Bad",
            InitialisePlugin = function(caps, version) return 0, 1 end,
            iActivate = function() error("no licence here", 0) end,
            iDeactivate = function() return "yes" end,
            iCreateInterface = function(state) return tree end,
        }
    )",
                                 "bad");
    ASSERT_NE(adaptor, nullptr);
    LcOpPlugin *kernel = adaptor->GetKernelPlugin();
    {
        PostRecorder posts;
        // One call raises and the other returns a text where a number is due. For the kernel both
        // come to 0, and each leaves one post.
        EXPECT_EQ(kernel->Activate(), 0);
        EXPECT_EQ(kernel->Deactivate(), 0);
        // An ASSERT, because the next lines index both entries.
        ASSERT_EQ(PostRecorder::Texts().size(), 2u);
        EXPECT_EQ(PostRecorder::Texts()[0], "COM Plugin Error:iActivate:no licence here");
        // The member is named twice: once by the prefix that the first post has too, and once by
        // the type error's own text.
        EXPECT_EQ(PostRecorder::Texts()[1],
                  "COM Plugin Error:iDeactivate:iDeactivate: a result of the wrong type");
    }
    // The caller owns the tree that CreateInterface returns.
    std::unique_ptr<LcOpSelectionTreeInterface> shown(
        static_cast<LcOpSelectionTreePlugin *>(kernel)->CreateInterface(m_kernel.get(), 0));
    ASSERT_TRUE(shown);
    LcUInt32Vector path;
    path.PushBack(0);
    // The text "many" is no number, so the count falls back to 0 and the kernel asks for no
    // children.
    EXPECT_EQ(shown->GetNumRootChildren(), 0);
    LcUWideStringBuffer name;
    shown->GetName(path, nullptr, &name);
    EXPECT_EQ(name.GetLength(), 0);
    EXPECT_EQ(shown->GetIcon(path, nullptr), 0);
    // A script that never returns is stopped by the parser's instruction
    // limit; the kernel gets the empty handle.
    ASSERT_TRUE(m_parser->SetLimits(100000, tkScriptParser::kMemoryLimit));
    EXPECT_EQ(shown->CreateHandle(path), nullptr);
    // The limit counts afresh for the next call.
    EXPECT_EQ(shown->GetNumChildren(path, nullptr), 4);
    EXPECT_EQ(shown->GetNumChildren(path, nullptr), 4);
}

TEST_F(ScriptPlugins, ATableWithoutKnownInterfacesIsNoPlugin)
{
    // Three ways to be no plug-in: a list with no known interface, a table with no list, and a
    // value that is no table. The name "missing", which the script never defines, is the fourth.
    ASSERT_EQ(m_parser->LoadScript(scripttest::Text(R"(
        none = { interfaces = {"ItkNothing"} }
        plain = { ObjectName = "x" }
        number = 5
    )")),
              S_OK);
    LcAuPtr<IDispatch> object;
    EXPECT_EQ(LcOieScriptObject::Create(m_parser, "none", object.Out()), E_INVALIDARG);
    EXPECT_EQ(LcOieScriptObject::Create(m_parser, "plain", object.Out()), E_INVALIDARG);
    EXPECT_EQ(LcOieScriptObject::Create(m_parser, "number", object.Out()), E_INVALIDARG);
    EXPECT_EQ(LcOieScriptObject::Create(m_parser, "missing", object.Out()), E_INVALIDARG);
    // After four refusals the out pointer is still null, so a caller can test it as well as the
    // result.
    EXPECT_FALSE(object);
}

TEST_F(ScriptPlugins, MetatablesOfTheScriptNeverRunOutsideItsProtectedCalls)
{
    // Raised outside a protected call, these errors would end the process.
    ASSERT_EQ(m_parser->LoadScript(scripttest::Text(R"(
        trap = setmetatable({
            interfaces = setmetatable({"ItkPlugin", "ItkVistrelPlugin"},
                                      {__len = function() error("len") end}),
            ObjectName = "Trap",
            InitialisePlugin = function(caps, version) return 0, 1 end,
        }, {__index = function(t, k) error("trapped " .. k) end})
        setmetatable(_G, {__index = function(t, k) error("no global " .. k) end})
    )")),
              S_OK);
    LcAuPtr<IDispatch> object;
    // An ordinary read of this global would raise "no global missing". The expected answer is the
    // same as for a script without metatables.
    EXPECT_EQ(LcOieScriptObject::Create(m_parser, "missing", object.Out()), E_INVALIDARG);
    ASSERT_EQ(LcOieScriptObject::Create(m_parser, "trap", object.Out()), S_OK);
    LcOieAdaptor *adaptor = Register(object.Get());
    ASSERT_NE(adaptor, nullptr);
    EXPECT_STREQ(adaptor->GetKernelPlugin()->GetName(), "tkCOMVistrelPluginBase_Trap");
    // Recording starts after the registration, so the list holds only what Activate causes.
    PostRecorder posts;
    // A member the table lacks is missing, whatever its metatable says.
    EXPECT_EQ(adaptor->GetKernelPlugin()->Activate(), 0);
    // Had the metatable been asked for iActivate, its error would have been posted. An empty list
    // shows that the member simply counts as absent.
    EXPECT_TRUE(PostRecorder::Texts().empty());
}

TEST_F(ScriptPlugins, AScriptPluginAnswersByIdAndByNameThroughEachInterface)
{
    ASSERT_EQ(m_parser->LoadScript(scripttest::Text(kPropertyPlugin)), S_OK);
    LcAuPtr<IDispatch> object;
    ASSERT_EQ(LcOieScriptObject::Create(m_parser, "plugin", object.Out()), S_OK);
    LcAuPtr<IDispatch> base;
    LcAuPtr<IDispatch> kind;
    // Each interface is asked for by its own id and gives a pointer with its own member table,
    // although one Lua table stands behind both.
    ASSERT_EQ(object->QueryInterface(IID_ItkPlugin, reinterpret_cast<void **>(base.Out())), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_ItkPropertyPlugin, reinterpret_cast<void **>(kind.Out())), S_OK);
    LcAuPtr<IDispatch> none;
    // Only interfaces the table lists are granted; ItkExportPlugin is known but not listed here.
    EXPECT_EQ(object->QueryInterface(IID_ItkExportPlugin, reinterpret_cast<void **>(none.Out())),
              E_NOINTERFACE);
    EXPECT_EQ(base->GetTypeInfo(), &kItkPluginTable);
    EXPECT_EQ(kind->GetTypeInfo(), &kItkPropertyPluginTable);

    CallResult byName = InvokeName(base.Get(), "ObjectName", DISPATCH_PROPERTYGET);
    EXPECT_EQ(byName.hr, S_OK);
    EXPECT_EQ(LcAuNarrowBstr(byName.value.bstrVal), "LuaProps");
    CallResult byId = InvokeId(base.Get(), IdOf(base.Get(), "iGetNumParameters"), DISPATCH_METHOD, {});
    // An out argument missing from the call: the member cannot be called.
    EXPECT_EQ(byId.hr, DISP_E_BADPARAMCOUNT);
    // The caller supplies the place for the out argument as VT_BYREF | VT_I4. The 1 that the Lua
    // function returns is written through the pointer into count, not into the call's result.
    std::int32_t count = 0;
    LcAuVariant out;
    out.vt = VT_BYREF | VT_I4;
    out.plVal = &count;
    EXPECT_EQ(InvokeName(base.Get(), "iGetNumParameters", DISPATCH_METHOD, {out}).hr, S_OK);
    EXPECT_EQ(count, 1);
    // The same dispatch id means another member through the other interface.
    EXPECT_EQ(IdOf(kind.Get(), "InitialisePlugin"), IdOf(base.Get(), "AdviseSite"));
}
