// Interpreted code calling the system module's table: a name (a text from
// the input, or an index into the registered names) and an argument block
// of up to eight records whose words are raw, arena addresses, handle keys
// or reals, over an arena filled from the input. Every stub either calls
// its function with checked memory or refuses with 0x20000012; nothing may
// read or write outside the arena or reach a stale object.
#include "StubCallFuzz.h"
#include "limemman.h"
#include "ss_state.h"

#include <string>

using namespace stubfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(InterpreterEntry);
        LiSystemStart();
        LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Quiet));
        if (g_names.size() != 305)
            std::abort();
        return 1;
    }();
    (void)started;

    Input in(data, size);
    RunCalls(in, [](Input &in) { return PickStub(in, 40); });
    // The random stack is process-wide, so pushed states are popped for the
    // next input.
    while (LiRandomPop() == 0) {
    }
    return 0;
}
