// The time limit of a script: on a clock the test moves, a script past its
// processor seconds stops with "time limit reached", whatever it catches,
// also when it is stuck inside one library call that no VM instruction
// interrupts (the watchdog's case); the next run starts afresh. The table
// functions that loop in C still do what Lua's own do.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

extern "C" {
#include <lua.h>
}

#include "lua/LcAuLua.h"

namespace
{

// A processor clock that moves only when the script says so:
// `advance(seconds)` in the script.
struct TestClock
{
    std::atomic<double> now{0};
    static double Read(void *self) { return static_cast<TestClock *>(self)->now.load(); }
};

struct TimedScript
{
    LcAuLua lua;
    TestClock clock;
    explicit TimedScript(double limit)
    {
        lua.SetClock(&TestClock::Read, &clock);
        lua.SetTimeLimit(limit);
        lua_State *L = lua.GetState();
        lua_pushlightuserdata(L, &clock);
        lua_pushcclosure(
            L,
            [](lua_State *S) -> int {
                TestClock *c = static_cast<TestClock *>(lua_touserdata(S, lua_upvalueindex(1)));
                c->now.store(c->now.load() + lua_tonumber(S, 1));
                return 0;
            },
            1);
        lua_setglobal(L, "advance");
    }
};

constexpr const char *kTimeMessage = "time limit reached: the script ran more than 5 s of processor time";

TEST(LuaTimeLimit, AScriptPastItsProcessorTimeStopsWhateverItCatches)
{
    const char *cases[] = {
        // The hook's own look at the clock.
        "advance(6) while true do end",
        "advance(6) while true do pcall(function() while true do end end) end",
        "advance(6) local n = 0 while true do n = n + #tostring(n) end",
        // Stuck in one library call, with no VM instruction to hook: only
        // the watchdog sees the time, and the allocator's refusal ends the
        // call (each step makes the text of a new number).
        "advance(6) table.concat(setmetatable({}, {__index = table.concat}), '', 1, math.maxinteger)",
        // The same inside a pcall, which catches the memory error; the
        // next instruction fails again.
        "advance(6) pcall(table.concat, setmetatable({}, {__index = table.concat}), '', 1, math.maxinteger)"
        " while true do end",
        // Loops over a length the script gives, which allocate nothing.
        "advance(6) table.move({}, 1, math.maxinteger - 1, 1)",
        "advance(6) table.insert(setmetatable({}, {__len = function() return math.maxinteger - 1 end}), 1, "
        "0)",
        "advance(6) table.remove(setmetatable({}, {__len = function() return math.maxinteger end}), 1)",
        // Coroutines have hooks of their own, which the watchdog does not
        // reach.
        "advance(6) coroutine.wrap(function() while true do end end)()",
        "advance(6) coroutine.resume(coroutine.create(function() while true do end end)) while true do end",
    };
    for (const char *script : cases) {
        TimedScript s(5);
        EXPECT_FALSE(s.lua.Run(script)) << script;
        EXPECT_NE(s.lua.GetError().find(kTimeMessage), std::string::npos)
            << script << ": " << s.lua.GetError();
        EXPECT_TRUE(s.lua.IsTimeLimitReached()) << script;
        EXPECT_EQ(s.lua.GetLimitMessage(), kTimeMessage);
        // Each run has the whole limit again.
        EXPECT_TRUE(s.lua.Run("advance(4.5) local n = 0 for i = 1, 100000 do n = n + i end"))
            << s.lua.GetError();
        EXPECT_FALSE(s.lua.IsTimeLimitReached());
    }
}

TEST(LuaTimeLimit, NoLimitLetsTheClockRunAndTheInstructionLimitStaysItsOwn)
{
    TimedScript s(0);
    EXPECT_TRUE(s.lua.Run("advance(1e6) local n = 0 for i = 1, 100000 do n = n + i end")) << s.lua.GetError();
    s.lua.SetInstructionLimit(100000);
    s.lua.SetTimeLimit(5);
    EXPECT_FALSE(s.lua.Run("advance(1) while true do end"));
    EXPECT_NE(
        s.lua.GetError().find("instruction limit reached: the script ran more than 100000 instructions"),
        std::string::npos)
        << s.lua.GetError();
    EXPECT_FALSE(s.lua.IsTimeLimitReached());
}

// A stop from another thread ends a library call too, not only Lua code.
TEST(LuaTimeLimit, AnInterruptEndsALibraryCall)
{
    LcAuLua lua;
    lua.Interrupt();
    EXPECT_FALSE(lua.Run("table.concat(setmetatable({}, {__index = table.concat}), '', 1, math.maxinteger)"));
    EXPECT_NE(lua.GetError().find("script stopped"), std::string::npos) << lua.GetError();
    lua.ClearInterrupt();
    EXPECT_TRUE(lua.Run("x = 1")) << lua.GetError();
}

// The table functions and string.rep that look at a stop give what Lua's
// own give, through metamethods too.
TEST(LuaTimeLimit, TheBoundedLibraryFunctionsKeepTheirResults)
{
    LcAuLua lua;
    lua.SetTimeLimit(5);
    ASSERT_TRUE(lua.Run(R"lua(
        local function same(t, expected)
            local got = table.concat(t, ",")
            assert(got == expected, got .. " ~= " .. expected)
        end
        local t = {1, 2, 3}
        table.insert(t, 4)
        same(t, "1,2,3,4")
        table.insert(t, 1, 0)
        same(t, "0,1,2,3,4")
        table.insert(t, 6, 5)
        same(t, "0,1,2,3,4,5")
        assert(table.remove(t) == 5)
        assert(table.remove(t, 1) == 0)
        same(t, "1,2,3,4")
        assert(table.remove({}) == nil)
        assert(table.remove({}, 0) == nil)
        assert(not pcall(table.insert, t, 7, 0))
        assert(not pcall(table.insert, t, 1, 2, 3))
        assert(not pcall(table.remove, t, 9))
        same(table.move({1, 2, 3, 4, 5}, 2, 4, 1), "2,3,4,4,5")
        same(table.move({1, 2, 3, 4, 5}, 1, 3, 3), "1,2,1,2,3")
        local d = table.move({1, 2, 3}, 1, 3, 2, {})
        assert(d[1] == nil and d[2] == 1 and d[3] == 2 and d[4] == 3)
        same(table.move({1, 2, 3}, 3, 1, 1), "1,2,3")
        assert(not pcall(table.move, {}, -1, math.maxinteger, 1))
        assert(not pcall(table.move, {}, 1, 2, math.maxinteger))
        assert(not pcall(table.insert, 5, 1))
        -- A proxy whose reads and writes go through metamethods.
        local store = {10, 20}
        local proxy = setmetatable({}, {__index = store, __newindex = store, __len = function() return #store end})
        table.insert(proxy, 1, 5)
        same(store, "5,10,20")
        assert(table.remove(proxy, 2) == 10)
        same(store, "5,20")
        table.move(proxy, 1, 2, 2)
        same(store, "5,5,20")
        assert(string.rep("ab", 3, ",") == "ab,ab,ab")
        assert(string.rep("ab", 0) == "")
        assert(string.rep("", 3, "-") == "--")
        assert(string.rep("", math.maxinteger) == "")
        assert(string.rep("", math.maxinteger, "") == "")
        assert(("x"):rep(4) == "xxxx")
        assert(not pcall(string.rep, "x", 1 << 40))
    )lua"))
        << lua.GetError();
}

// With the real processor clock, the loop of growing string.rep calls the
// instruction count cannot bound: it stops, with the message; no duration
// is asserted.
TEST(LuaTimeLimit, TheProcessorClockStopsALoopOfGrowingLibraryCalls)
{
    LcAuLua lua;
    lua.SetMemoryLimit(std::size_t(256) << 20);
    lua.SetTimeLimit(1);
    EXPECT_FALSE(lua.Run("for i = 1, 1e14 do s = string.rep('x', i) end"));
    EXPECT_NE(lua.GetError().find("time limit reached: the script ran more than 1 s of processor time"),
              std::string::npos)
        << lua.GetError();
}

} // namespace
