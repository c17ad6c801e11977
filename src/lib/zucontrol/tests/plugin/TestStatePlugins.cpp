// The state object's plug-in members over a real plug-in module: creating
// automation plug-ins by programmatic identifier from the plug-in folder
// only, running an export plug-in on a file, and reading and setting
// plug-in options, through Invoke by id and by name and through Lua.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PluginTestKit.h"
#include "script/ScriptTestKit.h"
#include "error/LcUError.h"
#include "adaptor/LcOieAdaptor.h"
#include "plugin/LcOpPlugin.h"
#include "variant/LcAuSafeArray.h"

namespace
{
using namespace plugintest;

// The adaptor's name in the plug-in database: a prefix plus the plug-in's own name, "Alpha".
// Lookups and option calls take this form, while Create takes "TkTest.Export".
constexpr const char *kAlpha = "tkCOMExportPluginBase_Alpha";

// The number of properties of an options vector.
std::int32_t CountOf(IDispatch *vector)
{
    // The count is taken from the vector's Properties collection, not from the vector itself.
    CallResult properties = InvokeName(vector, "Properties", DISPATCH_METHOD);
    EXPECT_EQ(properties.value.vt, VT_DISPATCH);
    // EXPECT_EQ above does not leave the function, so this test keeps a null or non-object result
    // from being dereferenced. No real count equals -1, so the caller's comparison fails as well.
    if (properties.value.vt != VT_DISPATCH || !properties.value.pdispVal)
        return -1;
    return InvokeName(properties.value.pdispVal, "Count", DISPATCH_PROPERTYGET).value.lVal;
}

// A file that cannot be opened gives an empty string, which fails against the non-empty text the
// callers expect.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The error reports the adaptors post, collected while the object lives.
class AdaptorPosts
{
public:
    // The object is published before the handler is registered, so a report arriving at once
    // already finds its collector. The destructor goes the other way round: handler off first,
    // pointer cleared last.
    AdaptorPosts()
    {
        s_active = this;
        LcUError::SetHandler(Handle, LcUError::eERROR, LcOieAdaptor::GetErrorComponent());
    }
    ~AdaptorPosts()
    {
        LcUError::RemoveHandler(LcUError::eERROR, LcOieAdaptor::GetErrorComponent());
        s_active = nullptr;
    }
    std::vector<std::string> m_texts;

private:
    // The handler is a plain static function without a pointer to its object, hence the detour
    // through s_active. A report with null text is still stored, as an empty string, so the number
    // of reports stays right.
    static int Handle(int, const LcUComponent *, int, const void *, const char *text)
    {
        if (s_active)
            s_active->m_texts.push_back(text ? text : "");
        return 1;
    }
    // One pointer for the whole class: two collectors alive at once would overwrite each other, so
    // a test holds one at a time.
    static inline AdaptorPosts *s_active = nullptr;
};

// Adds nothing to the fixture; the class gives these tests their own suite name.
class StatePlugins : public PluginFixture
{};

TEST_F(StatePlugins, AnExportPluginJoinsTheKernelUnderItsPrefixedName)
{
    // The database is process-wide and may already hold plug-ins, so the test compares against the
    // count it starts from, not a fixed number.
    const int before = LcOpDB::GetNumPlugins();
    CallResult made = Create("TkTest.Export");
    ASSERT_EQ(made.hr, S_OK);
    ASSERT_EQ(made.value.vt, VT_I4);
    EXPECT_NE(made.value.lVal, 0);
    EXPECT_EQ(LcOpDB::GetNumPlugins(), before + 1);

    LcOpPlugin *adaptor = LcOpDB::GetPluginByName(kAlpha);
    ASSERT_NE(adaptor, nullptr);
    EXPECT_EQ(adaptor->GetType(), LcOpPlugin::ePLUGIN_EXPORT);
    EXPECT_EQ(adaptor->GetCapBits(), 0x2u);
    EXPECT_EQ(adaptor->GetVersion(), 3);
    // The parameter names read once after the site was given, and the
    // values asked of the plug-in, index 0 being the plug-in's 1.
    ASSERT_EQ(adaptor->GetNumParameters(), 2);
    // GetParameter returns the parameter's name and fills the value through its second argument.
    // Only the names are compared here, read as UTF-16 units.
    LcOaData value;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(adaptor->GetParameter(0, &value))), u"Scale");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(adaptor->GetParameter(1, &value))),
              u"Verbose");
    EXPECT_EQ(adaptor->Activate(), 1);

    // The plug-in got one site, whose handle is the one answered.
    EXPECT_EQ(AdvisedSites(), 1);
    // This must stop the test, since the next line calls through the pointer.
    ASSERT_NE(LastSite(), nullptr);
    // The number CreatePlugin hands its caller and the site's tkHandle are the same key, so a
    // caller can match a site to the plug-in it created.
    EXPECT_EQ(InvokeName(LastSite(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal, made.value.lVal);
}

// The state's list of plug-ins shows a created plug-in as its own object.
TEST_F(StatePlugins, ACreatedPluginIsListedAsItself)
{
    // Asks the state for a new list on each call, so the second count cannot come from a list
    // taken before the plug-in existed. Without a list it gives -1, which the ASSERT_GE below
    // catches.
    auto count = [&] {
        LcAuPtr<IDispatch> list =
            statetest::AsDispatch(InvokeName(State(), "Plugins", DISPATCH_METHOD).value);
        return list ? InvokeName(list.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal : -1;
    };
    const std::int32_t before = count();
    ASSERT_GE(before, 0);
    ASSERT_EQ(Create("TkTest.Export").hr, S_OK);
    ASSERT_EQ(count(), before + 1);
    // The new plug-in is expected at the end, at Item(list.Count), and shows the bare name 'Alpha'
    // without the prefix that GetPluginByName needs.
    RunLua({{"m_state", State()}}, "local list = m_state:Plugins()\n"
                                   "assert(list:Item(list.Count).ObjectName == 'Alpha')\n");
}

// Every way CreatePlugin refuses, with the handle left at 0 and nothing
// given to the plug-in. A module is taken only from the plug-in folder,
// whatever the class table names.
TEST_F(StatePlugins, CreatePluginRefusesWhatItMayNotLoad)
{
    // The same module, byte for byte, outside the plug-in folder.
    const std::string outside = m_folder.Path() + "/elsewhere.so";
    // A working module is copied, so that a refusal can only come from where the file lies and not
    // from a damaged file.
    ASSERT_TRUE(Copy(TK_TEST_AUTOMATION_PLUGIN, outside));
    // Three module paths that must fail: a full path outside the folder, a relative path that
    // climbs out with "..", and a plain name with no file behind it.
    Register("TkTest.Outside", "{5D7E2A10-41C3-4B8E-9A10-6C2D117000F1}", outside);
    Register("TkTest.Up", "{5D7E2A10-41C3-4B8E-9A10-6C2D117000F2}", std::string("../") + "elsewhere.so");
    Register("TkTest.Missing", "{5D7E2A10-41C3-4B8E-9A10-6C2D117000F3}", "libnothere.so");
    // Written directly because Register also names a module. Here the identifier leads to a class
    // id and the chain ends there, so the expected answer is "class not registered" and not
    // "module not found".
    ASSERT_TRUE(LcUSysRegistry::SetString("Classes\\TkTest.NoModule", "CLSID",
                                          "{5D7E2A10-41C3-4B8E-9A10-6C2D117000F4}", LcUSysRegistry::eUser));
    // The first three cases fail while looking up the class, the next three on the module's path,
    // and the last only once the plug-in has been asked for its interfaces.
    struct Case
    {
        const char *progId;
        HRESULT hr;
    } cases[] = {
        {"TkTest.Unknown", REGDB_E_CLASSNOTREG},
        {"Not a name!", REGDB_E_CLASSNOTREG},
        {"TkTest.NoModule", REGDB_E_CLASSNOTREG},
        {"TkTest.Outside", CO_E_DLLNOTFOUND},
        {"TkTest.Up", CO_E_DLLNOTFOUND},
        {"TkTest.Missing", CO_E_DLLNOTFOUND},
        // It answers ItkPlugin only: no kind, no site.
        {"TkTest.Bare", E_NOINTERFACE},
    };
    const int before = LcOpDB::GetNumPlugins();
    for (const Case &c : cases) {
        CallResult r = Create(c.progId);
        EXPECT_EQ(r.hr, c.hr) << c.progId;
        // The refusal is a bare HRESULT: code stays 0, unlike the option members, which answer
        // numbered errors such as 500.
        EXPECT_EQ(r.code, 0) << c.progId << ": no error information";
    }
    // Checked after the loop, so a single plug-in or site left behind by any of the cases shows
    // up.
    EXPECT_EQ(LcOpDB::GetNumPlugins(), before);
    EXPECT_EQ(AdvisedSites(), 0);
    // The module outside was never mapped.
    EXPECT_EQ(dlopen(outside.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);

    // Straight through the member, the handle stays 0.
    std::int32_t handle = 7;
    // The handle starts at 7, so the 0 found afterwards must have been written by the member. The
    // string belongs to this test and is freed once the call returns.
    BSTR name = LcAuBstrFromAscii("TkTest.Outside");
    EXPECT_EQ(m_state->CreatePlugin(name, &handle), CO_E_DLLNOTFOUND);
    SysFreeString(name);
    EXPECT_EQ(handle, 0);
    // The class table entries are taken out again so that they do not reach other tests.
    Unregister("TkTest.Outside", "{5D7E2A10-41C3-4B8E-9A10-6C2D117000F1}");
    Unregister("TkTest.Up", "{5D7E2A10-41C3-4B8E-9A10-6C2D117000F2}");
    Unregister("TkTest.Missing", "{5D7E2A10-41C3-4B8E-9A10-6C2D117000F3}");
    Unregister("TkTest.NoModule", "{5D7E2A10-41C3-4B8E-9A10-6C2D117000F4}");
}

TEST_F(StatePlugins, AFailingInitialisationIsPostedWithThePluginsDescription)
{
    AdaptorPosts posts;
    // The collector has to exist before Create, because the report is posted during the call. The
    // caller sees the same E_NOINTERFACE as for TkTest.Bare; only the posted text, ending in the
    // plug-in's "init refused", tells the two apart.
    EXPECT_EQ(Create("TkTest.FailInit").hr, E_NOINTERFACE);
    EXPECT_EQ(posts.m_texts, (std::vector<std::string>{"COM Plugin Error:InitialisePlugin:init refused"}));
    EXPECT_EQ(AdvisedSites(), 0);
    // The failed plug-in must not stay in the database under its name.
    EXPECT_EQ(LcOpDB::GetPluginByName("tkCOMExportPluginBase_FailInit"), nullptr);
}

// DriveIOPlugin runs the export on the file and answers the plug-in's
// status; a failing status is no error.
TEST_F(StatePlugins, DriveIOPluginWritesTheFileAndAnswersAFailingStatus)
{
    ASSERT_EQ(Create("TkTest.Export").hr, S_OK);
    const std::string file = m_folder.Path() + "/out.alpha";
    // The parent folders do not exist, so the plug-in cannot create its file and has to report a
    // failing status.
    const std::string unreachable = m_folder.Path() + "/no/such/folder/out.alpha";
    const DISPID id = 1611005956;
    // Ties the number to the name, so the call by id below and the later ones by name are known to
    // reach the same member.
    ASSERT_EQ(IdOf(State(), "DriveIOPlugin"), id);

    // A null options object is accepted: the export runs without options.
    CallResult byId = InvokeId(State(), id, DISPATCH_METHOD,
                               {LcAuVariant::Str(kAlpha), LcAuVariant::Str(file.c_str()), Dispatch(nullptr)});
    ASSERT_EQ(byId.hr, S_OK);
    EXPECT_EQ(byId.value.vt, VT_I4);
    EXPECT_EQ(byId.value.lVal, 0);
    // Explicit exports run with context 2 and the state object.
    EXPECT_EQ(ReadFile(file), "exported to " + file + " reason 2 state given");

    CallResult cant =
        InvokeName(State(), "DriveIOPlugin", DISPATCH_METHOD,
                   {LcAuVariant::Str(kAlpha), LcAuVariant::Str(unreachable.c_str()), Dispatch(nullptr)});
    // The call itself succeeds and the plug-in's status 1 travels in the result, so a caller who
    // looks only at the HRESULT would miss the failed export.
    EXPECT_EQ(cant.hr, S_OK);
    EXPECT_EQ(cant.value.lVal, 1);
    // A name no export plug-in has: unimplemented, still no error.
    CallResult none =
        InvokeName(State(), "DriveIOPlugin", DISPATCH_METHOD,
                   {LcAuVariant::Str("nobody"), LcAuVariant::Str(file.c_str()), Dispatch(nullptr)});
    EXPECT_EQ(none.hr, S_OK);
    EXPECT_EQ(none.value.lVal, 4);

    // The script writes to a second file, so its content cannot be left over from the run above.
    // It passes the object from GetIOPluginOptions where the earlier calls passed null.
    const std::string second = m_folder.Path() + "/lua.alpha";
    const std::string lua = "local options = m_state:GetIOPluginOptions('" + std::string(kAlpha) + "')\n" +
                            "assert(m_state:DriveIOPlugin('" + kAlpha + "', '" + second +
                            "', options) == 0)\n" + "assert(m_state:DriveIOPlugin('" + kAlpha + "', '" +
                            unreachable + "', options) == 1)\n";
    RunLua({{"m_state", State()}}, lua);
    EXPECT_EQ(ReadFile(second), "exported to " + second + " reason 2 state given");
}

TEST_F(StatePlugins, PluginOptionReadsAndSetsTypedValues)
{
    ASSERT_EQ(Create("TkTest.Export").hr, S_OK);
    const DISPID id = 1611005959;
    ASSERT_EQ(IdOf(State(), "PluginOption"), id);
    // Reads go by dispatch id while the writes below go by name, so both routes must reach the
    // same stored value.
    auto get = [&](const char *option) {
        return InvokeId(State(), id, DISPATCH_PROPERTYGET,
                        {LcAuVariant::Str(kAlpha), LcAuVariant::Str(option)});
    };
    CallResult verbose = get("Verbose");
    ASSERT_EQ(verbose.hr, S_OK);
    EXPECT_EQ(verbose.value.vt, VT_BOOL);
    EXPECT_EQ(verbose.value.boolVal, VARIANT_TRUE);
    CallResult scale = get("Scale");
    ASSERT_EQ(scale.hr, S_OK);
    EXPECT_EQ(scale.value.vt, VT_R8);
    EXPECT_EQ(scale.value.dblVal, 2.5);

    // Set through the plug-in's iSetParameter and read back.
    EXPECT_EQ(InvokeName(State(), "PluginOption", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::Str(kAlpha), LcAuVariant::Str("Verbose"), LcAuVariant::Bool(false)})
                  .hr,
              S_OK);
    EXPECT_EQ(get("Verbose").value.vt, VT_BOOL);
    EXPECT_EQ(get("Verbose").value.boolVal, VARIANT_FALSE);
    // The starting value was 2.5, so reading 0.25 shows that the write arrived; both are exact in
    // binary and can be compared directly.
    EXPECT_EQ(InvokeName(State(), "PluginOption", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::Str(kAlpha), LcAuVariant::Str("Scale"), LcAuVariant::R8(0.25)})
                  .hr,
              S_OK);
    EXPECT_EQ(get("Scale").value.dblVal, 0.25);
    RunLua({{"m_state", State()}},
           "assert(m_state:PluginOption('" + std::string(kAlpha) +
               "', 'Scale') == 0.25)\n"
               "assert(m_state:PluginOption('" +
               kAlpha +
               "', 'Verbose') == false)\n"
               "assert(code_of(m_state.PluginOption, m_state, 'nobody', 'Scale') ~= '')\n");

    // An array converts to no option value: 508, the option unchanged.
    LcAuVariant array;
    // Builds a one-dimensional array of two empty variants with indexes 1 and 2, since the bound
    // holds the element count first and the lower bound second.
    array.vt = VT_ARRAY | VT_VARIANT;
    SAFEARRAYBOUND bound = {2, 1};
    array.parray = SafeArrayCreate(VT_VARIANT, 1, &bound);
    ASSERT_NE(array.parray, nullptr);
    EXPECT_EQ(InvokeName(State(), "PluginOption", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::Str(kAlpha), LcAuVariant::Str("Scale"), array})
                  .code,
              508);
    // Still 0.25 from the write before, so the refused array did not touch the option.
    EXPECT_EQ(get("Scale").value.dblVal, 0.25);

    // Names the kernel does not know: 500.
    EXPECT_EQ(get("NoSuchOption").code, 500);
    EXPECT_EQ(
        InvokeId(State(), id, DISPATCH_PROPERTYGET, {LcAuVariant::Str("nobody"), LcAuVariant::Str("Scale")})
            .code,
        500);
    EXPECT_EQ(InvokeName(State(), "PluginOption", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::Str("nobody"), LcAuVariant::Str("Scale"), LcAuVariant::R8(1)})
                  .code,
              500);
}

TEST_F(StatePlugins, OptionVectorsComeAsStandaloneObjects)
{
    ASSERT_EQ(Create("TkTest.Export").hr, S_OK);
    CallResult all = InvokeName(State(), "PluginOptions", DISPATCH_PROPERTYGET, {LcAuVariant::Str(kAlpha)});
    ASSERT_EQ(all.hr, S_OK);
    ASSERT_EQ(all.value.vt, VT_DISPATCH);
    // A borrowed pointer: copying it adds no reference, so the result "all" has to stay in scope
    // as long as the vector is used.
    IDispatch *vector = all.value.pdispVal;
    // The two entries are the plug-in's parameters, Scale and Verbose.
    EXPECT_EQ(CountOf(vector), 2);
    // The vector owns its data and does not refer to data held elsewhere, which is why it can be
    // kept and handed back.
    EXPECT_EQ(InvokeName(vector, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // Given back whole: the plug-in takes every value again.
    EXPECT_EQ(InvokeName(State(), "PluginOptions", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::Str(kAlpha), Dispatch(vector)})
                  .hr,
              S_OK);
    EXPECT_EQ(InvokeName(State(), "PluginOptions", DISPATCH_PROPERTYGET, {LcAuVariant::Str("nobody")}).code,
              500);
    EXPECT_EQ(InvokeName(State(), "PluginOptions", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::Str("nobody"), Dispatch(vector)})
                  .code,
              500);
    // An object that is not an options vector of this module: 505.
    EXPECT_EQ(InvokeName(State(), "PluginOptions", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::Str(kAlpha), Dispatch(State())})
                  .code,
              505);
    // The options argument is checked for its kind here too: the state object is a valid dispatch
    // object but no options vector, so the call ends in error 505 instead of a plug-in status.
    EXPECT_EQ(InvokeName(State(), "DriveIOPlugin", DISPATCH_METHOD,
                         {LcAuVariant::Str(kAlpha), LcAuVariant::Str("x"), Dispatch(State())})
                  .code,
              505);

    CallResult io = InvokeName(State(), "GetIOPluginOptions", DISPATCH_METHOD, {LcAuVariant::Str(kAlpha)});
    ASSERT_EQ(io.hr, S_OK);
    EXPECT_EQ(io.value.vt, VT_DISPATCH);
    // Not the same set as PluginOptions: this plug-in has two parameters but no options for the
    // export itself, so an empty vector is a valid answer.
    EXPECT_EQ(CountOf(io.value.pdispVal), 0);
    // A plug-in that is not an export one, and an unknown name: 500.
    EXPECT_EQ(InvokeName(State(), "GetIOPluginOptions", DISPATCH_METHOD, {LcAuVariant::Str("nobody")}).code,
              500);
    RunLua({{"m_state", State()}},
           "assert(m_state:PluginOptions('" + std::string(kAlpha) +
               "'):Properties().Count == 2)\n"
               "assert(code_of(m_state.GetIOPluginOptions, m_state, 'nobody') ~= '')\n");
}

// Creating a plug-in loads code: a script may do it only when its host
// turned script saving on.
TEST_F(StatePlugins, ScriptsCreatePluginsOnlyWhenTheHostAllows)
{
    // The parser is set up by hand so that script saving is still untouched for the first attempt.
    tkScriptParser *parser = nullptr;
    ASSERT_EQ(tkScriptParser::CreateInstance(&parser), S_OK);
    scripttest::ErrorSink errors;
    std::uint32_t cookie = 0;
    ASSERT_EQ(parser->CreateEngine(scripttest::Text("Lua")), S_OK);
    // The sink is connected before any script is loaded, so that it is there when an error is
    // raised.
    ASSERT_EQ(scripttest::PointOf(parser)->Advise(&errors, &cookie), S_OK);
    ASSERT_EQ(parser->AddObject(scripttest::Text("m_state"), State()), S_OK);
    ASSERT_EQ(parser->Run(), S_OK);
    const int before = LcOpDB::GetNumPlugins();
    // pcall catches the refusal inside Lua, so LoadScript answers S_OK either way. The evidence is
    // in the next two checks: no new plug-in in the database and no site handed out.
    ASSERT_EQ(parser->LoadScript(scripttest::Text(
                  "refused = not pcall(function() return m_state:CreatePlugin('TkTest.Export') end)")),
              S_OK);
    EXPECT_EQ(LcOpDB::GetNumPlugins(), before);
    EXPECT_EQ(AdvisedSites(), 0);

    // The permission takes effect on the running parser; the same engine and the same m_state
    // object serve the second attempt.
    parser->SetScriptSaving(true);
    ASSERT_EQ(parser->LoadScript(scripttest::Text("handle = m_state:CreatePlugin('TkTest.Export')")), S_OK);
    EXPECT_TRUE(errors.m_got.empty());
    EXPECT_EQ(LcOpDB::GetNumPlugins(), before + 1);
    EXPECT_NE(LcOpDB::GetPluginByName(kAlpha), nullptr);
    EXPECT_EQ(AdvisedSites(), 1);
    // Gives back the reference from CreateInstance while the sink, a local object, still exists.
    static_cast<IDispatch *>(parser)->Release();
}

// DriveIOPlugin writes wherever its caller says through an export plug-in:
// a script may drive one only when its host turned script saving on.
TEST_F(StatePlugins, ScriptsDriveExportPluginsOnlyWhenTheHostAllows)
{
    // The test creates the plug-in itself, so the only thing the script can be refused is driving
    // it.
    ASSERT_EQ(Create("TkTest.Export").hr, S_OK);
    tkScriptParser *parser = nullptr;
    ASSERT_EQ(tkScriptParser::CreateInstance(&parser), S_OK);
    scripttest::ErrorSink errors;
    std::uint32_t cookie = 0;
    ASSERT_EQ(parser->CreateEngine(scripttest::Text("Lua")), S_OK);
    ASSERT_EQ(scripttest::PointOf(parser)->Advise(&errors, &cookie), S_OK);
    ASSERT_EQ(parser->AddObject(scripttest::Text("m_state"), State()), S_OK);
    ASSERT_EQ(parser->Run(), S_OK);
    const std::string file = m_folder.Path() + "/scripted.alpha";
    const std::string drive = "local options = m_state:GetIOPluginOptions('" + std::string(kAlpha) +
                              "')\nreturn m_state:DriveIOPlugin('" + kAlpha + "', '" + file + "', options)";
    // There is no pcall this time, so the refusal leaves the script and reaches the sink. Exactly
    // one error, naming DriveIOPlugin, also shows that GetIOPluginOptions on the line before was
    // allowed.
    EXPECT_EQ(parser->LoadScript(scripttest::Text(drive)), SCRIPT_E_REPORTED);
    ASSERT_EQ(errors.m_got.size(), 1u);
    EXPECT_NE(errors.m_got[0].description.find("member 'DriveIOPlugin' is refused to scripts"),
              std::string::npos)
        << errors.m_got[0].description;
    // Without a file on disk the plug-in cannot have run before the refusal.
    EXPECT_FALSE(std::filesystem::exists(file));

    parser->SetScriptSaving(true);
    // The first attempt's error has to go, or the check for an empty sink below would fail on it.
    errors.m_got.clear();
    EXPECT_EQ(parser->LoadScript(scripttest::Text(drive)), S_OK);
    // The message is evaluated only when the check fails, and then the list has a first entry, so
    // the index is valid.
    EXPECT_TRUE(errors.m_got.empty()) << errors.m_got[0].description;
    EXPECT_EQ(ReadFile(file), "exported to " + file + " reason 2 state given");
    static_cast<IDispatch *>(parser)->Release();
}

// The lock cases of the option members: read-only (503) for the writes,
// invalidated (513) for all.
TEST_F(StatePlugins, OptionMembersAnswerTheLockErrors)
{
    ASSERT_EQ(Create("TkTest.Export").hr, S_OK);
    // The partition supplies a read-only lock. Its key is put on the state object, which from then
    // on works under that lock.
    LcAuPtr<IDispatch> partition(
        InvokeName(State(), "CurrentPartition", DISPATCH_PROPERTYGET).value.pdispVal);
    CallResult key = InvokeName(partition.Get(), "tkLock", DISPATCH_PROPERTYGET);
    ASSERT_EQ(InvokeName(State(), "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(key.value.lVal)}).hr,
              S_OK);
    const std::string file = m_folder.Path() + "/locked.alpha";
    EXPECT_EQ(InvokeName(State(), "DriveIOPlugin", DISPATCH_METHOD,
                         {LcAuVariant::Str(kAlpha), LcAuVariant::Str(file.c_str()), Dispatch(nullptr)})
                  .code,
              503);
    // The lock is tested before the plug-in runs, so the refused export leaves no file.
    EXPECT_EQ(access(file.c_str(), F_OK), -1);
    EXPECT_EQ(InvokeName(State(), "PluginOption", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::Str(kAlpha), LcAuVariant::Str("Scale"), LcAuVariant::R8(1)})
                  .code,
              503);
    // Reading is still allowed under a read-only lock, and 2.5 is the plug-in's starting value, so
    // the refused write of 1 changed nothing.
    EXPECT_EQ(InvokeName(State(), "PluginOption", DISPATCH_PROPERTYGET,
                         {LcAuVariant::Str(kAlpha), LcAuVariant::Str("Scale")})
                  .value.dblVal,
              2.5);

    // Opening a document invalidates the lock the state was given, and from here on even the reads
    // fail.
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(InvokeName(State(), "PluginOption", DISPATCH_PROPERTYGET,
                         {LcAuVariant::Str(kAlpha), LcAuVariant::Str("Scale")})
                  .code,
              513);
    EXPECT_EQ(InvokeName(State(), "PluginOptions", DISPATCH_PROPERTYGET, {LcAuVariant::Str(kAlpha)}).code,
              513);
    EXPECT_EQ(InvokeName(State(), "GetIOPluginOptions", DISPATCH_METHOD, {LcAuVariant::Str(kAlpha)}).code,
              513);
    // The same call that answered 503 under the read-only lock now answers 513, so a caller can
    // tell a lock that forbids writing from one that is gone.
    EXPECT_EQ(InvokeName(State(), "DriveIOPlugin", DISPATCH_METHOD,
                         {LcAuVariant::Str(kAlpha), LcAuVariant::Str(file.c_str()), Dispatch(nullptr)})
                  .code,
              513);
}

} // namespace
