// Interpreted code calling the shading API's table: up to four calls of
// its stubs (a name by index, or a text from the input) with argument
// blocks whose words are raw, arena addresses, handle keys or reals, over
// an arena filled from the input, the keys made by one call reaching the
// next. Every stub either calls its function with checked memory or refuses
// with 0x20000012; nothing may read or write outside the arena or reach a
// stale object.
#include "ShadingFuzzKit.h"
#include "StubCallFuzz.h"
#include "si_vmstb.h"

#include <set>
#include <string>

using namespace stubfuzz;

namespace
{

bool Bound(const std::string &name)
{
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        size_t count = 0;
        const RlVmTableRow *rows = RlShaderApiBindingsTable(&count);
        for (size_t i = 0; i < count; ++i)
            all.insert(rows[i].name);
        return all;
    }();
    return names.count(name) != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        g_keep = Bound;
        if (!ShadingFuzzKitStart(InterpreterEntry))
            std::abort();
        // The shading module registers at its start when the interpreter's
        // callbacks are there by then; otherwise the table goes in now.
        if (g_names.empty() && RlShaderApiBindingsRegister() != 0)
            std::abort();
        if (g_names.size() != 642)
            std::abort();
        return 1;
    }();
    (void)started;

    Input in(data, size);
    RunCalls(in, [](Input &in) { return PickStub(in, 48); });
    return 0;
}
