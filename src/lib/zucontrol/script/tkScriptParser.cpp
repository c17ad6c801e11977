// The script parser over the automation layer's Lua binding. Lua raises
// errors with longjmp, so the C functions here that Lua calls hold no C++
// object with a destructor while they may raise.
#include "script/tkScriptParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "dispatch/LcAuMemberTable.h"
#include "lua/LcAuLua.h"
#include "registry/LcUSysRegistry.h"
#include "script/LcOcomScriptPatterns.h"
#include "script/tkScriptActivity.h"
#include "script/tkScriptGlobals.h"
#include "state/tkOpState.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{
// The source texts of OnScriptError.
constexpr const char *kCompileSource = "Lua compilation error";
constexpr const char *kRuntimeSource = "Lua runtime error";
// What a member may not do from a script unless the host allows it.
constexpr std::uint8_t kRefusedEffects = kLcAuWritesFile | kLcAuLoadsCode;
// The state events a script may handle, by dispatch id.
constexpr const char *kStateEvents[] = {nullptr,
                                        "OnSavedViewsChanged",
                                        "OnCurrentViewChanged",
                                        "OnPlanViewChanged",
                                        "OnSectionViewChanged",
                                        "OnCurrentAnimationChanged",
                                        "OnCurrentSceneChanged",
                                        "OnCurrentSelectionChanged",
                                        "OnCurrentSceneChanging",
                                        "OnCustomChanged"};

// The chunk name of the k-th block (from 0): "script", "script2", ...
std::string ChunkName(std::size_t k)
{
    return k == 0 ? std::string("script") : "script" + std::to_string(k + 1);
}

// The block index of a chunk name, or false when it is none of ours.
bool ChunkIndex(const char *name, std::size_t *k)
{
    if (!name || std::strncmp(name, "script", 6) != 0)
        return false;
    const char *digits = name + 6;
    if (!*digits) {
        *k = 0;
        return true;
    }
    char *end = nullptr;
    // "script2" gives index 1. "script1" is refused because ChunkName never makes it, and
    // "script2x" because text follows the digits.
    long v = std::strtol(digits, &end, 10);
    if (end == digits || *end || v < 2)
        return false;
    *k = static_cast<std::size_t>(v - 1);
    return true;
}

// Line `line` (from 1) of `text`, without its line end; "" when missing.
std::string LineOf(const std::string &text, int line)
{
    if (line < 1)
        return std::string();
    std::size_t start = 0;
    for (int i = 1; i < line; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos)
            return std::string();
        ++start;
    }
    std::size_t end = text.find('\n', start);
    std::string s = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
    return s;
}

// Reads "script[k]:<line>:" at the start of a message.
bool ParsePosition(const std::string &message, std::size_t *chunk, int *line)
{
    std::size_t colon = message.find(':');
    if (colon == std::string::npos || colon > 32)
        return false;
    if (!ChunkIndex(message.substr(0, colon).c_str(), chunk))
        return false;
    const char *p = message.c_str() + colon + 1;
    char *end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p || *end != ':' || v < 1 || v > 0x7fffffff)
        return false;
    *line = static_cast<int>(v);
    return true;
}

// tostring in protected mode: an error value may have a __tostring that
// fails.
int ToText(lua_State *L)
{
    luaL_tolstring(L, 1, nullptr);
    return 1;
}

// The instruction limit the settings store gives, else the default.
std::uint64_t ConfiguredInstructionLimit()
{
    if (!LcUSysRegistry::IsInitialised())
        return tkScriptParser::kDefaultInstructionLimit;
    // -1 stands for a missing value, so a negative stored number also gives the default. A stored
    // 0 is passed on as 0.
    const int stored = LcUSysRegistry::GetInt32(
        tkScriptParser::kSettingsSection, tkScriptParser::kInstructionLimitName, -1, LcUSysRegistry::eUser);
    return stored < 0 ? tkScriptParser::kDefaultInstructionLimit : static_cast<std::uint64_t>(stored);
}

// The time limit the settings store gives, else the default.
double ConfiguredTimeLimit()
{
    if (!LcUSysRegistry::IsInitialised())
        return tkScriptParser::kDefaultTimeLimitSeconds;
    const int stored = LcUSysRegistry::GetInt32(tkScriptParser::kSettingsSection,
                                                tkScriptParser::kTimeLimitName, -1, LcUSysRegistry::eUser);
    return stored < 0 ? tkScriptParser::kDefaultTimeLimitSeconds : stored;
}

// Lua strings may hold any bytes, and an error text need not be UTF-8. Such a text becomes an
// empty string, so the event still goes out with its three arguments.
BSTR NewBstr(const std::string &s)
{
    BSTR b = nullptr;
    if (!LcAuUtf8ToBstr(s.data(), s.size(), &b))
        LcAuUtf8ToBstr("", 0, &b);
    return b;
}
} // namespace

// The sink connected to the host object's state events while the parser
// runs. It belongs to the parser, which disconnects it before it goes.
class tkScriptParser::Sink : public IDispatch
{
public:
    explicit Sink(tkScriptParser *owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID__ItkOpStateEvents)
            return E_NOINTERFACE;
        *out = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    // Lives as long as the parser; the point's references are not counted.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRESULT GetIDsOfNames(const OLECHAR *const *, unsigned, DISPID *) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, std::uint16_t, DISPPARAMS *params, VARIANT *, EXCEPINFO *, unsigned *) override
    {
        m_owner->OnHostEvent(id, params);
        return S_OK;
    }
    const LcAuMemberTable *GetTypeInfo() const override { return nullptr; }

private:
    tkScriptParser *m_owner;
};

HRESULT tkScriptParser::CreateInstance(tkScriptParser **out)
{
    if (!out)
        return E_POINTER;
    *out = new (std::nothrow) tkScriptParser;
    return *out ? S_OK : E_OUTOFMEMORY;
}

namespace
{
// Hosts create the parser by its class through the module.
const bool kCreatorSet = [] {
    tkControlModule::SetCreator(CLSID_tkScriptParser, [](REFIID iid, void **out) -> HRESULT {
        tkScriptParser *parser = nullptr;
        HRESULT hr = tkScriptParser::CreateInstance(&parser);
        if (hr != S_OK)
            return hr;
        // QueryInterface takes a reference of its own, and the Release drops the one from
        // creation. If the interface is refused, that Release destroys the parser.
        hr = parser->QueryInterface(iid, out);
        parser->Release();
        return hr;
    });
    return true;
}();
} // namespace

tkScriptParser::tkScriptParser()
    : LcAuDispatchImpl<ItkScriptParser>(kItkScriptParserTable),
      m_events(static_cast<ItkScriptParser *>(this), DIID__ItkScriptParserEvents), m_container(this)
{}

tkScriptParser::~tkScriptParser()
{
    // Counts the parser out of tkScriptActivity first. The connection is then ended before the
    // sink is deleted, because the host's connection point still holds the sink's address.
    SetState(State::Disconnected);
    Disconnect();
    delete m_sink;
    // The Lua state goes first: its objects hold references the named
    // object may need while they are released.
    m_lua.reset();
    if (m_object)
        m_object->Release();
}

std::uint64_t tkScriptParser::GetInstructionLimit() const
{
    return m_lua ? m_lua->GetInstructionLimit() : 0;
}

bool tkScriptParser::SetTimeLimit(double seconds)
{
    if (!m_lua)
        return false;
    m_lua->SetTimeLimit(seconds);
    return true;
}

double tkScriptParser::GetTimeLimit() const
{
    return m_lua ? m_lua->GetTimeLimit() : 0;
}

lua_State *tkScriptParser::GetLuaState() const
{
    return m_lua ? m_lua->GetState() : nullptr;
}

bool tkScriptParser::SetLimits(std::uint64_t instructions, std::size_t memoryBytes)
{
    // The limits live in the engine. Before CreateEngine there is nowhere to keep them, so the
    // call changes nothing and answers false; CreateEngine starts with the limits of the settings
    // store.
    if (!m_lua)
        return false;
    m_lua->SetInstructionLimit(instructions);
    m_lua->SetMemoryLimit(memoryBytes);
    return true;
}

void *tkScriptParser::QueryOtherInterface(REFIID iid)
{
    if (iid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer *>(&m_container);
    return nullptr;
}

HRESULT tkScriptParser::Container::QueryInterface(REFIID iid, void **out)
{
    // The container has no count of its own. A reference to it is a reference to the parser, which
    // keeps the parser alive while a host holds only the container.
    return m_owner->QueryInterface(iid, out);
}

std::uint32_t tkScriptParser::Container::AddRef()
{
    return m_owner->AddRef();
}

std::uint32_t tkScriptParser::Container::Release()
{
    return m_owner->Release();
}

HRESULT tkScriptParser::Container::FindConnectionPoint(REFIID iid, IConnectionPoint **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != DIID__ItkScriptParserEvents)
        return CONNECT_E_NOCONNECTION;
    *out = &m_owner->m_events;
    (*out)->AddRef();
    return S_OK;
}

bool tkScriptParser::RefuseMember(void *self, const LcAuMemberTable &table, DISPID id)
{
    // True means refused. The flag is read at each call, so changing it affects an engine that
    // already exists. One of the two effects is enough for a refusal.
    if (static_cast<tkScriptParser *>(self)->m_script_saving)
        return false;
    return (table.EffectsOf(id) & kRefusedEffects) != 0;
}

HRESULT tkScriptParser::CreateEngine(BSTR)
{
    if (m_lua)
        return S_FALSE;
    // The engine is set up in a local pointer and moved to m_lua at the end, so a failed creation
    // leaves the parser without one and CreateEngine can be called again.
    std::unique_ptr<LcAuLua> lua(new (std::nothrow) LcAuLua);
    if (!lua || !lua->GetState())
        return E_OUTOFMEMORY;
    lua_State *L = lua->GetState();
    // Only the base, string, table and math libraries.
    for (const char *name :
         {"coroutine", "utf8", "require", "package", "io", "os", "debug", "dofile", "loadfile"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    LcOcomScriptPatterns::Install(L);
    lua->SetMemoryLimit(kMemoryLimit);
    lua->SetInstructionLimit(ConfiguredInstructionLimit());
    lua->SetTimeLimit(ConfiguredTimeLimit());
    lua->SetMemberFilter(&tkScriptParser::RefuseMember, this);
    lua_newtable(L);
    // luaL_ref takes the table off the stack and gives the registry key under which LoadScript and
    // Run find the queue.
    m_queue = luaL_ref(L, LUA_REGISTRYINDEX);
    m_lua = std::move(lua);
    // Set after m_lua, so that a thread which sees the flag also finds the engine.
    m_has_engine.store(true);
    if (m_named && m_object) {
        LcAuPtr<IDispatch> d;
        m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(d.Out()));
        m_lua->SetGlobal("m_state", d.Get());
    }
    return S_OK;
}

void tkScriptParser::TakeBackKill()
{
    // ThreadSafeKill only marks the kill and interrupts the engine. Disconnecting from the host's
    // object is left to the next call here, on the thread that uses the parser. exchange lets one
    // caller do this once per kill. The engine must exist, which callers check beforehand.
    if (!m_killed.exchange(false))
        return;
    Disconnect();
    // From here LoadScript runs a block at once instead of queueing it, because the state is no
    // longer Initialised.
    SetState(State::Disconnected);
    m_lua->ClearInterrupt();
}

int tkScriptParser::MessageHandler(lua_State *L)
{
    tkScriptParser *self = static_cast<tkScriptParser *>(lua_touserdata(L, lua_upvalueindex(1)));
    self->m_error_line = 0;
    lua_Debug ar;
    // lua_pcall calls this before the stack unwinds, so the failing frames can still be walked.
    // Frames of C functions have no current line and are passed over until one from a loaded block
    // is found. This gives a line even for an error raised inside an object's member.
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        if (!lua_getinfo(L, "Sl", &ar))
            break;
        std::size_t k = 0;
        if (ar.currentline > 0 && ar.source && ar.source[0] == '=' && ChunkIndex(ar.source + 1, &k)) {
            self->m_error_line = ar.currentline;
            self->m_error_chunk = k;
            break;
        }
    }
    // The error value is still on top and is returned unchanged; only the position is noted on the
    // side.
    return 1;
}

bool tkScriptParser::Execute(int args, int results)
{
    lua_State *L = m_lua->GetState();
    // The caller has pushed the function and then its arguments. With two arguments and a stack
    // height of 3 the function is at 1; the handler goes in at 1 and pushes it to 2. On success
    // the results are left on the stack, on failure nothing of the call is.
    const int base = lua_gettop(L) - args;
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &tkScriptParser::MessageHandler, 1);
    lua_insert(L, base);
    m_error_line = 0;
    m_error_chunk = 0;
    // The instruction limit counts from each call of the host.
    if (m_running == 0)
        m_lua->ResetInstructionCount();
    // Counts nesting: a state event may call a handler while a block is still running. The inner
    // call shares the instruction count of the outermost one and does not restart it.
    ++m_running;
    int status;
    {
        // Both scopes end right after the call, before an error is reported to the host's sinks.
        tkScriptActivity::Scope active(Owner());
        LcAuLua::MemoryLimitScope counts(m_lua.get(), true);
        status = lua_pcall(L, args, results, base);
    }
    if (--m_running == 0)
        m_lua->EndCall();
    lua_remove(L, base);
    if (status == LUA_OK)
        return true;
    // A kill is no script error.
    if (m_lua->IsInterrupted()) {
        // Only the error value is dropped and no event is fired. LoadScript and Run see m_killed
        // and answer kScriptKilled.
        lua_pop(L, 1);
        return false;
    }
    std::string message = "error value without a text";
    lua_pushcfunction(L, ToText);
    lua_insert(L, -2);
    // The text is copied before the pop below, since Lua may free the string once it is off the
    // stack. If the conversion fails, the default text stays.
    if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING)
        message = lua_tostring(L, -1);
    lua_pop(L, 1);
    // A library call stopped by the time limit ends with a memory error:
    // the limit is the cause. Say where the limit comes from, so that
    // whoever runs the script knows what to raise.
    const char *setting = nullptr;
    if (m_lua->IsTimeLimitReached()) {
        if (message.find("time limit reached") == std::string::npos)
            message = m_lua->GetLimitMessage();
        setting = kTimeLimitName;
    } else if (m_lua->IsLimitReached()) {
        setting = kInstructionLimitName;
    }
    if (setting)
        message += std::string(" (the limit is the setting ") + kSettingsSection + "\\" + setting + ")";
    ReportError(kRuntimeSource, message, m_error_line, m_error_chunk);
    return false;
}

void tkScriptParser::ReportError(const char *source, const std::string &message, int line, std::size_t chunk)
{
    // Separate variables, so a message that parses only in part leaves the caller's position
    // untouched.
    std::size_t atChunk = 0;
    int atLine = 0;
    std::string description = message;
    if (ParsePosition(message, &atChunk, &atLine)) {
        chunk = atChunk;
        line = atLine;
    } else if (line > 0) {
        description = ChunkName(chunk) + ":" + std::to_string(line) + ": " + message;
    }
    Fire(source, description, chunk < m_chunks.size() ? LineOf(m_chunks[chunk], line) : std::string());
}

void tkScriptParser::Fire(const std::string &source, const std::string &description, const std::string &line)
{
    VARIANT args[3];
    // Positional arguments go last first.
    args[2].vt = VT_BSTR;
    args[2].bstrVal = NewBstr(source);
    args[1].vt = VT_BSTR;
    args[1].bstrVal = NewBstr(description);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = NewBstr(line);
    DISPPARAMS params = {args, nullptr, 3, 0};
    // A sink may release the parser from inside its handler.
    AddRef();
    m_events.GetPoint().Fire(kScriptParserEvent_OnScriptError, &params);
    // The strings belong to args and are freed here, so a handler that wants to keep one has to
    // copy it.
    for (VARIANT &v : args)
        VariantClear(&v);
    Release();
}

HRESULT tkScriptParser::LoadScript(BSTR script)
{
    if (!HasEngine())
        return E_UNEXPECTED;
    TakeBackKill();
    std::string text;
    // Refused before the block gets a number. A null script counts as an empty text.
    if (script && !LcAuBstrToUtf8(script, &text))
        return E_INVALIDARG;
    lua_State *L = m_lua->GetState();
    const std::size_t k = m_chunks.size();
    // Kept even if the text fails to compile, so that index k and the name ChunkName(k) stay in
    // step and ReportError can quote the failing line.
    m_chunks.push_back(text);
    // The leading '=' makes Lua use the name as it is in its messages, which is the form
    // ParsePosition reads.
    const std::string name = "=" + ChunkName(k);
    // Text only: a precompiled chunk is refused.
    if (luaL_loadbufferx(L, text.data(), text.size(), name.c_str(), "t") != LUA_OK) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load the script";
        lua_pop(L, 1);
        ReportError(kCompileSource, message, 0, k);
        return SCRIPT_E_REPORTED;
    }
    if (m_state == State::Initialised) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_queue);
        // Puts the queue below the compiled function, so the function is on top when lua_rawseti
        // stores it. With two blocks waiting it goes to index 3.
        lua_insert(L, -2);
        lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2) + 1));
        lua_pop(L, 1);
        return S_OK;
    }
    if (Execute(0))
        return S_OK;
    // The kill stays marked here; the next host call into the parser takes it back.
    return m_killed.load() ? kScriptKilled : SCRIPT_E_REPORTED;
}

HRESULT tkScriptParser::Run()
{
    if (!HasEngine())
        return E_UNEXPECTED;
    TakeBackKill();
    lua_State *L = m_lua->GetState();
    // Set before the blocks run, so a LoadScript made from inside a block runs its text at once
    // instead of adding it to the queue.
    SetState(State::Connected);
    // The queued blocks, in the order they came, each once.
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_queue);
    // A fresh table replaces the queue under the same key before the first block runs. A nested
    // Run then finds nothing to repeat, and the blocks left over after a kill are not run later.
    lua_newtable(L);
    lua_rawseti(L, LUA_REGISTRYINDEX, m_queue);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = 1; i <= n && !m_killed.load(); ++i) {
        lua_rawgeti(L, -1, i);
        // The result is ignored on purpose: a failing block has reported itself through
        // OnScriptError, and the next one still runs. S_OK below therefore does not mean that no
        // block failed.
        Execute(0);
    }
    lua_pop(L, 1);
    // A kill while the blocks ran: the host learns it from the answer, as
    // from LoadScript's.
    if (m_killed.load()) {
        TakeBackKill();
        return kScriptKilled;
    }
    // The sink is connected after the blocks, once they have defined their handlers. On a first
    // Run, events raised by the blocks themselves do not reach the script.
    Connect();
    return S_OK;
}

HRESULT tkScriptParser::Stop()
{
    if (!HasEngine())
        return E_UNEXPECTED;
    // Ends the events only. The engine and the script's globals remain, so CallGlobal still works
    // and a later Run connects again.
    Disconnect();
    SetState(State::Disconnected);
    return S_OK;
}

HRESULT tkScriptParser::AddObject(BSTR name, IUnknown *object)
{
    if (!HasEngine())
        return E_UNEXPECTED;
    // The new reference is taken before the old one is dropped, so adding the same object again
    // cannot destroy it in between.
    if (object)
        object->AddRef();
    if (m_object)
        m_object->Release();
    m_object = object;
    // SysStringLen counts the whole BSTR, so a name with characters beyond these seven is not
    // accepted.
    const bool isState = LcAuNarrowBstr(name) == "m_state" && SysStringLen(name) == 7;
    const bool first = !m_named && isState;
    if (first)
        m_named = true;
    // Once m_state has been named, each later call replaces it whatever name is given, although
    // the answer is then E_NOTIMPL.
    if (m_named) {
        // The script's later lookups of m_state find the object kept last.
        LcAuPtr<IDispatch> d;
        if (m_object)
            m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(d.Out()));
        m_lua->SetGlobal("m_state", d.Get());
    }
    return first ? S_OK : E_NOTIMPL;
}

HRESULT tkScriptParser::ThreadSafeKill()
{
    if (!HasEngine())
        return E_UNEXPECTED;
    // Marked before the interrupt, so a call that unwinds because of it already finds m_killed set
    // and answers kScriptKilled.
    m_killed.store(true);
    m_lua->Interrupt();
    // A killed script's handlers no longer run; what still unwinds counts
    // for as long as it runs (Execute).
    CountActive(false);
    return S_OK;
}

HRESULT tkScriptParser::GetScriptDispatch(BSTR, IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!HasEngine())
        return E_UNEXPECTED;
    *result = new (std::nothrow) tkScriptGlobals(this);
    return *result ? S_OK : E_OUTOFMEMORY;
}

void tkScriptParser::SetState(State state)
{
    // Connected, the script's handlers may run at any time: it counts as
    // running until it is stopped or killed.
    CountActive(state == State::Connected);
    m_state = state;
}

void tkScriptParser::CountActive(bool active)
{
    // Under the lock: a kill from another thread may count the parser out
    // while this thread counts it in.
    const LcOpState *owner = active ? Owner() : nullptr;
    std::lock_guard<std::mutex> lock(m_count_lock);
    // Makes repeated calls harmless: after a kill TakeBackKill counts out a second time, and that
    // does nothing.
    if (active == m_counted_active)
        return;
    if (active) {
        // Remembered for Leave, because AddObject may change the object in the meantime and the
        // count must come off the same entry.
        m_counted_owner = owner;
        tkScriptActivity::Enter(owner);
    } else {
        tkScriptActivity::Leave(m_counted_owner);
    }
    m_counted_active = active;
}

const LcOpState *tkScriptParser::Owner() const
{
    // Null makes tkScriptActivity count the script for every state. The answer carries no
    // reference, and the count uses it only as a key.
    if (!m_object)
        return nullptr;
    LcAuPtr<IDispatch> d;
    if (FAILED(m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(d.Out()))))
        return nullptr;
    return tkOpState::Unwrap(d.Get(), false);
}

void tkScriptParser::Connect()
{
    // A second call while connected does nothing. An object without state events is no error
    // either; the script then simply gets none.
    if (m_sink_point || !m_object)
        return;
    LcAuPtr<IConnectionPointContainer> container;
    if (FAILED(m_object->QueryInterface(IID_IConnectionPointContainer,
                                        reinterpret_cast<void **>(container.Out()))))
        return;
    IConnectionPoint *point = nullptr;
    if (FAILED(container->FindConnectionPoint(DIID__ItkOpStateEvents, &point)) || !point)
        return;
    if (!m_sink)
        m_sink = new Sink(this);
    if (FAILED(point->Advise(m_sink, &m_sink_cookie))) {
        point->Release();
        return;
    }
    // The reference from FindConnectionPoint is kept until Disconnect. A non-null m_sink_point
    // thus means that Advise succeeded and m_sink_cookie is valid.
    m_sink_point = point;
}

void tkScriptParser::Disconnect()
{
    if (!m_sink_point)
        return;
    IConnectionPoint *point = m_sink_point;
    // Cleared before Unadvise, so a nested call that arrives meanwhile returns at once instead of
    // disconnecting twice.
    m_sink_point = nullptr;
    point->Unadvise(m_sink_cookie);
    point->Release();
}

void tkScriptParser::OnHostEvent(DISPID id, const DISPPARAMS *params)
{
    if (m_state != State::Connected || m_killed.load() || !m_lua)
        return;
    if (id < 1 || id >= DISPID(sizeof kStateEvents / sizeof kStateEvents[0]))
        return;
    lua_State *L = m_lua->GetState();
    // Id 7 looks for the global function m_state_OnCurrentSelectionChanged. A script that does not
    // define it ignores the event.
    const std::string handler = std::string("m_state_") + kStateEvents[id];
    if (lua_getglobal(L, handler.c_str()) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        return;
    }
    int args = 0;
    const unsigned n = params ? params->cArgs : 0;
    // Makes room for the arguments and for the message handler that Execute pushes.
    if (!lua_checkstack(L, int(n) + 2)) {
        lua_pop(L, 1);
        return;
    }
    for (unsigned i = 0; i < n; ++i) {
        // Positional arguments come last first.
        if (!LcAuLua::PushVariant(L, params->rgvarg[n - 1 - i]))
            lua_pushnil(L);
        ++args;
    }
    // A handler may cause the host to drop its last reference; this one keeps the parser until
    // Execute has finished with it.
    AddRef();
    Execute(args);
    Release();
}

// For callers that have put the function and its arguments on the Lua stack themselves. Unlike
// Execute it fires no OnScriptError but hands the text back in `error`. On success the results
// stay on the stack; on a failed call the error value has been removed.
bool tkScriptParser::CallFunction(int args, int results, std::string *error)
{
    if (!m_lua)
        return false;
    lua_State *L = m_lua->GetState();
    // Clears an earlier kill, which would otherwise stop this call as well. A kill during the call
    // still ends it.
    TakeBackKill();
    if (m_running == 0)
        m_lua->ResetInstructionCount();
    ++m_running;
    int status;
    {
        LcAuLua::MemoryLimitScope counts(m_lua.get(), true);
        status = lua_pcall(L, args, results, 0);
    }
    if (--m_running == 0)
        m_lua->EndCall();
    if (status == LUA_OK)
        return true;
    std::string message = m_lua->IsInterrupted() ? "script stopped" : "error value without a text";
    // After an interrupt the error value is not converted, as ToText would have to run in the
    // interrupted engine.
    if (!m_lua->IsInterrupted()) {
        lua_pushcfunction(L, ToText);
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING)
            message = lua_tostring(L, -1);
    }
    lua_pop(L, 1);
    if (m_lua->IsTimeLimitReached() && message.find("time limit reached") == std::string::npos)
        message = m_lua->GetLimitMessage();
    if (error)
        *error = message;
    return false;
}

HRESULT tkScriptParser::CallGlobal(const std::string &name, bool call, const DISPPARAMS *params,
                                   VARIANT *result)
{
    if (!m_lua)
        return E_UNEXPECTED;
    lua_State *L = m_lua->GetState();
    // Each way out sets the stack back to this height, whatever was pushed in between.
    const int top = lua_gettop(L);
    lua_getglobal(L, name.c_str());
    if (!call) {
        HRESULT hr = S_OK;
        if (result) {
            VariantInit(result);
            if (!LcAuLua::ToVariant(L, -1, result))
                hr = DISP_E_TYPEMISMATCH;
        }
        lua_settop(L, top);
        return hr;
    }
    // Only a real function is called; a table with a __call metamethod is answered as a missing
    // member.
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_settop(L, top);
        return DISP_E_MEMBERNOTFOUND;
    }
    const unsigned n = params ? params->cArgs : 0;
    if (!lua_checkstack(L, int(n) + 2)) {
        lua_settop(L, top);
        return E_OUTOFMEMORY;
    }
    for (unsigned i = 0; i < n; ++i)
        if (!LcAuLua::PushVariant(L, params->rgvarg[n - 1 - i]))
            lua_pushnil(L);
    TakeBackKill();
    AddRef();
    // Asks for exactly one result, so a function that returns nothing yields nil and further
    // results are dropped.
    const bool ok = Execute(int(n), 1);
    HRESULT hr = ok ? S_OK : DISP_E_EXCEPTION;
    if (ok && result) {
        VariantInit(result);
        // The function has already run at this point; a type mismatch concerns its result only,
        // and its effects stand.
        if (!LcAuLua::ToVariant(L, -1, result))
            hr = DISP_E_TYPEMISMATCH;
    }
    lua_settop(L, top);
    // Comes after the last use of the Lua state, since it may destroy the parser.
    Release();
    return hr;
}
