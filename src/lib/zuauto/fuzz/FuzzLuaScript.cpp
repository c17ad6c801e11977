// Scripts are outside input: any text runs against a test object with an
// instruction, a time and a memory limit, and must end (with or without an
// error) without a crash, a leak or a hang. The time limit is what ends
// work inside library calls, which the instruction count cannot see
// (a loop of string.rep calls of growing size), within a fraction of a
// second. Lua's pattern matcher is the one call nothing here can end (the
// pattern "a*a*a*b" over a long subject runs for ages); its bounded form
// belongs to the control's script parser and is fuzzed there, so this
// target has none.
#include <cstddef>
#include <cstdint>

extern "C" {
#include <lua.h>
}

#include "lua/LcAuLua.h"
#include "tests/dispatch/TestCalc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    LcAuLua lua;
    lua.SetInstructionLimit(200000);
    lua.SetTimeLimit(0.25);
    lua.SetMemoryLimit(16u << 20);
    lua_State *L = lua.GetState();
    lua_getglobal(L, "string");
    for (const char *matcher : {"find", "match", "gmatch", "gsub"}) {
        lua_pushnil(L);
        lua_setfield(L, -2, matcher);
    }
    lua_pop(L, 1);
    LcAuPtr<ITestCalc> calc = LcAuPtr<ITestCalc>::Adopt(new TestCalc);
    lua.SetGlobal("calc", calc.Get());
    lua.Run(reinterpret_cast<const char *>(data), size, "fuzz");
    LcAuGetErrorInfo(nullptr);
    return 0;
}
