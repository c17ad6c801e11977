// Scripts are outside input: any text runs against a test object with an
// instruction, a time and a memory limit, and must end (with or without an
// error) without a crash, a leak or a hang. The time limit is what ends
// work inside library calls, which the instruction count cannot see
// (a loop of string.rep calls of growing size), within a fraction of a
// second.
#include <cstddef>
#include <cstdint>

#include "lua/LcAuLua.h"
#include "tests/dispatch/TestCalc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    LcAuLua lua;
    lua.SetInstructionLimit(200000);
    lua.SetTimeLimit(0.25);
    lua.SetMemoryLimit(16u << 20);
    LcAuPtr<ITestCalc> calc = LcAuPtr<ITestCalc>::Adopt(new TestCalc);
    lua.SetGlobal("calc", calc.Get());
    lua.Run(reinterpret_cast<const char *>(data), size, "fuzz");
    LcAuGetErrorInfo(nullptr);
    return 0;
}
