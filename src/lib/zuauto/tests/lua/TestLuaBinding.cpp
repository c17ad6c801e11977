// The Lua binding drives the same member table as Invoke, with the same
// results; scripts cannot reach files, processes or bytecode.
#include <gtest/gtest.h>

#include "dispatch/TestCalc.h"
#include "lua/LcAuLua.h"

namespace
{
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
    ASSERT_TRUE(s.Run(R"lua(
        local ok, e = pcall(calc.Fail, calc, "it broke")
        assert(not ok)
        assert(e.description == "it broke", e.description)
        assert(e.code == 0x80040000, string.format("%x", e.code))
        assert(tostring(e) == "it broke (0x80040000)", tostring(e))
    )lua"))
        << s.lua.GetError();
    EXPECT_FALSE(s.Run("calc:Fail('uncaught')"));
    EXPECT_EQ(s.lua.GetErrorCode(), static_cast<HRESULT>(0x80040000u));
    EXPECT_EQ(s.lua.GetError(), "uncaught (0x80040000)");
}

TEST(LuaBinding, BadCallsAreLuaErrors)
{
    Script s;
    struct Case
    {
        const char *script;
        const char *message;
    } cases[] = {
        {"calc.Nope = 1", "no member 'Nope'"},
        {"return calc.Nope", "no member 'Nope'"},
        {"calc:Scale('x')", "0x80020005"},     // type mismatch
        {"calc:Scale()", "0x8002000E"},        // bad parameter count
        {"calc:Scale(1, 2, 3)", "0x8002000E"}, // too many
        {"calc.Value = {}", "0x80020005"},     // a table is no number
        {"calc.Name = '\\xC3'", "no automation form"},
        {"calc.LastTimesMissing = true", "0x80020003"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(s.Run(c.script)) << c.script;
        EXPECT_NE(s.lua.GetError().find(c.message), std::string::npos)
            << c.script << ": " << s.lua.GetError();
    }
}

TEST(LuaBinding, NoFilesProcessesOrBytecode)
{
    Script s;
    ASSERT_TRUE(s.Run(R"lua(
        assert(io == nil and os == nil and package == nil and debug == nil and require == nil)
        assert(dofile == nil and loadfile == nil and string.dump == nil)
        assert(load("return 1 + 1")() == 2)
        local f, err = load("\27Lua", "x", "b")
        assert(f == nil)
    )lua"))
        << s.lua.GetError();
    const char bytecode[] = "\x1bLua\x54\x00";
    EXPECT_FALSE(s.lua.Run(bytecode, sizeof bytecode - 1));
    EXPECT_NE(s.lua.GetError().find("binary"), std::string::npos) << s.lua.GetError();
}

TEST(LuaBinding, ErrorValuesOfScriptsNeverEscapeTheRun)
{
    Script s;
    s.lua.SetInstructionLimit(100000);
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
    ASSERT_TRUE(s.Run("local ok, e = pcall(calc.Fail, calc, 'x'); assert(not pcall(setmetatable, e, {}))"))
        << s.lua.GetError();
}

TEST(LuaBinding, InstructionLimitEndsARunawayScript)
{
    Script s;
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
        ASSERT_TRUE(s.Run("keep = calc; other = calc"));
        s.calc = LcAuPtr<ITestCalc>();
        EXPECT_EQ(TestCalc::Live(), before + 1);
    }
    EXPECT_EQ(TestCalc::Live(), before);
}
