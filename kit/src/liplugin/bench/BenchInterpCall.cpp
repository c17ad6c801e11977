// One million evaluation calls (kind 0) through the interpreted-shader gate
// into the kit's machine, beside the same million shading calls made
// directly to a C function: the gate's cost is the instance lookup in the
// shader data, setting the two globals and choosing the function.
#include "BenchRatio.h"
#include "VmTestShader.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "liplugin.h"
#include "pl_interp.h"
#include "sd_vars.h"
#include "sh_pipe.h"

namespace
{

constexpr int kCalls = 1000000;

struct Direct
{
    const void *globals;
    const void *vertex;
    LtNat32 runs;
};

// The peer: a compiled shading function handed its globals directly.
__attribute__((noinline)) LtStatus ShadeDirect(Direct *shader, const void *globals, const void *vertex)
{
    shader->globals = globals;
    shader->vertex = vertex;
    ++shader->runs;
    return 0;
}

// The kit restarted with the machine and the plug-in module.
void StartKit()
{
    static const bool started = [] {
        LiSystemTerminate();
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryVirtualMachine);
        LiInstallModule(LiEntryShaderDatabase);
        LiInstallModule(LiEntryPlugIn);
        return LiSystemStart() == 0;
    }();
    (void)started;
}

void BM_InterpCallKind0(benchmark::State &state)
{
    StartKit();
    VmTestShader shader{.globals = {"colour"}, .functions = {0, 1}, .log = false};
    const void *code = shader.Code();
    // A data block in the database's layout: a mode word that is not 0
    // (function 0 runs) and the instance values of an interpreted shader.
    RlShaderData data{};
    LtData instance[3] = {};
    data.instance = instance;
    data.instanceCount = 3;
    data.defaultMode = 1;
    LtData create[4] = {};
    create[0].type = LtTypeGenericPtr;
    // The benchmark library runs this function more than once; a prototype
    // is defined only the first time.
    static LtShaderPrototype prototype = TestShaderDefine(0x50001, "bench", 1, {});
    create[0].value.ptr = prototype;
    LtData out[2] = {};
    if (LiRunTimeInterpCallFunction(code, 1, create, out) != 0) {
        state.SkipWithError("no interpreter");
        return;
    }
    instance[0] = out[0];
    RlShaderGlobals globals{};
    int vertex = 0;
    LtData args[4] = {};
    args[1].type = args[2].type = args[3].type = LtTypeGenericPtr;
    args[1].value.ptr = &globals;
    args[2].value.ptr = &data;
    args[3].value.ptr = &vertex;
    for (auto _ : state) {
        LtStatus status = 0;
        for (int i = 0; i < kCalls; ++i)
            status |= LiRunTimeInterpCallFunction(code, 0, args, nullptr);
        benchmark::DoNotOptimize(status);
    }
    LtData end[4] = {};
    end[0].type = LtTypeGenericPtr;
    end[0].value.ptr = &data;
    LiRunTimeInterpCallFunction(code, 4, end, nullptr);
}
BENCHMARK(BM_InterpCallKind0)->Unit(benchmark::kMillisecond);

void BM_DirectCall(benchmark::State &state)
{
    Direct shader{};
    int globals = 0, vertex = 0;
    for (auto _ : state) {
        LtStatus status = 0;
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(&globals);
            status |= ShadeDirect(&shader, &globals, &vertex);
        }
        benchmark::DoNotOptimize(status);
    }
    benchmark::DoNotOptimize(shader.runs);
}
BENCHMARK(BM_DirectCall)->Unit(benchmark::kMillisecond);

} // namespace

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_InterpCallKind0", "BM_DirectCall"}};
}
