// SeekSelection over a plant's whole tree, nodes per second, with the
// callback a script writes (a global Lua function SelectNode reached through
// the script parser's dispatch object) beside the same walk with a callback
// object written in C++, which is what a host would pass instead. Each
// visited node hands the callback a node object and a path object; the
// ratio is the cost of calling into Lua for each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PublishedPlant.h"
#include "lock/LcOcomLockSet.h"
#include "scene/LcOaGroup.h"
#include "script/tkScriptParser.h"
#include "state/tkOpState.h"
#include "tests/lock/LockTestState.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{

constexpr DISPID kObjectFactory = 1610809359, kSeek = 1610809392;

int CountNodes(const LcOaNode *node)
{
    int n = 1;
    if (node->IsGroup()) {
        const auto *group = static_cast<const LcOaGroup *>(node);
        for (int i = 0; i < group->GetNumChildren(); ++i)
            n += CountNodes(group->GetChild(i));
    }
    return n;
}

// A desktop kernel with a published plant of about 100k nodes loaded and
// its state object, made once for the process.
struct Review : benchmodel::PublishedPlant
{
    Review() : PublishedPlant(3200000)
    {
        nodes = CountNodes(kernel->GetPartition());
        InstallLockSet(kernel.get());
        tkOpState::CreateInstance(&state);
        state->Attach(kernel.get(), LcOcomLockSet::Of(kernel.get())->GetPermanent(), false);
    }
    ~Review() { static_cast<IDispatch *>(state)->Release(); }
    tkOpState *state = nullptr;
    int nodes = 0;
};

std::unique_ptr<Review> g_review;

Review &TheReview()
{
    if (!g_review)
        g_review = std::make_unique<Review>();
    return *g_review;
}

// The C++ callback: counts the nodes and adds none.
class CountingCallback : public IDispatch
{
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (iid != IID_IUnknown && iid != IID_IDispatch) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch *>(this);
        return S_OK;
    }
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRESULT GetIDsOfNames(const OLECHAR *const *, unsigned, DISPID *ids) override
    {
        ids[0] = 1;
        return S_OK;
    }
    HRESULT Invoke(DISPID, std::uint16_t, DISPPARAMS *params, VARIANT *, EXCEPINFO *, unsigned *) override
    {
        ++count;
        *params->rgvarg[1].pboolVal = VARIANT_FALSE;
        return S_OK;
    }
    const LcAuMemberTable *GetTypeInfo() const override { return nullptr; }
    long count = 0;
};

long Seek(IDispatch *callback)
{
    Review &r = TheReview();
    IDispatch *state = static_cast<IDispatch *>(r.state);
    LcAuVariant type = LcAuVariant::I4(18);
    DISPPARAMS factoryArgs = {&type, nullptr, 1, 0};
    LcAuVariant results;
    state->Invoke(kObjectFactory, DISPATCH_METHOD, &factoryArgs, &results, nullptr, nullptr);
    VARIANT args[2];
    args[0].vt = VT_DISPATCH;
    args[0].pdispVal = callback;
    args[1] = results;
    DISPPARAMS dp = {args, nullptr, 2, 0};
    LcAuVariant out;
    return state->Invoke(kSeek, DISPATCH_METHOD, &dp, &out, nullptr, nullptr);
}

void SeekWithCpp(benchmark::State &state)
{
    TheReview();
    CountingCallback callback;
    for (auto _ : state)
        if (Seek(&callback) != S_OK)
            state.SkipWithError("the walk failed");
    state.SetItemsProcessed(state.iterations() * TheReview().nodes);
    state.counters["nodes"] = TheReview().nodes;
    state.counters["visited"] = double(callback.count) / double(state.iterations());
}

void SeekWithLua(benchmark::State &state)
{
    tkScriptParser *parser = nullptr;
    tkScriptParser::CreateInstance(&parser);
    parser->CreateEngine(nullptr);
    parser->Run();
    BSTR script = nullptr;
    const char text[] = "seen = 0\nfunction SelectNode(node, path, add, finished) seen = seen + 1 end";
    LcAuUtf8ToBstr(text, std::strlen(text), &script);
    parser->LoadScript(script);
    SysFreeString(script);
    IDispatch *globals = nullptr;
    parser->GetScriptDispatch(nullptr, &globals);
    TheReview();
    for (auto _ : state)
        if (Seek(globals) != S_OK)
            state.SkipWithError("the walk failed");
    state.SetItemsProcessed(state.iterations() * TheReview().nodes);
    state.counters["nodes"] = TheReview().nodes;
    // The nodes the script counted, per walk.
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(u"seen")};
    DISPID seen = DISPID_UNKNOWN;
    globals->GetIDsOfNames(names, 1, &seen);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    LcAuVariant count;
    globals->Invoke(seen, DISPATCH_PROPERTYGET, &none, &count, nullptr, nullptr);
    VariantChangeType(&count, &count, 0, VT_R8);
    state.counters["visited"] = count.vt == VT_R8 ? count.dblVal / double(state.iterations()) : -1;
    globals->Release();
    static_cast<IDispatch *>(parser)->Release();
}

} // namespace

BENCHMARK(SeekWithCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(SeekWithLua)->Unit(benchmark::kMillisecond);

// Prints the Lua walk's time over the C++ walk's from the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio() const
    {
        auto lua = m_times.find("SeekWithLua"), cpp = m_times.find("SeekWithCpp");
        if (lua != m_times.end() && cpp != m_times.end() && cpp->second > 0)
            std::printf("ratio SeekWithLua / SeekWithCpp = %.2f\n", lua->second / cpp->second);
    }

private:
    std::map<std::string, double> m_times;
};

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    // The review goes before the program's own statics.
    g_review.reset();
    benchmark::Shutdown();
    return 0;
}
