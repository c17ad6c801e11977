// The Lua binding drives the same member table as Invoke, with the same
// results; scripts cannot reach files, processes or bytecode.
#include <gtest/gtest.h>

#include "dispatch/TestCalc.h"
#include "lua/LcAuLua.h"

namespace
{
// Scripts run against a TestCalc object that they see as the global calc. Checks sit either inside
// the script, where a failed assert makes Run return false, or outside, on the error text and code
// that Run leaves behind. A state stays usable after a failed run, so several tests feed a whole
// list of failing scripts to one state, while the memory test takes a new state for each case.
struct Script
{
    LcAuLua lua;
    LcAuPtr<ITestCalc> calc = LcAuPtr<ITestCalc>::Adopt(new TestCalc);
    Script() { lua.SetGlobal("calc", calc.Get()); }
    bool Run(const std::string &text) { return lua.Run(text); }
};
} // namespace

TEST(LuaBinding, PropertiesMethodsOutArgumentsAndOptionalArguments)
{
    Script s;
    // The lines depend on their order: Value stays 3 until the last one, so Scale(2) is 6 and
    // Scale(2, 4) is 24. Split returns its result first and its out argument second. Methods work
    // with a colon or a dot, so the object as first argument is optional.
    ASSERT_TRUE(s.Run(R"lua(
        calc.Value = 3
        assert(calc.Value == 3)
        assert(calc.value == 3)            -- names without case
        calc.Name = "caf\u{E9}"
        assert(calc.Name == "caf\u{E9}")
        assert(calc:Scale(2) == 6.0)        -- times left out
        assert(calc.LastTimesMissing == true)
        assert(calc:Scale(2, 4) == 24.0)
        assert(calc.LastTimesMissing == false)
        assert(calc.Scale(2, nil) == 6.0)   -- nil leaves an argument out
        assert(calc.LastTimesMissing == true)
        local rest, head = calc:Split("ab,cde")
        assert(rest == 3 and head == "ab", tostring(rest) .. " " .. tostring(head))
        assert(calc() == 3)                 -- default member
        calc.Value = "12"                   -- coerced by the table's type
    )lua"))
        << s.lua.GetError();
    // The same object seen from C++.
    std::int32_t v = 0;
    s.calc->get_Value(&v);
    EXPECT_EQ(v, 12);
}

TEST(LuaBinding, MemberErrorArrivesAsLuaErrorWithDescriptionAndCode)
{
    Script s;
    // pcall gets the object as an explicit argument, as a colon call would pass it. The error is a
    // value with description and code fields, and its text form adds the code in brackets.
    ASSERT_TRUE(s.Run(R"lua(
        local ok, e = pcall(calc.Fail, calc, "it broke")
        assert(not ok)
        assert(e.description == "it broke", e.description)
        assert(e.code == 0x80040000, string.format("%x", e.code))
        assert(tostring(e) == "it broke (0x80040000)", tostring(e))
    )lua"))
        << s.lua.GetError();
    EXPECT_FALSE(s.Run("calc:Fail('uncaught')"));
    // The constant is too large for a signed 32-bit literal, hence the unsigned form and the cast.
    EXPECT_EQ(s.lua.GetErrorCode(), static_cast<HRESULT>(0x80040000u));
    EXPECT_EQ(s.lua.GetError(), "uncaught (0x80040000)");
}

TEST(LuaBinding, BadCallsNameTheMemberAndTheArgumentAtFault)
{
    Script s;
    // Argument numbers count from 1 in the order the script wrote them, unlike Invoke's index,
    // which counts from the last. A lone \xC3 opens a two-byte UTF-8 character that does not
    // follow, so this text cannot be converted, whereas 'x' converts to a string and fails only
    // against the number type.
    struct Case
    {
        const char *script;
        const char *message;
    } cases[] = {
        {"calc.Nope = 1", "no member 'Nope'"},
        {"return calc.Nope", "no member 'Nope'"},
        {"return calc[2]", "no member '2'"},
        {"return calc[{}]", "no member named by a table"},
        {"calc:Scale('x')", "argument 1 of 'Scale' has the wrong type (0x80020005)"},
        {"calc:Scale(2, 'x')", "argument 2 of 'Scale' has the wrong type (0x80020005)"},
        {"calc:Split(nil)", "argument 1 of 'Split' may not be left out (0x8002000F)"},
        {"calc:Scale()", "'Scale' takes 1 to 2 arguments, 0 given (0x8002000E)"},
        {"calc:Scale(1, 2, 3)", "'Scale' takes 1 to 2 arguments, 3 given (0x8002000E)"},
        {"calc:Fail()", "'Fail' takes 1 argument, 0 given (0x8002000E)"},
        {"calc.Value = {}", "the value given to 'Value' has the wrong type (0x80020005)"},
        {"calc.Name = '\\xC3'", "the value given to 'Name' has no automation form (0x80020005)"},
        {"calc:Scale('\\xC3')", "argument 1 of 'Scale' has no automation form (0x80020005)"},
        {"calc.LastTimesMissing = true", "'LastTimesMissing' cannot be set (0x80020003)"},
        {"calc:FailQuietly()", "the call of 'FailQuietly' failed (0x80004005)"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(s.Run(c.script)) << c.script;
        EXPECT_NE(s.lua.GetError().find(c.message), std::string::npos)
            << c.script << ": " << s.lua.GetError();
    }
}

TEST(LuaBinding, ANoMemberErrorRepeatsOnlyTheStartOfALongName)
{
    Script s;
    // All three names are 1048576 bytes long: 1 << 20 single bytes, or 1 << 19 characters of two
    // bytes each.
    for (const char *script : {"calc[string.rep('x', 1 << 20)] = 1", "return calc[string.rep('x', 1 << 20)]",
                               "return calc[string.rep('\\u{E9}', 1 << 19)]"}) {
        EXPECT_FALSE(s.Run(script)) << script;
        const std::string &e = s.lua.GetError();
        EXPECT_LT(e.size(), 200u) << script;
        EXPECT_NE(e.find("(a name of 1048576 bytes)"), std::string::npos) << e;
        // Cut where a character starts: whole characters only.
        const std::size_t open = e.find("no member '");
        ASSERT_NE(open, std::string::npos) << e;
        const std::size_t dots = e.find("...'", open);
        ASSERT_NE(dots, std::string::npos) << e;
        // 11 is the length of "no member '", so the piece runs from the first byte of the name up
        // to the dots.
        const std::string shown = e.substr(open + 11, dots - open - 11);
        EXPECT_GE(shown.size(), 63u) << e;
        EXPECT_LE(shown.size(), 64u) << e;
        // For the two-byte characters, an odd length would mean that the cut fell inside one.
        EXPECT_TRUE(shown == std::string(64, 'x') || shown.size() % 2 == 0) << e;
    }
}

// The memory limit holds whatever the calls before ended with: a member
// that failed, one Invoke refused, a result Lua could not take, or success.
TEST(LuaBinding, TheMemoryLimitHoldsAfterEveryKindOfCall)
{
    const struct
    {
        const char *calls;
    } cases[] = {
        {"pcall(calc.Fail, calc, 'no') pcall(calc.Fail, calc, 'again')"},
        {"pcall(function() calc:Scale('x') end)"},
        {"pcall(function() calc.LastTimesMissing = true end)"},
        {"pcall(function() return calc.Nope end)"},
        {"calc.Value = 2 assert(calc:Scale(2) == 4)"},
    };
    // A new state each time, so the calls of one case cannot affect the next.
    for (const auto &c : cases) {
        Script s;
        // 16 MB against the 64 MB string asked for below: the refusal does not depend on how
        // little memory the earlier calls used.
        s.lua.SetMemoryLimit(std::size_t(16) << 20);
        ASSERT_TRUE(s.Run(std::string(c.calls) + "\n"
                                                 "local ok, e = pcall(string.rep, 'x', 64 << 20)\n"
                                                 "assert(not ok, 'a 64 MB string was allowed')\n"
                                                 "assert(e == 'not enough memory', tostring(e))\n"))
            << c.calls << ": " << s.lua.GetError();
    }
}

TEST(LuaBinding, NoFilesProcessesOrBytecode)
{
    Script s;
    // Loading source text still works. A chunk that starts with the bytecode mark is refused even
    // though the script asks for binary mode "b".
    ASSERT_TRUE(s.Run(R"lua(
        assert(io == nil and os == nil and package == nil and debug == nil and require == nil)
        assert(dofile == nil and loadfile == nil and string.dump == nil)
        assert(load("return 1 + 1")() == 2)
        local f, err = load("\27Lua", "x", "b")
        assert(f == nil)
    )lua"))
        << s.lua.GetError();
    const char bytecode[] = "\x1bLua\x54\x00";
    // The length is passed because the data itself ends in a zero byte; the 1 taken off is the
    // terminator the literal adds.
    EXPECT_FALSE(s.lua.Run(bytecode, sizeof bytecode - 1));
    EXPECT_NE(s.lua.GetError().find("binary"), std::string::npos) << s.lua.GetError();
}

TEST(LuaBinding, ErrorValuesOfScriptsNeverEscapeTheRun)
{
    Script s;
    // One of the __tostring functions below loops forever, and this limit is what ends it.
    s.lua.SetInstructionLimit(100000);
    // Turning an error value into text can run the script's own __tostring. If that fails or hits
    // the limit, a fixed message takes its place; a plain table gives Lua's usual "table: " text.
    // With the description overwritten by a table, the code still appears.
    const struct
    {
        const char *script;
        const char *message;
    } cases[] = {
        {"error(setmetatable({}, {__tostring = function() error('inner') end}))",
         "error value without a text"},
        {"error(setmetatable({}, {__tostring = function() while true do end end}))",
         "error value without a text"},
        {"error(setmetatable({code = 5}, {__tostring = function() return 'mine' end}))", "mine"},
        {"error({})", "table: "},
        {"local ok, e = pcall(calc.Fail, calc, 'x'); e.description = {}; error(e)", " (0x80040000)"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(s.Run(c.script)) << c.script;
        EXPECT_NE(s.lua.GetError().find(c.message), std::string::npos)
            << c.script << ": " << s.lua.GetError();
    }
    // A code is read only from the binding's own errors.
    EXPECT_FALSE(s.Run("error(setmetatable({code = 5}, {}))"));
    EXPECT_EQ(s.lua.GetErrorCode(), 0);
    // The script cannot put its own metatable, and with it its own __tostring, on the binding's
    // error.
    ASSERT_TRUE(s.Run("local ok, e = pcall(calc.Fail, calc, 'x'); assert(not pcall(setmetatable, e, {}))"))
        << s.lua.GetError();
}

TEST(LuaBinding, InstructionLimitEndsARunawayScript)
{
    Script s;
    // The endless loop soon uses up 100000 instructions, while the sum of 100 numbers at the end
    // stays far below.
    s.lua.SetInstructionLimit(100000);
    EXPECT_FALSE(s.Run("while true do end"));
    EXPECT_NE(s.lua.GetError().find("instruction limit"), std::string::npos);
    // Each run starts a new count.
    EXPECT_TRUE(s.Run("local n = 0 for i = 1, 100 do n = n + i end"));
}

TEST(LuaBinding, ObjectsAreReleasedWhenTheStateCloses)
{
    int before = TestCalc::Live();
    {
        Script s;
        // Three globals now refer to the same object, and closing the state must let go of them
        // all.
        ASSERT_TRUE(s.Run("keep = calc; other = calc"));
        s.calc = LcAuPtr<ITestCalc>();
        // The C++ reference is gone, so it is Lua's own reference that keeps the object alive
        // until the block ends.
        EXPECT_EQ(TestCalc::Live(), before + 1);
    }
    EXPECT_EQ(TestCalc::Live(), before);
}
