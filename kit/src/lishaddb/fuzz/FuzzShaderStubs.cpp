// Interpreted code calling the shader database's stubs: a name (an index
// into the registered names) and an argument block of up to eight records
// whose words are raw, arena addresses, handle keys or reals, over an arena
// filled from the input, with shaders of the test constructors registered.
// Every stub either calls its function with checked memory or refuses with
// 0x20000012; nothing may read or write outside the arena or reach a stale
// object.
#include "../../lisystem/fuzz/StubCallFuzz.h"
#include "FakeShaderConstructors.h"
#include "limemman.h"

#include <string>

using namespace stubfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        // Keeps the database's names; the other modules' tables have
        // targets of their own.
        g_keep = [](const std::string &text) {
            return text.rfind("LiShader", 0) == 0 || text.rfind("LiMaterial", 0) == 0 ||
                   text == "LiEntryShaderDatabase";
        };
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryShaderDatabase);
        LiInstallModule(InterpreterEntry);
        LiSystemStart();
        LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Quiet));
        if (g_names.size() != 66 || FakeShaderPlain() || FakeShaderMatte() || FakeShaderPlastic() ||
            FakeShaderNone())
            std::abort();
        return 1;
    }();
    (void)started;

    Input in(data, size);
    RunCalls(in, [](Input &in) { return g_names[in.Byte() % g_names.size()].second; });
    return 0;
}
