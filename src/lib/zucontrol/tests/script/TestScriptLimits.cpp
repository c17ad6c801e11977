// The limits a script runs under: the instruction limit the parser has by
// default or from the settings store, which stops a runaway script with an
// OnScriptError that pcall cannot catch; the memory limit, which holds after
// a failed call and inside event handlers set off by a member; and a kill
// of the queued blocks, which Run reports.
#include <atomic>
#include <thread>

#include "ScriptStateKit.h"
#include "registry/LcUSysRegistry.h"

using namespace scripttest;

namespace
{

// Stores a limit setting (the instruction limit unless named) for the life
// of the object.
class StoredLimit
{
public:
    explicit StoredLimit(int value, const char *name = tkScriptParser::kInstructionLimitName)
    {
        EXPECT_TRUE(LcUSysRegistry::IsInitialised());
        EXPECT_EQ(
            LcUSysRegistry::SetInt32(tkScriptParser::kSettingsSection, name, value, LcUSysRegistry::eUser),
            1);
    }
    ~StoredLimit()
    {
        const std::string key =
            std::string(LcUSysRegistry::GetUserRoot()) + "\\" + tkScriptParser::kSettingsSection;
        LcUSysRegistry::RegZapKey(LcUSysRegistry::eUser | LcUSysRegistry::eWriteDefault, key.c_str());
    }
    StoredLimit(const StoredLimit &) = delete;
    StoredLimit &operator=(const StoredLimit &) = delete;
};

// A parser made while the setting `name` holds `value`.
struct LimitedParser
{
    tkScriptParser *parser = nullptr;
    ErrorSink sink;
    std::uint32_t cookie = 0;
    explicit LimitedParser(int value, const char *name = tkScriptParser::kInstructionLimitName)
    {
        StoredLimit stored(value, name);
        EXPECT_EQ(tkScriptParser::CreateInstance(&parser), S_OK);
        EXPECT_EQ(parser->CreateEngine(Text("Lua")), S_OK);
        EXPECT_EQ(PointOf(parser)->Advise(&sink, &cookie), S_OK);
        EXPECT_EQ(parser->Run(), S_OK);
    }
    ~LimitedParser() { static_cast<IDispatch *>(parser)->Release(); }
};

// Loads `script` into `p`, which must stop it with one error event whose
// description holds `message`, and go on with the whole limit for the next
// call; the description.
std::string ExpectStopped(LimitedParser &p, const char *script, const char *message)
{
    p.sink.m_got.clear();
    EXPECT_EQ(p.parser->LoadScript(Text(script)), SCRIPT_E_REPORTED) << script;
    if (p.sink.m_got.size() != 1u) {
        ADD_FAILURE() << script << ": " << p.sink.m_got.size() << " error events";
        return std::string();
    }
    EXPECT_EQ(p.sink.m_got[0].source, "Lua runtime error");
    const std::string d = p.sink.m_got[0].description;
    EXPECT_NE(d.find(message), std::string::npos) << d;
    EXPECT_EQ(p.parser->LoadScript(Text("local n = 0 for i = 1, 1000 do n = n + i end")), S_OK) << script;
    return d;
}

class ScriptLimits : public ParserFixture
{};

TEST_F(ScriptLimits, AParserHasAnInstructionAndATimeLimitByDefault)
{
    EXPECT_EQ(m_parser->GetInstructionLimit(), tkScriptParser::kDefaultInstructionLimit);
    EXPECT_GT(tkScriptParser::kDefaultInstructionLimit, 0u);
    EXPECT_EQ(m_parser->GetTimeLimit(), tkScriptParser::kDefaultTimeLimitSeconds);
    EXPECT_GT(tkScriptParser::kDefaultTimeLimitSeconds, 0);
}

TEST_F(ScriptLimits, TheTimeSettingGivesTheLimitZeroTurnsItOffANegativeValueIsTheDefault)
{
    const struct
    {
        int stored;
        double limit;
    } cases[] = {{5, 5}, {0, 0}, {-1, tkScriptParser::kDefaultTimeLimitSeconds}};
    for (const auto &c : cases) {
        LimitedParser p(c.stored, tkScriptParser::kTimeLimitName);
        EXPECT_EQ(p.parser->GetTimeLimit(), c.limit) << c.stored;
        // The instruction limit is its own setting.
        EXPECT_EQ(p.parser->GetInstructionLimit(), tkScriptParser::kDefaultInstructionLimit);
    }
}

// Work inside library calls, which the instruction count cannot see, is
// stopped by the processor clock (a real 1 s here; only the outcome is
// checked), with an error event naming the setting, whatever the script
// catches.
TEST_F(ScriptLimits, AScriptPastItsTimeIsStoppedWithAnErrorEventNamingTheSetting)
{
    LimitedParser p(1, tkScriptParser::kTimeLimitName);
    for (const char *growing : {
             "for i = 1, 1e14 do s = string.rep('x', i) end",
             "while true do pcall(function() for i = 1, 1e14 do s = string.rep('x', i) end end) end",
         })
        ExpectStopped(p, growing,
                      "time limit reached: the script ran more than 1 s of processor time (the limit is the "
                      "setting Script\\TimeLimitSeconds)");
}

TEST_F(ScriptLimits, TheSettingGivesTheLimitZeroTurnsItOffANegativeValueIsTheDefault)
{
    const struct
    {
        int stored;
        std::uint64_t limit;
    } cases[] = {{200000, 200000}, {0, 0}, {-5, tkScriptParser::kDefaultInstructionLimit}};
    for (const auto &c : cases) {
        LimitedParser p(c.stored);
        EXPECT_EQ(p.parser->GetInstructionLimit(), c.limit) << c.stored;
    }
    // Read when the engine is made: the stored value has gone again.
    tkScriptParser *later = nullptr;
    ASSERT_EQ(tkScriptParser::CreateInstance(&later), S_OK);
    ASSERT_EQ(later->CreateEngine(nullptr), S_OK);
    EXPECT_EQ(later->GetInstructionLimit(), tkScriptParser::kDefaultInstructionLimit);
    static_cast<IDispatch *>(later)->Release();
}

TEST_F(ScriptLimits, ARunawayScriptIsStoppedWithAnErrorEventWhateverItCatches)
{
    LimitedParser p(200000);
    for (const char *endless : {
             "while true do end",
             "while true do pcall(function() while true do end end) end",
             "while true do pcall(error, 'x') end",
             "local x <close> = setmetatable({}, {__close = function() while true do end end})",
             "while true do\n"
             "  pcall(function()\n"
             "    local x <close> = setmetatable({}, {__close = function() while true do end end})\n"
             "  end)\n"
             "end",
         }) {
        const std::string d =
            ExpectStopped(p, endless,
                          "instruction limit reached: the script ran more than 200000 "
                          "instructions (the limit is the setting Script\\InstructionLimit)");
        EXPECT_EQ(d.rfind("script", 0), 0u) << d;
    }
}

TEST_F(ScriptLimits, RunAnswersTheKillOfItsQueuedBlocks)
{
    ASSERT_EQ(Load("while true do end"), S_OK);
    ASSERT_EQ(Load("after = 1"), S_OK);
    std::atomic<bool> done{false};
    // A kill before Run starts is taken back; the thread kills until Run
    // has come back.
    std::thread killer([&] {
        while (!done.load()) {
            m_parser->ThreadSafeKill();
            std::this_thread::yield();
        }
    });
    const HRESULT hr = m_parser->Run();
    done.store(true);
    killer.join();
    EXPECT_EQ(hr, kScriptKilled);
    // The block after the killed one never ran, and a kill is no script
    // error.
    EXPECT_EQ(Global("after").vt, VT_EMPTY);
    EXPECT_TRUE(m_sink.m_got.empty());
    // The next Run starts afresh.
    EXPECT_EQ(m_parser->Run(), S_OK);
    EXPECT_EQ(Load("after = 2"), S_OK);
    EXPECT_EQ(Global("after").lVal, 2);
}

class ScriptMemory : public ScriptStateFixture
{};

// 600 MB against the parser's 256 MB.
constexpr const char *kBigAllocation = "local ok, e = pcall(string.rep, 'x', 600 << 20)\n"
                                       "refused = not ok and e == 'not enough memory'\n";

TEST_F(ScriptMemory, TheLimitHoldsAfterAFailedCall)
{
    ASSERT_GT(600u << 20, tkScriptParser::kMemoryLimit);
    for (const char *failing : {"m_state.CurrentSelection = nil", "m_state:ObjectFactory('x')",
                                "m_state.EventsEnabled = {}", "return m_state.NoSuchThing"}) {
        ASSERT_EQ(Script(std::string("for i = 1, 3 do pcall(function() ") + failing + " end) end\n" +
                         kBigAllocation),
                  "")
            << failing;
        EXPECT_EQ(Global("refused").boolVal, VARIANT_TRUE) << failing;
    }
}

TEST_F(ScriptMemory, TheLimitHoldsInAHandlerThatAMembersEventRuns)
{
    ASSERT_EQ(Script(std::string("m_state.EventsEnabled = true\n"
                                 "function m_state_OnCurrentSelectionChanged()\n"
                                 "  during = calling\n") +
                     kBigAllocation +
                     "end\n"
                     "local all = m_state:ObjectFactory(18)\n"
                     "all:SelectAll()\n"
                     "calling = true\n"
                     "m_state.CurrentSelection = all\n"
                     "calling = false\n"),
              "");
    // The handler ran while the put was still running, and was refused.
    EXPECT_EQ(Global("during").boolVal, VARIANT_TRUE);
    EXPECT_EQ(Global("refused").boolVal, VARIANT_TRUE);
}

// The host's own values (here an event's argument) are not the script's:
// with the script's memory used up to the limit, an event still reaches
// its handler, which runs under the limit.
TEST_F(ScriptMemory, AnEventReachesAHandlerWhenTheScriptHasUsedItsMemory)
{
    ASSERT_EQ(Script("got, refused = 0, false\n"
                     "function m_state_OnCustomChanged(name)\n"
                     "  got = #name\n"
                     "  refused = not pcall(string.rep, 'x', 1 << 20)\n"
                     "end\n"
                     "keep = {}\n"
                     "local size = 1 << 20\n"
                     "local function add() keep[#keep + 1] = string.rep('x', size) end\n"
                     "while size >= 1 do\n"
                     "  if not pcall(add) then size = size // 2 end\n"
                     "end\n"),
              "");
    const std::string name(std::size_t(1) << 20, 'n');
    VARIANT arg;
    arg.vt = VT_BSTR;
    ASSERT_TRUE(LcAuUtf8ToBstr(name.data(), name.size(), &arg.bstrVal));
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    m_errors.m_got.clear();
    m_parser->OnHostEvent(9, &params);
    SysFreeString(arg.bstrVal);
    EXPECT_TRUE(m_errors.m_got.empty()) << m_errors.m_got[0].description;
    EXPECT_EQ(Global("got").lVal, 1 << 20);
    EXPECT_EQ(Global("refused").boolVal, VARIANT_TRUE);
}

} // namespace
