// Signalling a shader event to four registered handlers beside calling the
// same four callbacks directly, and beside a plain vector of callbacks;
// the ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kRounds = 1000000;
constexpr LtNat32 kEvent = 13;

// Four callbacks that each add to a counter the data points at.
template <int N>
LtStatus Count(RlShadingContext *, LtNat32, void *data)
{
    *static_cast<long *>(data) += N;
    return 0;
}
const RlEventCallBack kCallbacks[4] = {Count<1>, Count<2>, Count<3>, Count<4>};

void BM_EventSignal(benchmark::State &state)
{
    long counter = 0;
    for (auto _ : state)
        LiEventSignal(kEvent, &counter);
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations());
}

void BM_DirectCalls(benchmark::State &state)
{
    long counter = 0;
    RlShadingContext *c = RlShadingContextGet();
    // Called through a volatile table, as the handlers are: the compiler
    // may not fold four known calls into one addition.
    RlEventCallBack volatile table[4] = {kCallbacks[0], kCallbacks[1], kCallbacks[2], kCallbacks[3]};
    for (auto _ : state)
        for (int i = 0; i < 4; ++i)
            table[i](c, kEvent, &counter);
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations());
}

void BM_CallbackVector(benchmark::State &state)
{
    long counter = 0;
    RlShadingContext *c = RlShadingContextGet();
    std::vector<RlEventCallBack> callbacks(kCallbacks, kCallbacks + 4);
    benchmark::DoNotOptimize(callbacks.data());
    for (auto _ : state) {
        LtStatus result = 0;
        for (RlEventCallBack callback : callbacks)
            if (LtStatus status = callback(c, kEvent, &counter))
                result = status;
        benchmark::DoNotOptimize(result);
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_EventSignal)->Iterations(kRounds);
BENCHMARK(BM_DirectCalls)->Iterations(kRounds);
BENCHMARK(BM_CallbackVector)->Iterations(kRounds);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    std::vector<RlEventHandler *> handlers;
    for (RlEventCallBack callback : kCallbacks) {
        RlEventHandler *h = LiEventHandlerCreate();
        LiEventHandlerCallBackSet(h, kEvent, callback);
        LiEventHandlerRegister(h);
        handlers.push_back(h);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_EventSignal/iterations:1000000", "BM_DirectCalls/iterations:1000000"},
                          {"BM_EventSignal/iterations:1000000", "BM_CallbackVector/iterations:1000000"}});
    benchmark::Shutdown();
    for (RlEventHandler *h : handlers) {
        LiEventHandlerUnregister(h);
        LiEventHandlerDestroy(h);
    }
    LiSystemTerminate();
    return 0;
}
