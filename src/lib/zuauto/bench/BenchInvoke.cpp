// Calls per second of Invoke by dispatch identifier and by name (name
// look-up, then Invoke), beside a direct virtual call of the same member;
// the last benchmark prints the ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "tests/dispatch/TestCalc.h"

namespace
{
// Rates in calls per second. Only Ratio writes and prints them; the other benchmarks report
// through the library's item counter.
double s_direct = 0, s_by_id = 0, s_by_name = 0;

// Each benchmark gets its own object with the value already put to 3, so the three call forms are
// measured on objects in the same state.
LcAuPtr<ITestCalc> MakeCalc()
{
    LcAuPtr<ITestCalc> c = LcAuPtr<ITestCalc>::Adopt(new TestCalc);
    c->put_Value(3);
    return c;
}

void Direct(benchmark::State &state)
{
    LcAuPtr<ITestCalc> c = MakeCalc();
    // The volatile pointer is loaded afresh for each call. Without it the compiler could learn the
    // object's concrete type from MakeCalc and replace the virtual call with an inlined one.
    ITestCalc *volatile p = c.Get();
    double r = 0;
    for (auto _ : state) {
        // The argument is built inside the loop because the Invoke forms build theirs there too,
        // which keeps that cost in all the figures.
        VARIANT times;
        times.vt = VT_I4;
        times.lVal = 2;
        p->Scale(1.5, times, &r);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}

void ById(benchmark::State &state)
{
    LcAuPtr<ITestCalc> c = MakeCalc();
    for (auto _ : state) {
        VARIANT args[2]; // last first
        // The reversed order makes args[0] the second argument: 2 here and 1.5 in args[1] are the
        // same call as Scale(1.5, 2) in Direct.
        args[0].vt = VT_I4;
        args[0].lVal = 2;
        args[1].vt = VT_R8;
        args[1].dblVal = 1.5;
        DISPPARAMS dp = {args, nullptr, 2, 0};
        VARIANT result;
        // A member table's Invoke clears the result before storing into it, so the variant has to
        // be initialised first.
        VariantInit(&result);
        c->Invoke(2, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.dblVal);
    }
    state.SetItemsProcessed(state.iterations());
}

void ByName(benchmark::State &state)
{
    LcAuPtr<ITestCalc> c = MakeCalc();
    // Allocated once, outside the loop, so that only the look-up and the call are timed.
    BSTR name = LcAuBstrFromAscii("scale");
    for (auto _ : state) {
        DISPID id = 0;
        const OLECHAR *names[] = {name};
        // Repeated in each iteration on purpose: this look-up is the whole difference from ById.
        c->GetIDsOfNames(names, 1, &id);
        VARIANT args[2];
        args[0].vt = VT_I4;
        args[0].lVal = 2;
        args[1].vt = VT_R8;
        args[1].dblVal = 1.5;
        DISPPARAMS dp = {args, nullptr, 2, 0};
        VARIANT result;
        VariantInit(&result);
        c->Invoke(id, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.dblVal);
    }
    SysFreeString(name);
    state.SetItemsProcessed(state.iterations());
}

// Times each form over a fixed count and prints calls per second and the
// ratio to the direct call.
void Ratio(benchmark::State &state)
{
    for (auto _ : state) {
        // Runs `call` a fixed number of times and answers the rate: 2000000 calls in 0.5 seconds
        // give 4000000 per second. Taking the callable as a template argument lets the compiler
        // inline the wrapper.
        auto time = [](auto &&call) {
            constexpr int kCalls = 2000000;
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kCalls; ++i)
                call();
            std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
            return kCalls / d.count();
        };
        LcAuPtr<ITestCalc> c = MakeCalc();
        ITestCalc *volatile p = c.Get();
        BSTR name = LcAuBstrFromAscii("scale");
        double r = 0;
        s_direct = time([&] {
            VARIANT times;
            times.vt = VT_I4;
            times.lVal = 2;
            p->Scale(1.5, times, &r);
            benchmark::DoNotOptimize(r);
        });
        // Shared by both Invoke timings, so that they differ only in where the identifier comes
        // from.
        auto invoke = [&](DISPID id) {
            VARIANT args[2];
            args[0].vt = VT_I4;
            args[0].lVal = 2;
            args[1].vt = VT_R8;
            args[1].dblVal = 1.5;
            DISPPARAMS dp = {args, nullptr, 2, 0};
            VARIANT result;
            VariantInit(&result);
            p->Invoke(id, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
            benchmark::DoNotOptimize(result.dblVal);
        };
        s_by_id = time([&] { invoke(2); });
        s_by_name = time([&] {
            DISPID id = 0;
            const OLECHAR *names[] = {name};
            p->GetIDsOfNames(names, 1, &id);
            invoke(id);
        });
        SysFreeString(name);
    }
    std::printf("calls per second: direct %.3g, Invoke by id %.3g, by name %.3g\n", s_direct, s_by_id,
                s_by_name);
    // A ratio above 1 is how many times faster the direct call is: 400 million against 20 million
    // calls per second prints 20.0.
    std::printf("direct / Invoke by id: %.1f; direct / by name: %.1f\n", s_direct / s_by_id,
                s_direct / s_by_name);
}
} // namespace

BENCHMARK(Direct);
BENCHMARK(ById);
BENCHMARK(ByName);
// One iteration is enough, since a single pass already makes three runs of two million calls; left
// to itself the library would choose the repeat count.
BENCHMARK(Ratio)->Iterations(1)->Unit(benchmark::kMillisecond);
