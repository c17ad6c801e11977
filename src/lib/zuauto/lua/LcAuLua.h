// LcAuLua: Lua 5.4 scripts over automation objects. Each object is a
// userdata holding one reference to its IDispatch; indexing it looks the
// name up in the object's member table (late binding), so
//
//     obj.Value = 3           -- property put
//     local v = obj.Value     -- property get
//     local r, out = obj:Scale(2)   -- method; out arguments follow the result
//     obj(...)                -- the object's default member (DISPID_VALUE)
//
// A property that takes indexes is a value of its own that is indexed in
// turn, one index at a time:
//
//     obj.SelectionHidden[sel] = true      -- put with an index
//     local h = obj.SelectionHidden[sel]   -- get with an index
//     obj.PluginOption[name][option] = 2   -- two indexes
//     local h2 = obj:SelectionHidden(sel)  -- a get may still be called
//
// A collection (an object with a Count and a one-argument Item) answers
// #coll (its Count) and pairs(coll) (its positions from 1 with their
// items), and the enumerator its _NewEnum hands out is a function giving
// the next item at each call: `for item in coll._NewEnum do … end`.
//
// An argument given as nil is left out (the member sees
// DISP_E_PARAMNOTFOUND). A member's failure is a Lua error whose value is a
// table with `description`, `code` and `source` (its tostring is
// "description (0x80040000)"); a failure Invoke answers itself names the
// member and the argument at fault.
//
// Scripts are outside input: the state has no io, os, package or debug
// library, no loadfile/dofile, and loads text only (bytecode is refused,
// also through `load`). An instruction limit and a time limit end a script
// that runs too long with an error.
//
// The instruction count is looked at every kHookStep VM instructions and
// cannot see work done inside one library call (string.rep, gsub), so the
// time limit is kept by two means: a watchdog thread reads the processor
// clock while the host's call into the script runs, and the instruction
// limit's hook, where there is one, reads it now and then (a hook of its
// own would make plain Lua twice as slow). Once the time is up (or the
// script is stopped with Interrupt) every VM instruction fails and the
// state refuses the script any new memory, which ends a library call at
// its next allocation; the library functions that loop without allocating
// (string.rep of an empty text, table.move, table.insert and table.remove
// over a length a script gives) are replaced by forms that look at the
// stop as they go, and coroutines, which the watchdog cannot reach, count
// with a hook of their own. Two library calls still run on unchecked:
// table.sort, bounded by the number of elements the memory limit allows,
// and Lua's pattern matcher, which a host bounds itself (the control's
// script parser does).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "dispatch/LcAuDispatch.h"

struct lua_State;
class LcAuMemberTable;

class LcAuLua
{
public:
    LcAuLua();
    ~LcAuLua();
    LcAuLua(const LcAuLua &) = delete;
    LcAuLua &operator=(const LcAuLua &) = delete;

    lua_State *GetState() const { return m_state; }
    // 0 for none; else a script that runs more VM instructions fails, and
    // keeps failing at every later instruction until the count starts
    // afresh, so pcall cannot catch the limit and go on.
    void SetInstructionLimit(std::uint64_t count);
    std::uint64_t GetInstructionLimit() const { return m_limit; }
    // Whether the running script (or the last one) went past the limit.
    bool IsLimitReached() const { return m_limit && m_used > m_limit; }
    // Starts the count of the limits afresh, instructions and processor
    // time (Run does; a host that runs functions of its own calls it before
    // each, on the thread that runs them, and EndCall after).
    void ResetInstructionCount();
    // The host's call into the script has ended: the watchdog rests until
    // the next ResetInstructionCount. What the call reached stays readable.
    void EndCall();

    // 0 for none; else a host's call into the script (from
    // ResetInstructionCount) that uses more seconds of processor time fails
    // with "time limit reached", and keeps failing as the instruction limit
    // does. Counts the time of the thread that runs the script, including
    // what the members it calls do there.
    void SetTimeLimit(double seconds);
    double GetTimeLimit() const { return m_time_limit; }
    // Whether the running script (or the last one) went past the time limit.
    bool IsTimeLimitReached() const { return m_time_up.load(); }
    // The message a limit that was reached gives ("instruction limit
    // reached: …", "time limit reached: …"); empty when none was.
    std::string GetLimitMessage() const;
    // The clock the time limit reads: processor seconds used so far by the
    // thread that runs the script. It is read on that thread (by the hook)
    // and on the watchdog's, so it must be safe to call from both. Null
    // puts back the default, the processor clock of the thread that last
    // called ResetInstructionCount. For tests, which move time themselves.
    using ProcessorClock = double (*)(void *context);
    void SetClock(ProcessorClock clock, void *context);
    // 0 for none; else the most bytes the script's own values may take (a
    // script that asks for more gets a memory error). The limit counts
    // while script code runs: within Run, and within a host's call into
    // script code made under a MemoryLimitScope that turns it on. It does
    // not count while the host puts values of its own into the state
    // outside any protected call (an event's arguments, a global), where a
    // memory error would have nothing to catch it, nor while the binding
    // copies a member's results; it counts again for any script code that
    // a member sets off (an event handler).
    void SetMemoryLimit(std::size_t bytes) { m_memory_limit = bytes; }
    // Whether the memory limit counts, for the life of the scope; scopes
    // nest, and the outer setting comes back at the end. Lua raises errors
    // with longjmp, which skips destructors: a scope belongs only in a
    // function that no Lua error can leave, around a protected call.
    class MemoryLimitScope
    {
    public:
        MemoryLimitScope(LcAuLua *lua, bool counts);
        ~MemoryLimitScope();
        MemoryLimitScope(const MemoryLimitScope &) = delete;
        MemoryLimitScope &operator=(const MemoryLimitScope &) = delete;

    private:
        LcAuLua *m_lua;
        bool m_saved;
    };
    // Stops the running script at its next VM instruction with the error
    // "script stopped" (a library call at its next allocation); may be
    // called from any thread. The stop holds for every later instruction
    // until ClearInterrupt, so a script cannot catch it with pcall and go
    // on.
    void Interrupt();
    bool IsInterrupted() const { return m_interrupt.load(); }
    // Takes the stop back (on the script's thread, while no script runs).
    void ClearInterrupt();
    // A member a script may not reach: `refuse` answers true for a member
    // (its object's table and its identifier) it refuses, and indexing or
    // calling it raises "member 'X' is refused to scripts". Hosts judge a
    // member by what it does (LcAuMember::effects), never by its name.
    // Null refuses nothing.
    using MemberFilter = bool (*)(void *context, const LcAuMemberTable &table, DISPID id);
    void SetMemberFilter(MemberFilter refuse, void *context)
    {
        m_filter = refuse;
        m_filter_context = context;
    }
    // Makes `object` the global `name` (null sets nil).
    bool SetGlobal(const char *name, IDispatch *object);

    // Runs a script text. On failure GetError has the message and
    // GetErrorCode the code of an automation error (0 for other errors).
    bool Run(const char *script, std::size_t length, const char *chunkName = "script");
    bool Run(const std::string &script) { return Run(script.data(), script.size()); }
    const std::string &GetError() const { return m_error; }
    HRESULT GetErrorCode() const { return m_error_code; }

    // Binding primitives (for other bindings built on this one). PushVariant
    // answers false, pushing nothing, for a value Lua cannot hold. ToVariant
    // converts the value at `index`; false for a value with no VARIANT form.
    static void PushObject(lua_State *L, IDispatch *object);
    static bool PushVariant(lua_State *L, const VARIANT &value);
    static bool ToVariant(lua_State *L, int index, VARIANT *out);

private:
    lua_State *m_state = nullptr;
    std::uint64_t m_limit = 0;
    std::uint64_t m_used = 0;
    std::string m_error;
    HRESULT m_error_code = 0;

    std::atomic<bool> m_interrupt{false};
    MemberFilter m_filter = nullptr;
    void *m_filter_context = nullptr;

    std::size_t m_memory_limit = 0;
    std::size_t m_memory_used = 0;
    bool m_memory_counts = false;
    // Lets the hook make the text of its error while growth is refused.
    bool m_raising = false;

    // The time limit. The watchdog's view (start, armed, limit, clock) is
    // under m_watch_lock, which ResetInstructionCount, EndCall and a trip
    // of the watchdog take, so that a trip never lands on a later call.
    double m_time_limit = 0;
    std::atomic<bool> m_time_up{false};
    ProcessorClock m_clock = nullptr;
    void *m_clock_context = nullptr;
    clockid_t m_thread_clock = CLOCK_THREAD_CPUTIME_ID;
    double m_time_start = 0;
    int m_hooks_since_clock = 0;
    std::mutex m_watch_lock;
    std::condition_variable m_watch_wake;
    bool m_watch_armed = false;
    bool m_watch_quit = false;
    std::thread m_watchdog;

    // Once the script is to stop (a stop, or the time is up) every
    // instruction fails and the allocator refuses the script's growth, so
    // that a library call ends too.
    bool IsStopping() const
    {
        return m_interrupt.load(std::memory_order_relaxed) || m_time_up.load(std::memory_order_relaxed);
    }
    double ReadClock();
    // The count hook as the limits and a stop want it.
    void ArmHook();
    // Marks the time as up and makes every instruction fail (any thread).
    void TripTime();
    void Watch();
    static double ThreadClock(void *self);
    static void CountHook(lua_State *L, struct lua_Debug *ar);
    // Raises `text` as the script's error, at the script's position.
    static int RaiseStop(lua_State *L, const char *text);
    static void *Allocate(void *self, void *block, std::size_t oldSize, std::size_t newSize);
    friend bool LcAuLuaRefused(lua_State *L, const LcAuMemberTable &table, DISPID id);
    friend void LcAuLuaCheckStop(lua_State *L);
    friend void LcAuLuaHookThread(lua_State *L, lua_State *thread);
};
