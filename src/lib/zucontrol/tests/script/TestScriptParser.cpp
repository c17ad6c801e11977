// The script parser: errors reported with luac5.4's line numbers, the
// sandbox, the engine's lifecycle answers, a kill from another thread, the
// script's globals as a dispatch object and bounded patterns.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "IPictureDisp.h"
#include "ItkControl5.h"
#include "ItkOpState6.h"
#include "ItkOpUserSelectionTreePlugin.h"
#include "ItkOpUserSelectionTreeSpec.h"
#include "ScriptTestKit.h"
#include "lua/LcAuLua.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "script/LcOcomScriptPatterns.h"
#include "script/tkScriptActivity.h"
#include "zugui/tests/viewer/ViewerTestSupport.h"

using namespace scripttest;

namespace
{

// The line luac5.4 -p names for a file with a syntax error; 0 when it
// names none.
int LuacLine(const std::string &path)
{
    std::string command = "luac5.4 -p '" + path + "' 2>&1";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return 0;
    char buffer[1024] = {};
    std::string out;
    while (std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    pclose(p);
    // "luac5.4: <path>:<line>: <message>"
    std::size_t at = out.find(path + ":");
    if (at == std::string::npos)
        return 0;
    return std::atoi(out.c_str() + at + path.size() + 1);
}

int LineOfDescription(const std::string &description)
{
    // "script:<line>: <message>"
    if (description.rfind("script:", 0) != 0)
        return 0;
    return std::atoi(description.c_str() + 7);
}

class ScriptParser : public ParserFixture
{};

TEST_F(ScriptParser, ASyntaxErrorNamesTheLineLuacNames)
{
    const std::string script = "local a = 1\nlocal b = 2\nlocal c = = 3\nreturn a\n";
    viewertest::ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Path() + "/broken.lua";
    std::ofstream(path) << script;
    const int luac = LuacLine(path);
    ASSERT_EQ(luac, 3);

    ErrorSink second;
    std::uint32_t cookie = 0;
    ASSERT_EQ(PointOf(m_parser)->Advise(&second, &cookie), S_OK);
    EXPECT_EQ(Load(script), SCRIPT_E_REPORTED);
    for (ErrorSink *sink : {&m_sink, &second}) {
        ASSERT_EQ(sink->m_got.size(), 1u);
        EXPECT_EQ(sink->m_got[0].source, "Lua compilation error");
        EXPECT_EQ(LineOfDescription(sink->m_got[0].description), luac) << sink->m_got[0].description;
        EXPECT_EQ(sink->m_got[0].line, "local c = = 3");
    }
    EXPECT_EQ(PointOf(m_parser)->Unadvise(cookie), S_OK);
}

TEST_F(ScriptParser, ARunTimeErrorNamesTheMemberAndItsLine)
{
    // Another parser serves as the host object.
    tkScriptParser *host = nullptr;
    ASSERT_EQ(tkScriptParser::CreateInstance(&host), S_OK);
    ASSERT_EQ(m_parser->AddObject(Text("m_state"), static_cast<IDispatch *>(host)), S_OK);
    static_cast<IDispatch *>(host)->Release();
    ASSERT_EQ(m_parser->Run(), S_OK);
    EXPECT_EQ(Load("local x = 1\n\nm_state.NoSuchMember(x)\n"), SCRIPT_E_REPORTED);
    ASSERT_EQ(m_sink.m_got.size(), 1u);
    EXPECT_EQ(m_sink.m_got[0].source, "Lua runtime error");
    EXPECT_NE(m_sink.m_got[0].description.find("NoSuchMember"), std::string::npos)
        << m_sink.m_got[0].description;
    EXPECT_EQ(LineOfDescription(m_sink.m_got[0].description), 3);
    EXPECT_EQ(m_sink.m_got[0].line, "m_state.NoSuchMember(x)");
}

TEST_F(ScriptParser, BlocksWaitForRunThenRunAtOnce)
{
    ASSERT_EQ(Load("order = (order or '') .. 'a'"), S_OK);
    ASSERT_EQ(Load("order = order .. 'b'"), S_OK);
    LcAuVariant before = Global("order");
    EXPECT_EQ(before.vt, VT_EMPTY);
    ASSERT_EQ(m_parser->Run(), S_OK);
    ASSERT_EQ(Load("order = order .. 'c'"), S_OK);
    LcAuVariant after = Global("order");
    ASSERT_EQ(after.vt, VT_BSTR);
    EXPECT_EQ(LcAuNarrowBstr(after.bstrVal), "abc");
    VariantClear(&after);
    // Run again runs nothing twice.
    ASSERT_EQ(m_parser->Run(), S_OK);
    after = Global("order");
    EXPECT_EQ(LcAuNarrowBstr(after.bstrVal), "abc");
    VariantClear(&after);
    EXPECT_TRUE(m_sink.m_got.empty());
}

TEST_F(ScriptParser, FilesProcessesModulesAndCoroutinesAreAbsent)
{
    ASSERT_EQ(m_parser->Run(), S_OK);
    ASSERT_EQ(Load("absent = 0\n"
                   "for _, n in ipairs({'io', 'os', 'dofile', 'loadfile', 'require', 'package', 'debug',\n"
                   "                    'coroutine', 'utf8'}) do\n"
                   "  if _G[n] == nil then absent = absent + 1 end\n"
                   "end\n"
                   "dump = string.dump\n"
                   "present = type(string.format) == 'function' and type(table.concat) == 'function' and\n"
                   "          type(math.floor) == 'function'\n"),
              S_OK);
    LcAuVariant absent = Global("absent");
    EXPECT_EQ(absent.lVal, 9);
    EXPECT_EQ(Global("dump").vt, VT_EMPTY);
    EXPECT_EQ(Global("present").boolVal, VARIANT_TRUE);
}

TEST_F(ScriptParser, CompiledChunksAreRefused)
{
    // What string.dump of a plain Lua gives.
    lua_State *L = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(L, "flag = 1"), LUA_OK);
    std::string bytes;
    lua_dump(
        L,
        [](lua_State *, const void *p, size_t n, void *ud) {
            static_cast<std::string *>(ud)->append(static_cast<const char *>(p), n);
            return 0;
        },
        &bytes, 0);
    lua_close(L);
    ASSERT_EQ(bytes.substr(0, 4), "\x1bLua");
    // Each byte as one code unit, as a host reading a file as text would.
    BSTR b = SysAllocStringLen(nullptr, unsigned(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        b[i] = static_cast<unsigned char>(bytes[i]);
    ASSERT_EQ(m_parser->Run(), S_OK);
    EXPECT_EQ(m_parser->LoadScript(b), SCRIPT_E_REPORTED);
    SysFreeString(b);
    ASSERT_EQ(m_sink.m_got.size(), 1u);
    EXPECT_NE(m_sink.m_got[0].description.find("binary chunk"), std::string::npos)
        << m_sink.m_got[0].description;
    EXPECT_EQ(Global("flag").vt, VT_EMPTY);
    // Nor through load inside a script.
    ASSERT_EQ(Load("ok, err = load('\\27Lua')"), S_OK);
    EXPECT_EQ(Global("ok").vt, VT_EMPTY);
}

TEST_F(ScriptParser, EveryMemberBeforeCreateEngineIsUnexpected)
{
    tkScriptParser *fresh = nullptr;
    ASSERT_EQ(tkScriptParser::CreateInstance(&fresh), S_OK);
    IDispatch *none = nullptr;
    EXPECT_EQ(fresh->LoadScript(Text("x = 1")), E_UNEXPECTED);
    EXPECT_EQ(fresh->Run(), E_UNEXPECTED);
    EXPECT_EQ(fresh->Stop(), E_UNEXPECTED);
    EXPECT_EQ(fresh->AddObject(Text("m_state"), static_cast<IDispatch *>(fresh)), E_UNEXPECTED);
    EXPECT_EQ(fresh->ThreadSafeKill(), E_UNEXPECTED);
    EXPECT_EQ(fresh->GetScriptDispatch(nullptr, &none), E_UNEXPECTED);
    EXPECT_EQ(none, nullptr);
    // Any engine name gives the Lua engine, once.
    EXPECT_EQ(fresh->CreateEngine(Text("JScript")), S_OK);
    EXPECT_EQ(fresh->CreateEngine(Text("Lua")), S_FALSE);
    static_cast<IDispatch *>(fresh)->Release();
}

TEST_F(ScriptParser, OnlyTheExactNameMStateBecomesTheNamedItem)
{
    tkScriptParser *a = nullptr, *b = nullptr;
    ASSERT_EQ(tkScriptParser::CreateInstance(&a), S_OK);
    ASSERT_EQ(tkScriptParser::CreateInstance(&b), S_OK);
    EXPECT_EQ(m_parser->AddObject(Text("M_STATE"), static_cast<IDispatch *>(a)), E_NOTIMPL);
    EXPECT_EQ(m_parser->AddObject(Text("m_state"), static_cast<IDispatch *>(a)), S_OK);
    EXPECT_EQ(m_parser->AddObject(Text("m_state"), static_cast<IDispatch *>(b)), E_NOTIMPL);
    ASSERT_EQ(m_parser->Run(), S_OK);
    // The script sees the object passed last: b, which has no engine yet.
    ASSERT_EQ(b->CreateEngine(nullptr), S_OK);
    ASSERT_EQ(Load("answer = m_state:CreateEngine('Lua')"), S_OK);
    EXPECT_TRUE(m_sink.m_got.empty());
    EXPECT_EQ(a->CreateEngine(nullptr), S_OK); // a was never asked
    static_cast<IDispatch *>(a)->Release();
    static_cast<IDispatch *>(b)->Release();
}

TEST_F(ScriptParser, ThreadSafeKillStopsAnEndlessLoopAndTheParserGoesOn)
{
    ASSERT_EQ(m_parser->Run(), S_OK);
    for (const char *endless :
         {"while true do end", "while true do pcall(function() while true do end end) end",
          "local function f() return f() end f()"}) {
        std::atomic<bool> done{false};
        // The kill may come before the script starts, when the parser takes
        // it back; the thread kills until the script has ended.
        std::thread killer([&] {
            while (!done.load()) {
                m_parser->ThreadSafeKill();
                std::this_thread::yield();
            }
        });
        const HRESULT hr = Load(endless);
        done.store(true);
        killer.join();
        EXPECT_EQ(hr, kScriptKilled) << endless;
        // A kill is no script error.
        EXPECT_TRUE(m_sink.m_got.empty()) << endless;
        ASSERT_EQ(Load("after = 42"), S_OK) << endless;
        EXPECT_EQ(Global("after").lVal, 42);
    }
}

// A script counts as running - and the control then treats its callers as
// untrusted - from Run until Stop or a kill, and while any of its code runs.
TEST_F(ScriptParser, AScriptCountsAsRunningWhileConnectedOrExecuting)
{
    static bool seenInside = false;
    lua_State *L = m_parser->GetLuaState();
    ASSERT_NE(L, nullptr);
    lua_pushcfunction(L, [](lua_State *) {
        seenInside = tkScriptActivity::IsActive();
        return 0;
    });
    lua_setglobal(L, "probe");

    ASSERT_EQ(Load("queued = 1"), S_OK);
    EXPECT_FALSE(tkScriptActivity::IsActive());
    ASSERT_EQ(m_parser->Run(), S_OK);
    EXPECT_TRUE(tkScriptActivity::IsActive());
    ASSERT_EQ(m_parser->ThreadSafeKill(), S_OK);
    EXPECT_FALSE(tkScriptActivity::IsActive());
    ASSERT_EQ(m_parser->Run(), S_OK);
    EXPECT_TRUE(tkScriptActivity::IsActive());
    ASSERT_EQ(m_parser->Stop(), S_OK);
    EXPECT_FALSE(tkScriptActivity::IsActive());
    // Stopped, a block runs at once: it counts while it runs.
    ASSERT_EQ(Load("probe()"), S_OK);
    EXPECT_TRUE(seenInside);
    EXPECT_FALSE(tkScriptActivity::IsActive());
}

TEST_F(ScriptParser, GetScriptDispatchCallsTheScriptsFunctions)
{
    ASSERT_EQ(m_parser->Run(), S_OK);
    ASSERT_EQ(Load("function add(a, b) return a + b end\nfunction fail() error('bad input') end"), S_OK);
    LcAuPtr<IDispatch> globals;
    ASSERT_EQ(m_parser->GetScriptDispatch(nullptr, globals.Out()), S_OK);
    std::u16string add = u"add", fail = u"fail", missing = u"missing";
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(add.c_str()),
                              reinterpret_cast<const OLECHAR *>(fail.c_str()),
                              reinterpret_cast<const OLECHAR *>(missing.c_str())};
    DISPID ids[3] = {};
    ASSERT_EQ(globals->GetIDsOfNames(names, 3, ids), S_OK);
    VARIANT args[2];
    args[1] = LcAuVariant::I4(40); // first argument last
    args[0] = LcAuVariant::I4(2);
    DISPPARAMS dp = {args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(globals->Invoke(ids[0], DISPATCH_METHOD, &dp, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(globals->Invoke(ids[1], DISPATCH_METHOD, &none, &result, nullptr, nullptr), DISP_E_EXCEPTION);
    ASSERT_EQ(m_sink.m_got.size(), 1u);
    EXPECT_NE(m_sink.m_got[0].description.find("bad input"), std::string::npos);
    EXPECT_EQ(m_sink.m_got[0].line, "function fail() error('bad input') end");
    EXPECT_EQ(globals->Invoke(ids[2], DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(globals->Invoke(99, DISPATCH_METHOD, &none, &result, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

// A host object whose members say what they do: the parser refuses those
// that write a file or load code, whatever their names, and lets a member
// named like a saver through when it does neither.
struct ISaver : IDispatch
{
    virtual HRESULT SaveFile(BSTR name) = 0;
};
constexpr IID IID_ISaver = {0x1F0E3D2C, 0x4B5A, 0x4968, {0x87, 0x76, 0x65, 0x54, 0x43, 0x32, 0x21, 0x10}};
inline const LcAuParam kSaverParams[] = {{"name", VT_BSTR, kLcAuIn}};
HRESULT SaverCall(IDispatch *o, LcAuArgs &a)
{
    return static_cast<ISaver *>(o)->SaveFile(a[0].bstrVal);
}
inline const LcAuMember kSaverMembers[] = {
    {"SaveFile", 1, DISPATCH_METHOD, VT_EMPTY, kSaverParams, 1, SaverCall, kLcAuWritesFile},
    {"CreatePlugin", 2, DISPATCH_METHOD, VT_EMPTY, kSaverParams, 1, SaverCall, kLcAuLoadsCode},
    {"Export", 3, DISPATCH_METHOD, VT_EMPTY, kSaverParams, 1, SaverCall, kLcAuWritesFile},
    {"Target", 4, DISPATCH_PROPERTYPUT, VT_EMPTY, kSaverParams, 1, SaverCall, kLcAuWritesFile},
    {"SaveFileName", 5, DISPATCH_METHOD, VT_EMPTY, kSaverParams, 1, SaverCall},
    {"Value", DISPID_VALUE, DISPATCH_METHOD, VT_EMPTY, kSaverParams, 1, SaverCall, kLcAuWritesFile}};
inline const LcAuMemberTable kSaverTable("ISaver", IID_ISaver, kSaverMembers);

class Saver : public LcAuDispatchImpl<ISaver>
{
public:
    Saver() : LcAuDispatchImpl<ISaver>(kSaverTable) {}
    HRESULT SaveFile(BSTR name) override
    {
        saved.push_back(LcAuNarrowBstr(name));
        return S_OK;
    }
    std::vector<std::string> saved;
};

TEST_F(ScriptParser, MembersThatWriteFilesOrLoadCodeAreRefusedUntilTheHostAllowsThem)
{
    Saver *saver = new Saver;
    ASSERT_EQ(m_parser->AddObject(Text("m_state"), saver), S_OK);
    ASSERT_EQ(m_parser->Run(), S_OK);
    const char *refused[] = {"m_state.SaveFile('/tmp/x.tkd')", "m_state.savefile('/tmp/x.tkd')",
                             "m_state:CreatePlugin('evil')",   "m_state:Export('/tmp/x.tkd')",
                             "m_state.Target = '/tmp/x.tkd'",  "m_state('/tmp/x.tkd')"};
    for (const char *script : refused) {
        m_sink.m_got.clear();
        EXPECT_EQ(Load(script), SCRIPT_E_REPORTED) << script;
        ASSERT_EQ(m_sink.m_got.size(), 1u) << script;
        EXPECT_NE(m_sink.m_got[0].description.find("refused to scripts"), std::string::npos)
            << m_sink.m_got[0].description;
    }
    EXPECT_TRUE(saver->saved.empty());
    // A member that only looks like a saver is the script's to call.
    EXPECT_EQ(Load("m_state:SaveFileName('a name')"), S_OK);
    EXPECT_EQ(saver->saved, std::vector<std::string>{"a name"});
    m_parser->SetScriptSaving(true);
    EXPECT_EQ(Load("m_state.SaveFile('kept.tkd')"), S_OK);
    EXPECT_EQ(Load("m_state:Export('exported.tkd')"), S_OK);
    EXPECT_EQ(saver->saved, (std::vector<std::string>{"a name", "kept.tkd", "exported.tkd"}));
    saver->Release();
}

// An object that answers a real interface's member table and records the
// calls that reach it, so that a script's refusals are seen against the
// tables the module serves without running what they would do.
class TableStub : public IDispatch
{
public:
    explicit TableStub(const LcAuMemberTable &table) : m_table(table) {}
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch)
            return E_NOINTERFACE;
        *out = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override { return --m_refs; }
    HRESULT GetIDsOfNames(const OLECHAR *const *names, unsigned count, DISPID *ids) override
    {
        return m_table.GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID, std::uint16_t, DISPPARAMS *, VARIANT *, EXCEPINFO *, unsigned *) override
    {
        ++m_calls;
        return S_OK;
    }
    const LcAuMemberTable *GetTypeInfo() const override { return &m_table; }

    int m_calls = 0;
    std::uint32_t m_refs = 1;

private:
    const LcAuMemberTable &m_table;
};

// Every member of the module's interfaces that writes a file (where the
// caller says, or into the user's folders) or loads code is marked so in
// its table, and a script is refused each of them.
TEST_F(ScriptParser, EveryMemberThatWritesAFileOrLoadsCodeIsRefusedToScripts)
{
    struct Case
    {
        const LcAuMemberTable &table;
        std::vector<std::string> members; // the marked members, in table order
        const char *harmless;             // a property that writes nothing
    } cases[] = {
        {kItkControl5Table, {"SaveFile", "SaveFile_As"}, "ShowProgress"},
        {kIPictureDispTable, {"SaveAsFile"}, "Type"},
        {kItkOpState6Table, {"CreatePlugin", "DriveIOPlugin"}, "tkReadOnly"},
        {kItkOpUserSelectionTreeSpecTable, {"SaveToFile"}, "tkReadOnly"},
        {kItkOpUserSelectionTreePluginTable, {"SaveFileToAppSpecDir"}, "tkReadOnly"},
    };
    ASSERT_EQ(m_parser->Run(), S_OK);
    lua_State *L = m_parser->GetLuaState();
    for (const Case &c : cases) {
        std::vector<std::string> marked;
        for (unsigned i = 0; i < c.table.GetCount(); ++i)
            if (c.table.GetMember(i).effects & (kLcAuWritesFile | kLcAuLoadsCode))
                marked.push_back(c.table.GetMember(i).name);
        EXPECT_EQ(marked, c.members) << c.table.GetName();
        TableStub stub(c.table);
        LcAuLua::PushObject(L, &stub);
        lua_setglobal(L, "object");
        for (const std::string &member : c.members) {
            m_sink.m_got.clear();
            EXPECT_EQ(Load("object:" + member + "('" + member + ".out')"), SCRIPT_E_REPORTED) << member;
            ASSERT_EQ(m_sink.m_got.size(), 1u) << member;
            EXPECT_NE(m_sink.m_got[0].description.find("member '" + member + "' is refused to scripts"),
                      std::string::npos)
                << m_sink.m_got[0].description;
        }
        EXPECT_EQ(stub.m_calls, 0) << c.table.GetName();
        // A member that writes nothing still reaches the object.
        EXPECT_EQ(Load(std::string("local v = object.") + c.harmless), S_OK) << c.table.GetName();
        EXPECT_EQ(stub.m_calls, 1) << c.table.GetName();
        lua_pushnil(L);
        lua_setglobal(L, "object");
        lua_gc(L, LUA_GCCOLLECT);
        EXPECT_EQ(stub.m_refs, 1u) << c.table.GetName();
    }
}

TEST_F(ScriptParser, PatternsThatCouldRunForeverAreRefused)
{
    ASSERT_EQ(m_parser->Run(), S_OK);
    // The usual patterns pass.
    ASSERT_EQ(Load("trimmed = ('  pump 12  '):match('^%s*(.-)%s*$')\n"
                   "k, v = string.match('diameter=150', '(%w+)=(%w+)')\n"
                   "count = select(2, string.gsub(string.rep('ab', 100000), 'a', 'c'))\n"
                   "plain = string.find(string.rep('a*', 100000), 'a*a*a*b', 1, true)\n"),
              S_OK)
        << (m_sink.m_got.empty() ? "" : m_sink.m_got[0].description);
    EXPECT_EQ(LcAuNarrowBstr(Global("trimmed").bstrVal), "pump 12");
    EXPECT_EQ(Global("count").lVal, 100000);
    EXPECT_EQ(Global("plain").vt, VT_EMPTY);
    // Backtracking that would not end in a lifetime is refused, in all four
    // functions and through the strings' own methods.
    for (const char *bad : {"string.find(string.rep('a', 5000), 'a*a*a*a*b')",
                            "string.match(string.rep('a', 5000), '(.-)(.-)(.-)x')",
                            "for w in string.gmatch(string.rep('a', 5000), 'a-a-a-a-b') do end",
                            "string.gsub(string.rep('a', 5000), '(a*)(a*)(a*)b', '')",
                            "local s = string.rep('a', 5000) return "
                            "s:find('a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?b')"}) {
        m_sink.m_got.clear();
        EXPECT_EQ(Load(bad), SCRIPT_E_REPORTED) << bad;
        ASSERT_EQ(m_sink.m_got.size(), 1u) << bad;
        EXPECT_NE(m_sink.m_got[0].description.find("pattern too complex"), std::string::npos)
            << m_sink.m_got[0].description;
    }
}

TEST(ScriptPatterns, TheEstimateCountsRepeatsAnchorsAndSets)
{
    struct Case
    {
        const char *pattern;
        std::size_t subject;
        double expected;
    } cases[] = {
        {"abc", 9, 10.0},            // one start per position
        {"^abc", 9, 1.0},            // anchored: one start
        {"a*", 9, 100.0},            // starts x (n + 1)
        {"^%s*(.-)%s*$", 9, 1000.0}, // three repeats, anchored
        {"[%]*]x", 9, 10.0},         // a '*' inside a set repeats nothing
        {"%ba)", 9, 100.0},          // a balanced match repeats
        {"(a)%1", 9, 100.0},         // as does a back-reference
        {"a?b?", 9, 40.0},           // optionals double
        {"%f[%w]%w+", 9, 100.0},     // a frontier takes no length
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LcOcomScriptPatterns::Estimate(c.pattern, std::strlen(c.pattern), c.subject),
                         c.expected)
            << c.pattern;
}

} // namespace

namespace
{

TEST_F(ScriptParser, TheInstructionLimitCannotBeCaughtAndCountsPerCall)
{
    ASSERT_TRUE(m_parser->SetLimits(100000, tkScriptParser::kMemoryLimit));
    ASSERT_EQ(m_parser->Run(), S_OK);
    for (const char *endless :
         {"while true do end", "while true do pcall(function() while true do end end) end",
          "while true do xpcall(function() while true do end end, function() while true do end end) end"}) {
        m_sink.m_got.clear();
        EXPECT_EQ(Load(endless), SCRIPT_E_REPORTED) << endless;
        ASSERT_EQ(m_sink.m_got.size(), 1u) << endless;
        EXPECT_NE(m_sink.m_got[0].description.find("instruction limit"), std::string::npos)
            << m_sink.m_got[0].description;
        // The next call has the whole limit again.
        EXPECT_EQ(Load("local n = 0 for i = 1, 10000 do n = n + i end total = n"), S_OK) << endless;
        EXPECT_EQ(Global("total").lVal, 50005000);
    }
    // xpcall still answers as Lua's does, its handler seeing the error.
    ASSERT_EQ(Load("a, b = xpcall(function(x) return x + 1 end, print, 41)\n"
                   "c, d = xpcall(function() error('no', 0) end, function(e) return 'handled ' .. e end)\n"
                   "ok = a == true and b == 42 and c == false and d == 'handled no'"),
              S_OK);
    EXPECT_EQ(Global("ok").boolVal, VARIANT_TRUE);
    // Finalizers would run with the limit off.
    m_sink.m_got.clear();
    EXPECT_EQ(Load("setmetatable({}, {__gc = function() while true do end end})"), SCRIPT_E_REPORTED);
    ASSERT_EQ(m_sink.m_got.size(), 1u);
    EXPECT_NE(m_sink.m_got[0].description.find("__gc"), std::string::npos);
}

} // namespace
