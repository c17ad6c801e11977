// Calls through the interpreter's call stubs beside direct calls of the
// same functions: 10^7 calls each of a real function of words and reals
// (LiIntPower), a transform into the program's arena
// (LiMatrixMultiplyDoubleHPoint: three address checks) and a kit object
// by handle key (LiTimeDateGetDate: a key look-up and three addresses).
// The stubs are resolved by name once, as an interpreter does when it
// loads a program, through a minimal interpreter module.
#include "BenchRatio.h"
#include "ss_entry.h"
#include "ss_vmstb.h"

#include <cstring>
#include <string>

namespace
{

// Register fills this list while the kit starts, and Find reads it afterwards.
std::vector<std::pair<std::string, RlVmStub>> g_names;

LtStatus Register(const char *name, RlVmStub stub)
{
    g_names.emplace_back(name, stub);
    return 0;
}

// A linear search is enough because the benchmarks look a stub up before their timed loops. An
// unknown name gives null, and the callers use the result unchecked, so the name must have been
// registered.
RlVmStub Find(const char *name)
{
    for (auto &entry : g_names)
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

// Hands Register and Find to the kit by slot number; the upper half of both slots, 0x9A, is 154,
// the module number given below. Setting a slot or asking for another one is refused and leaves
// the value untouched. Whoever receives a pointer must cast it back to its real type before
// calling.
LtStatus CallBacks(int set, LtNat32 slot, LtFunc *value)
{
    if (set)
        return 0x20000012;
    if (slot == 0x9A0014)
        *value = reinterpret_cast<LtFunc>(Register);
    else if (slot == 0x9A0016)
        *value = reinterpret_cast<LtFunc>(Find);
    else
        return 0x20000012;
    return 0;
}

LtStatus InterpreterEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 154},
        .initialise = [] { return LtStatus{0}; },
        .name = "livm",
        .callBacks = CallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// A program's memory: the arena, its handle table, an argument block.
struct Program
{
    Program()
    {
        // The static makes the installation run once per process, however many Programs are built.
        // A Program must exist before Find is used, since this start is what gets the stubs
        // registered.
        static const int installed = [] {
            LiInstallModule(InterpreterEntry);
            return static_cast<int>(LiSystemStart());
        }();
        (void)installed;
        // The call record points into this same object, so a copied Program would still work on
        // the arena and handles of the first.
        call.arena = arena;
        call.arenaSize = sizeof arena;
        call.handles = &handles;
    }
    // Arguments are placed in block beforehand, at most 8 of them, and result is overwritten by
    // the next call.
    LtStatus Call(RlVmStub stub, LtNat32 count)
    {
        call.count = count;
        return stub(block, &call, &result);
    }

    // The alignment lets BM_DirectTransform use doubles in place in the arena.
    alignas(16) uint8_t arena[4096] = {};
    RlVmHandles handles;
    RlVmCall call;
    LtData block[8] = {};
    LtData result{};
};

// Byte offsets into the arena, spaced so that nothing overlaps: the matrix takes 64 to 191, the
// source point 256 to 287, the target 320 to 351 and the three date words 384 to 395.
constexpr LtNat32 kMatrix = 64, kSource = 256, kTarget = 320, kDate = 384;

void PlaceTransform(Program &p)
{
    double m[16];
    const double origin[3] = {0, 0, 0};
    LiMatrixCreateScale(m, nullptr, origin, 2, 3, 4);
    std::memcpy(p.arena + kMatrix, m, sizeof m);
    const double point[4] = {1, 2, 3, 1};
    std::memcpy(p.arena + kSource, point, sizeof point);
}

void BM_StubIntPower(benchmark::State &state)
{
    Program p;
    RlVmStub stub = Find("LiIntPower");
    p.block[0].value.d = 1.0000001;
    p.block[1].value.n32 = 37;
    for (auto _ : state) {
        p.Call(stub, 2);
        benchmark::DoNotOptimize(p.result.value.d);
    }
}

void BM_DirectIntPower(benchmark::State &state)
{
    double x = 1.0000001;
    uint32_t n = 37;
    for (auto _ : state) {
        // Keeps the compiler from treating x as a known constant and working the power out ahead
        // of the loop.
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(LiIntPower(x, n));
    }
}

void BM_StubTransform(benchmark::State &state)
{
    Program p;
    PlaceTransform(p);
    RlVmStub stub = Find("LiMatrixMultiplyDoubleHPoint");
    // The stub gets arena offsets where the direct call gets pointers, in the same order: target,
    // source, matrix.
    p.block[0].value.n32 = kTarget;
    p.block[1].value.n32 = kSource;
    p.block[2].value.n32 = kMatrix;
    for (auto _ : state) {
        p.Call(stub, 3);
        benchmark::DoNotOptimize(p.arena[kTarget]);
    }
}

void BM_DirectTransform(benchmark::State &state)
{
    Program p;
    PlaceTransform(p);
    auto *target = reinterpret_cast<double *>(p.arena + kTarget);
    auto *source = reinterpret_cast<const double *>(p.arena + kSource);
    auto *m = reinterpret_cast<const double *>(p.arena + kMatrix);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LiMatrixMultiplyDoubleHPoint(target, source, m));
        benchmark::ClobberMemory();
    }
}

void BM_StubDateByKey(benchmark::State &state)
{
    Program p;
    p.Call(Find("LiTimeDateCreate"), 0);
    // The key is read at once because the next Call replaces the result.
    const LtNat32 key = p.result.value.n32;
    RlVmStub stub = Find("LiTimeDateGetDate");
    p.block[0].value.n32 = key;
    p.block[1].value.n32 = kDate;
    p.block[2].value.n32 = kDate + 4;
    p.block[3].value.n32 = kDate + 8;
    for (auto _ : state) {
        p.Call(stub, 4);
        benchmark::DoNotOptimize(p.arena[kDate]);
    }
    p.handles.Clear();
}

void BM_DirectDateByKey(benchmark::State &state)
{
    // No key is involved on this side: the object is reached by pointer and the date goes into
    // locals.
    LtTimeDate *t = LiTimeDateCreate();
    int32_t y = 0, m = 0, d = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LiTimeDateGetDate(t, &y, &m, &d));
        benchmark::ClobberMemory();
    }
    LiTimeDateDestroy(t);
}

} // namespace

BENCHMARK(BM_StubIntPower)->Iterations(10000000);
BENCHMARK(BM_DirectIntPower)->Iterations(10000000);
BENCHMARK(BM_StubTransform)->Iterations(10000000);
BENCHMARK(BM_DirectTransform)->Iterations(10000000);
BENCHMARK(BM_StubDateByKey)->Iterations(10000000);
BENCHMARK(BM_DirectDateByKey)->Iterations(10000000);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_StubIntPower/iterations:10000000", "BM_DirectIntPower/iterations:10000000"},
            {"BM_StubTransform/iterations:10000000", "BM_DirectTransform/iterations:10000000"},
            {"BM_StubDateByKey/iterations:10000000", "BM_DirectDateByKey/iterations:10000000"}};
}
