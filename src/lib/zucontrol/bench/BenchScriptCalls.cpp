// Member calls per second from a script, by name through the Lua binding
// (the script parser running `m_state:GetEnum(name)` in a loop), beside the
// same member called from C++ through Invoke by dispatch id, which is what a
// host would write instead. Each script iteration's counter "per_call_ns"
// and the C++ one are printed; their ratio is the cost of the binding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "script/tkScriptParser.h"
#include "utility/tkUtilityObject.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{
// Sizes the C++ loop, is the argument passed to the script's `calls`, and divides the times in the
// reporter, so both sides do equal work per iteration. An iteration of 2,000,000 ns gives 200 ns
// per call.
constexpr int kCallsPerScript = 10000;

// The length comes from strlen, so `s` must be null-terminated. The caller owns the returned
// string.
BSTR Text(const char *s)
{
    BSTR b = nullptr;
    LcAuUtf8ToBstr(s, std::strlen(s), &b);
    return b;
}

void FromCpp(benchmark::State &state)
{
    tkUtilityObject *util = nullptr;
    tkUtilityObject::CreateInstance(&util);
    LcAuVariant name;
    name.vt = VT_BSTR;
    name.bstrVal = Text("eCap_EXPORT_HELP");
    // Built once outside the timed loop, so neither the string conversion nor the argument setup
    // counts towards a call.
    DISPPARAMS dp = {&name, nullptr, 1, 0};
    for (auto _ : state) {
        for (int i = 0; i < kCallsPerScript; ++i) {
            VARIANT r;
            r.vt = VT_EMPTY;
            static_cast<IDispatch *>(util)->Invoke(0x60020001, DISPATCH_METHOD, &dp, &r, nullptr, nullptr);
            benchmark::DoNotOptimize(r.lVal);
        }
    }
    // Counts member calls rather than loop passes, so the reported items per second are calls per
    // second.
    state.SetItemsProcessed(state.iterations() * kCallsPerScript);
    static_cast<IDispatch *>(util)->Release();
}

void FromLuaByName(benchmark::State &state)
{
    tkUtilityObject *util = nullptr;
    tkUtilityObject::CreateInstance(&util);
    tkScriptParser *parser = nullptr;
    tkScriptParser::CreateInstance(&parser);
    parser->CreateEngine(nullptr);
    BSTR mstate = Text("m_state");
    // The name given here is the global that the script text below refers to.
    parser->AddObject(mstate, static_cast<IDispatch *>(util));
    SysFreeString(mstate);
    parser->Run();
    BSTR define =
        Text("function calls(n) local s = 0 for i = 1, n do s = s + m_state:GetEnum('eCap_EXPORT_HELP') "
             "end return s end");
    // This only defines `calls`; its loop runs when the function is invoked below.
    parser->LoadScript(define);
    SysFreeString(define);
    IDispatch *globals = nullptr;
    parser->GetScriptDispatch(nullptr, &globals);
    const char16_t fn[] = u"calls";
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(fn)};
    DISPID id = DISPID_UNKNOWN;
    // The id of `calls` is looked up once, before timing. The lookup of `GetEnum` stays inside the
    // measured script loop.
    globals->GetIDsOfNames(names, 1, &id);
    LcAuVariant n = LcAuVariant::I4(kCallsPerScript);
    DISPPARAMS dp = {&n, nullptr, 1, 0};
    for (auto _ : state) {
        LcAuVariant r;
        // One entry into Lua makes 10000 member calls, so the cost of entering is spread thinly
        // over them.
        globals->Invoke(id, DISPATCH_METHOD, &dp, &r, nullptr, nullptr);
        benchmark::DoNotOptimize(r.lVal);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerScript);
    // Released in reverse order of creation, so this function's reference to `util` outlasts the
    // parser it was added to.
    globals->Release();
    static_cast<IDispatch *>(parser)->Release();
    static_cast<IDispatch *>(util)->Release();
}

} // namespace

BENCHMARK(FromCpp);
BENCHMARK(FromLuaByName);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter
    {
        double cpp = 0, lua = 0;
        void ReportRuns(const std::vector<Run> &runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (const Run &r : runs) {
                const double perCall = r.GetAdjustedRealTime() / kCallsPerScript;
                // rfind from position 0 is a prefix test, so names with a suffix such as
                // "/repeats:3" match too. The last matching run wins.
                if (r.benchmark_name().rfind("FromCpp", 0) == 0)
                    cpp = perCall;
                else if (r.benchmark_name().rfind("FromLuaByName", 0) == 0)
                    lua = perCall;
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // `cpp` stays 0 when a filter leaves FromCpp out, and the check then avoids dividing by zero.
    if (reporter.cpp > 0)
        std::printf("Lua by name / C++ Invoke by id, time per member call: %.2f\n",
                    reporter.lua / reporter.cpp);
    benchmark::Shutdown();
    return 0;
}
