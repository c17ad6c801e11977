// tkScriptParser: runs Lua script text against one host object, which the
// script reaches as the global m_state, and tells the host of script errors
// through the OnScriptError event (source, description, text of the failing
// line). The description opens with "script:<line>:", the line numbering
// luac5.4 uses, so a host can point at the line.
//
// Life of a script: LoadScript compiles a block; before Run it is queued,
// after Run it runs at once. Run runs the queued blocks and connects a sink
// to the host object's state events, which calls the script's global
// functions m_state_<Event> (m_state_OnCurrentSelectionChanged, ...); Stop
// disconnects it. ThreadSafeKill may come from any thread: it stops the
// running script at its next instruction and disconnects the sink; the
// LoadScript or Run whose script it stopped answers kScriptKilled, and the
// next one starts afresh.
//
// Scripts are outside input. They get only the base, string, table and math
// libraries (no io, os, package, debug, coroutine, dofile, loadfile,
// require), load text only (string.dump is gone and bytecode is refused),
// run under a memory limit, an instruction limit and a time limit (a script
// past one is stopped with an OnScriptError; pcall cannot catch it), and
// cannot reach
// the members that write files or load code - those their member tables
// mark so (kLcAuWritesFile, kLcAuLoadsCode), whatever their names - unless
// the host turned script saving on. Lua patterns are bounded (see
// LcOcomScriptPatterns.h).
// While a script runs - from Run until Stop or a kill, and during every
// call into its code - the control of the state it runs against treats its
// callers as untrusted (tkScriptActivity).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ItkScriptParser.h"
#include "control/tkControlModule.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "events/LcAuConnectionPointContainer.h"

class LcAuLua;
class LcOpState;
struct lua_State;

// {4523CB78-C638-4188-8643-5EFEEDA3AA39}
constexpr IID DIID__ItkScriptParserEvents = {
    0x4523CB78, 0xC638, 0x4188, {0x86, 0x43, 0x5E, 0xFE, 0xED, 0xA3, 0xAA, 0x39}};
// The dispatch id of OnScriptError.
constexpr DISPID kScriptParserEvent_OnScriptError = 1;
// A script error was reported to the host through OnScriptError.
constexpr HRESULT SCRIPT_E_REPORTED = static_cast<HRESULT>(0x80020101u);
// A script was stopped by ThreadSafeKill (E_ABORT).
constexpr HRESULT kScriptKilled = static_cast<HRESULT>(0x80004004u);

class tkScriptParser : public LcAuDispatchImpl<ItkScriptParser>
{
public:
    // A new parser with one reference.
    static HRESULT CreateInstance(tkScriptParser **out);

    // The most bytes a script's values may take.
    static constexpr std::size_t kMemoryLimit = std::size_t(256) << 20;

    // Host side only (no script reaches it): lets scripts call the members
    // that write files or load code. Off by default.
    void SetScriptSaving(bool on) { m_script_saving = on; }
    bool GetScriptSaving() const { return m_script_saving; }
    // The most VM instructions one call into the script may run (LoadScript,
    // a block Run starts, an event handler, a function the host calls)
    // unless the settings store says otherwise: about three seconds of
    // plain Lua, far beyond what a script over a model needs, so that a
    // script that never ends is stopped with an error.
    static constexpr std::uint64_t kDefaultInstructionLimit = 1000000000;
    // Where the settings store keeps the limit (a 32-bit integer in the
    // user copy, else the machine copy; 0 for no limit, a negative value
    // for the default). Read when the engine is made.
    static constexpr const char *kSettingsSection = "Script";
    static constexpr const char *kInstructionLimitName = "InstructionLimit";
    // The most seconds of processor time one call into the script may take
    // unless the settings store says otherwise: the instruction limit
    // cannot see work inside library calls (string.rep, gsub, sort), and
    // this bounds it. Ten times what the default instruction limit allows
    // plain Lua, so that only such work meets it. Kept as the instruction
    // limit is, in the same section (0 for none, a negative value for the
    // default).
    static constexpr int kDefaultTimeLimitSeconds = 30;
    static constexpr const char *kTimeLimitName = "TimeLimitSeconds";

    // Host side, after CreateEngine: the most VM instructions one call into
    // the script may run (0: no limit) and the most bytes their values may
    // take (kMemoryLimit by default). False without an engine.
    bool SetLimits(std::uint64_t instructions, std::size_t memoryBytes);
    // The instruction limit in force; 0 without an engine.
    std::uint64_t GetInstructionLimit() const;
    // Host side, after CreateEngine: the most seconds of processor time one
    // call into the script may take (0: no limit). False without an engine.
    bool SetTimeLimit(double seconds);
    // The time limit in force; 0 without an engine.
    double GetTimeLimit() const;
    // The Lua state, for tests and benchmarks; null before CreateEngine.
    lua_State *GetLuaState() const;

    HRESULT CreateEngine(BSTR engine_name) override;
    HRESULT LoadScript(BSTR script) override;
    HRESULT Run() override;
    HRESULT Stop() override;
    HRESULT AddObject(BSTR name, IUnknown *object) override;
    HRESULT ThreadSafeKill() override;
    HRESULT GetScriptDispatch(BSTR name, IDispatch **result) override;

    // Called by the event sink: the state event `id` with its arguments.
    void OnHostEvent(DISPID id, const DISPPARAMS *params);
    // Called by the globals object: runs the global `name` (a function
    // called with `args`, or a value read when `call` is false).
    HRESULT CallGlobal(const std::string &name, bool call, const DISPPARAMS *params, VARIANT *result);
    // Host side: calls the function below its `args` arguments on top of the
    // Lua stack as one call of the host (the instruction limit counts afresh,
    // a kill stops it), leaving `results` values. On failure the error value
    // is popped, its text goes to `error` and the answer is false; nothing is
    // reported through OnScriptError, the caller reports it its own way.
    bool CallFunction(int args, int results, std::string *error);

protected:
    void *QueryOtherInterface(REFIID iid) override;

private:
    class Container : public IConnectionPointContainer
    {
    public:
        explicit Container(tkScriptParser *owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void **out) override;
        std::uint32_t AddRef() override;
        std::uint32_t Release() override;
        HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **out) override;

    private:
        tkScriptParser *m_owner;
    };
    class Sink;
    enum class State
    {
        Initialised, // blocks are queued
        Connected,   // blocks run at once, events reach the script
        Disconnected // blocks run at once, events do not
    };

    tkScriptParser();
    ~tkScriptParser() override;

    bool HasEngine() const { return m_has_engine.load(); }
    // Takes back a kill that came while no script ran, on this thread.
    void TakeBackKill();
    // Runs the function on top of the stack with `args` arguments below it
    // (popped); a failure fires OnScriptError. False on failure.
    bool Execute(int args, int results = 0);
    // Fires OnScriptError for a message "script[k]:<line>: ...".
    void ReportError(const char *source, const std::string &message, int line, std::size_t chunk);
    void Fire(const std::string &source, const std::string &description, const std::string &line);
    // Every change of m_state goes through here, which keeps the process's
    // count of running scripts.
    void SetState(State state);
    // Counts the parser in or out of tkScriptActivity as connected.
    void CountActive(bool active);
    // The review state behind the named object, which the script runs
    // against; null when it is none of this module's states.
    const LcOpState *Owner() const;
    void Connect();
    void Disconnect();
    static bool RefuseMember(void *self, const LcAuMemberTable &table, DISPID id);
    static int MessageHandler(lua_State *L);

    LcAuConnectionPointObject m_events;
    Container m_container;
    std::unique_ptr<LcAuLua> m_lua;
    std::atomic<bool> m_has_engine{false};
    std::atomic<bool> m_killed{false};
    State m_state = State::Initialised;
    // Whether this parser counts in tkScriptActivity as connected, and for
    // which state; a kill from another thread takes it back.
    std::mutex m_count_lock;
    bool m_counted_active = false;
    const LcOpState *m_counted_owner = nullptr;
    IUnknown *m_object = nullptr; // the named object, one reference
    bool m_named = false;
    bool m_script_saving = false;
    int m_running = 0;
    Sink *m_sink = nullptr;
    IConnectionPoint *m_sink_point = nullptr;
    std::uint32_t m_sink_cookie = 0;
    // The text of every block loaded, for the failing line's text.
    std::vector<std::string> m_chunks;
    // Registry reference of the queued blocks (a sequence).
    int m_queue = 0;
    // Where the last run-time error was raised (0: not known).
    int m_error_line = 0;
    std::size_t m_error_chunk = 0;
};
