// The machine beside plain C++ and Lua 5.4: an assembled loop of integer
// and double arithmetic, a load and a store (time per slot is the run's
// time over its slots) beside the same loop in C++ and in Lua and on 16
// threads beside one, a loop of
// four native calls an iteration beside direct calls,
// and reading a module of about 1 MB of code beside copying its bytes.
#include "BenchRatio.h"
#include "VmAsm.h"
#include "livm.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

// One count drives the machine's, the C++ and the Lua loop, so their times compare directly.
// Changing it changes all three together.
constexpr int kIterations = 10000000;

// Assembles the text, then parses the image against the natives its imports name. The parse runs
// only if assembly succeeded, and either failure aborts, so no benchmark can time a module that
// did not load.
RlVmModule Load(const std::string &text, const RlVmNatives &natives = RlVmNatives())
{
    std::vector<uint8_t> image;
    std::string error;
    RlVmModule module;
    RlVmError why;
    if (!VmAssemble(text, image, error) ||
        !RlVmModuleParse(image.data(), image.size(), &natives, module, why))
        std::abort();
    return module;
}

const std::string kLoop =
    "function main 4 8\n"
    "  LocalReserve.451 16\n  PushReal.142 0\n  PushInt.121\n  CounterSet.93 0\n"
    "loop:\n  CounterPush.96\n  Add.247\n  Swap.114\n  PushReal.142 0.5\n  Add.250\n  Swap.114\n"
    "  LocalAddress.450 0\n  StoreReverse.205\n  LocalAddress.450 0\n"
    "  Load.150\n  Pop.115\n  CounterUp.108 " +
    std::to_string(kIterations) + " @out\n  Jump.4 @loop\nout:\n  Pop.115\n  Stop.112\nend\n";

void BM_VmLoop(benchmark::State &state)
{
    // The benchmark library may call this function several times while it settles the iteration
    // count. The statics keep assembly and machine construction to the first call and out of the
    // timed loop.
    static const RlVmModule module = Load(kLoop);
    static RlVmMachine machine;
    for (auto _ : state) {
        LtData result{};
        if (machine.Run(module, 0, nullptr, 0, &result) != 0)
            std::abort();
        benchmark::DoNotOptimize(result.value.d);
        // The flags turn the count of one run into time / (slots * iterations): 100 million slots
        // a run at 0.2 s a run come to 2 ns a slot.
        state.counters["ns/slot"] =
            benchmark::Counter(static_cast<double>(machine.SlotsRun()),
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}

void BM_CppLoop(benchmark::State &state)
{
    for (auto _ : state) {
        double d = 0;
        // Unsigned, because the sum passes 32 bits and has to wrap: 0 to 9999999 add up to
        // 49999995000000, which leaves 2280707264.
        uint32_t sum = 0;
        // Volatile forces a real store and load in each round. Without it the compiler could keep
        // the sum in a register or fold the loop away.
        volatile uint32_t memory = 0;
        for (uint32_t i = 0; i < kIterations; ++i) {
            sum += i;
            d += 0.5;
            memory = sum;
            sum = memory + 0 * sum;
        }
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(sum);
    }
}

// The loop on 16 threads at once, each on a machine of its own, beside one
// thread running it once: the ratio is the cost of the other fifteen.
void BM_VmLoopSixteenThreads(benchmark::State &state)
{
    static const RlVmModule module = Load(kLoop);
    constexpr int kThreads = 16;
    // Running changes a machine's state, so each thread gets its own, while the module is const
    // and shared by all of them.
    static RlVmMachine machines[kThreads];
    for (auto _ : state) {
        std::vector<std::thread> threads;
        // The index is captured by value because the loop goes on changing it while the threads
        // run. The statics need no capture.
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([i] {
                LtData result{};
                if (machines[i].Run(module, 0, nullptr, 0, &result) != 0)
                    std::abort();
                benchmark::DoNotOptimize(result.value.d);
            });
        for (std::thread &thread : threads)
            thread.join();
    }
}

// Starts and joins a thread just as the sixteen-thread run does, so that the cost of creating a
// thread is on both sides of the ratio.
void BM_VmLoopOneThread(benchmark::State &state)
{
    static const RlVmModule module = Load(kLoop);
    static RlVmMachine machine;
    for (auto _ : state) {
        std::thread thread([] {
            LtData result{};
            if (machine.Run(module, 0, nullptr, 0, &result) != 0)
                std::abort();
            benchmark::DoNotOptimize(result.value.d);
        });
        thread.join();
    }
}

// The same loop in Lua 5.4: a 32-bit sum, a double, and a store and load
// through a table slot standing for the machine's local.
const std::string kLuaLoop = "local sum, d, memory = 0, 0.0, {0}\n"
                             "for i = 0, " +
                             std::to_string(kIterations - 1) +
                             " do\n"
                             "  sum = (sum + i) & 0xFFFFFFFF\n"
                             "  d = d + 0.5\n"
                             "  memory[1] = sum\n"
                             "  sum = memory[1]\n"
                             "end\n"
                             "return d\n";

void BM_LuaLoop(benchmark::State &state)
{
    // The chunk is compiled once, before timing, and stays at the bottom of the Lua stack.
    lua_State *lua = luaL_newstate();
    if (!lua || luaL_loadstring(lua, kLuaLoop.c_str()) != LUA_OK)
        std::abort();
    for (auto _ : state) {
        // lua_pcall consumes the function it calls, so each round calls a copy. Popping the one
        // result afterwards leaves just the chunk again, and the stack does not grow.
        lua_pushvalue(lua, -1);
        if (lua_pcall(lua, 0, 1, 0) != LUA_OK)
            std::abort();
        benchmark::DoNotOptimize(lua_tonumber(lua, -1));
        lua_pop(lua, 1);
    }
    lua_close(lua);
}

// Both call benchmarks add to this counter, which gives every call an effect outside itself. It is
// not atomic, so the calls must stay on one thread.
uint32_t g_calls = 0;

LtStatus Count(LtData *args, void *, LtData *result)
{
    g_calls += args[0].value.n32;
    result->type = 1;
    return 0;
}

// Being noinline keeps a real call, and the clobber makes the compiler write the counter out each
// time, so four calls in a row cannot merge into one addition of 4.
__attribute__((noinline)) void CountDirect(uint32_t n)
{
    g_calls += n;
    benchmark::ClobberMemory();
}

void BM_VmNativeCalls(benchmark::State &state)
{
    // Must be initialized before the module below, whose import of "count" is resolved against it
    // while parsing.
    static RlVmNatives natives = [] {
        RlVmNatives n;
        n.Register("count", Count, RlVmResultKind::None);
        return n;
    }();
    // One call's sequence: clear the arguments, add the constant 1, call import 0, the only one.
    // Four copies over 1000000 rounds make 4000000 calls a run, as many as the direct loop makes.
    std::string call = "  NativeArgsClear.476\n  NativeArgConst.479 1\n  CallNative.475 0\n";
    static const RlVmModule module =
        Load("import count\nfunction main 1 4\n  CounterSet.93 0\nloop:\n" + call + call + call + call +
                 "  CounterUp.108 1000000 @out\n  Jump.4 @loop\nout:\n"
                 "  PushInt.121\n  Stop.112\nend\n",
             natives);
    static RlVmMachine machine;
    for (auto _ : state)
        if (machine.Run(module, 0, nullptr, 0, nullptr) != 0)
            std::abort();
}

void BM_DirectCalls(benchmark::State &state)
{
    for (auto _ : state)
        for (int i = 0; i < 1000000; ++i) {
            CountDirect(1);
            CountDirect(1);
            CountDirect(1);
            CountDirect(1);
        }
}

// Built on first use and then shared, so the reading and the copying benchmark work on the same
// bytes. 17000 rounds of about 60 bytes give roughly 1020000 bytes of code. It is parsed here but
// never run.
const std::vector<uint8_t> &MegabyteImage()
{
    static const std::vector<uint8_t> image = [] {
        std::string text = "global g 1 0\nfunction main 1 8\n";
        // Each round is about 60 bytes of code.
        for (int i = 0; i < 17000; ++i)
            text += "  PushInt.117 1\n  PushReal.142 2\n  Pop.115\n  GlobalAddress.583 0\n  Add.247\n"
                    "  JumpIfTrue.8 1\n  PushInt.117 3\n  Switch.496 1 3 1\n  Pop.115\n  Nop.0\n";
        text += "  Stop.112\nend\n";
        std::vector<uint8_t> made;
        std::string error;
        if (!VmAssemble(text, made, error))
            std::abort();
        return made;
    }();
    return image;
}

void BM_VmReadMegabyte(benchmark::State &state)
{
    const std::vector<uint8_t> &image = MegabyteImage();
    RlVmNatives natives;
    for (auto _ : state) {
        // A fresh module each round, so its allocation and destruction count as part of reading,
        // as the vector's do in the copying benchmark.
        RlVmModule module;
        RlVmError error;
        if (!RlVmModuleParse(image.data(), image.size(), &natives, module, error))
            std::abort();
        benchmark::DoNotOptimize(module.functions.data());
    }
    // Set after the loop, when the iteration count is final. Both sides use the image size, so
    // their bytes per second compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

void BM_CopyMegabyte(benchmark::State &state)
{
    const std::vector<uint8_t> &image = MegabyteImage();
    for (auto _ : state) {
        std::vector<uint8_t> copy(image);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

} // namespace

BENCHMARK(BM_VmLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CppLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);
// Wall time is needed here: by default the library measures the main thread's CPU time, and that
// thread mostly waits in join.
BENCHMARK(BM_VmLoopSixteenThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VmLoopOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VmNativeCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VmReadMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyMegabyte)->Unit(benchmark::kMillisecond);

// Each pair puts the measured benchmark first and its baseline second. The names must match the
// registered ones exactly, including the "/real_time" suffix that UseRealTime adds.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_VmLoop", "BM_CppLoop"},
            {"BM_VmLoop", "BM_LuaLoop"},
            {"BM_VmLoopSixteenThreads/real_time", "BM_VmLoopOneThread/real_time"},
            {"BM_VmNativeCalls", "BM_DirectCalls"},
            {"BM_VmReadMegabyte", "BM_CopyMegabyte"}};
}
