// Selection sets and saved views through the automation objects beside the
// kernel calls a host would make instead.
//
// A saved search's `selection` (Invoke by dispatch id): the first call runs
// the search, later calls hand out the kept result, at three doubling model
// sizes up to a million paths, beside the kernel's own FindAll of the same
// specification. The first call must cost about one kernel find and grow
// linearly; a repeat call must cost nothing that grows with the model.
//
// Applying saved views: views of a real review's tree applied in turn
// through the state object's ApplyView, beside the kernel's own
// SetCurrentSavedView, as views per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TkPlantBuilder.h"
#include "TkViewingStart.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "NamedGroupModel.h"
#include "find/FindTestModel.h"
#include "findcache/LcOpFindCache.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "lock/LcOcomLockSet.h"
#include "partition/LcOaPartition.h"
#include "search/LcOpFind.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "state/tkOpState.h"
#include "view/tkOpSelectionSet.h"
#include "view/tkOpView.h"
#include "views/LcOpView.h"

namespace
{
constexpr DISPID kSelection = 0x60030000, kApplyView = 0x6003003B;

using benchmodel::U;

struct Model : benchmodel::NamedGroupModel
{
    using NamedGroupModel::NamedGroupModel;

    // A search of the whole model for the names ending in "7".
    LcOpFindSpec Search()
    {
        LcOpFindSpec spec;
        LcOpSelection all;
        all.AddPath(root->GetRootLink());
        spec.SetExplicitSelection(all);
        spec.SetResultDisjoint(0);
        std::u16string pattern = U("*7");
        LcOaData value;
        value.SetWideString(reinterpret_cast<const unsigned short *>(pattern.c_str()));
        LcOaName *item = state.EditNameDict()->Find(nullptr, "LcOaNode");
        LcOaName *userName = state.EditNameDict()->Find(nullptr, "LcOaSceneBaseUserName");
        spec.AddCondition(LcOpFindCondition(item, userName, 0x05, LcOpFindCondition::eWILDCARD, value));
        return spec;
    }
};

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds of the first and of a repeat `selection` of a saved search, and of
// the kernel's own FindAll; the paths found go to `found`.
struct SearchTimes
{
    double first = 0, repeat = 0, kernel = 0;
    int found = 0;
};

SearchTimes TimeSearch(Model &m)
{
    SearchTimes t;
    auto *set = new LcOpSelectionSet;
    set->m_content.SetImplicitFindSpec(m.Search());
    LcAuPtr<IDispatch> wrapper = tkOpSelectionSet::Make(set, m.Permanent(), true);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    for (double *slot : {&t.first, &t.repeat}) {
        LcAuVariant result;
        const auto start = Clock::now();
        wrapper->Invoke(kSelection, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        *slot = Since(start);
        benchmark::DoNotOptimize(result.pdispVal);
    }
    t.found = set->m_content.GetExplicitSelection().GetNumPaths();

    LcOpFindSpec spec = m.Search();
    LcOpSelection found;
    const auto start = Clock::now();
    LcOpFind find(&m.state, &spec);
    find.FindAll(&found);
    t.kernel = Since(start);
    benchmark::DoNotOptimize(found.GetNumPaths());
    return t;
}

const int kSizes[] = {262144, 524288, 1048576};

struct SearchComponents
{
    SearchComponents()
    {
        LcOpState::Initialise();
        LcOpFindCache::Initialise();
    }
    ~SearchComponents()
    {
        LcOpFindCache::Terminate();
        LcOpState::Terminate();
    }
};

void SavedSearch(benchmark::State &state)
{
    static SearchComponents components;
    const int n = static_cast<int>(state.range(0));
    const int form = static_cast<int>(state.range(1));
    Model m(n);
    SearchTimes last;
    for (auto _ : state) {
        last = TimeSearch(m);
        state.SetIterationTime(form == 0 ? last.first : form == 1 ? last.repeat : last.kernel);
    }
    state.counters["paths"] = n + n / 16;
    state.counters["found"] = last.found;
}

// Prints the three forms side by side at each size, with the first call's
// ratio to the kernel's find and its growth from one size to the next (2
// is linear).
void SavedSearchRatio(benchmark::State &state)
{
    static SearchComponents components;
    for (auto _ : state) {
        double lastFirst = 0;
        for (int n : kSizes) {
            Model m(n);
            const SearchTimes t = TimeSearch(m);
            std::printf("saved search  paths=%-8d first %9.3f ms  repeat %9.6f ms  kernel FindAll %9.3f ms"
                        "  first/kernel %5.2f  repeat/kernel %.6f",
                        n + n / 16, t.first * 1e3, t.repeat * 1e3, t.kernel * 1e3, t.first / t.kernel,
                        t.repeat / t.kernel);
            if (lastFirst > 0)
                std::printf("  growth %.2f", t.first / lastFirst);
            std::printf("\n");
            lastFirst = t.first;
        }
    }
}

// A review of the plant (written by the project's writer into a private
// folder and opened by a desktop kernel) with `views` named views in its
// tree, each at its own camera position, and the state object over it.
struct Review
{
    std::filesystem::path folder;
    std::unique_ptr<LcOmWin32KernelEx> kernel;
    tkOpState *state = nullptr;
    std::vector<LcAuPtr<IDispatch>> views;

    explicit Review(int count)
    {
        char pattern[] = "/tmp/tkbenchsetsXXXXXX";
        folder = mkdtemp(pattern);
        const std::string document = (folder / "plant.tkd").string();
        {
            TkPlantBuilder builder;
            LcOaPartition *root = builder.Build(2000);
            LcOpTkdDocument tkd;
            tkd.SetPartition(root);
            root->Unref();
            root->Update();
            LcOpTkdWriter writer;
            writer.SetReadSettings(0);
            writer.Save(reinterpret_cast<const unsigned short *>(U(document).c_str()), &tkd, nullptr);
        }
        LcOmWin32KernelEx::Initialise();
        kernel = std::make_unique<LcOmWin32KernelEx>();
        kernel->CreateTools();
        kernel->LoadFile(reinterpret_cast<const unsigned short *>(U(document).c_str()), nullptr);
        InstallLockSet(kernel.get());
        tkOpState::CreateInstance(&state);
        state->Attach(kernel.get(), LcOcomLockSet::Of(kernel.get())->GetPermanent(), false);

        LcAuVariant coll;
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        State()->Invoke(0x60030007, DISPATCH_METHOD, &none, &coll, nullptr, nullptr);
        for (int i = 0; i < count; ++i) {
            auto *view = new LcOpView;
            *view->EditViewPoint() = LcOpCurrentViewElement::Get(kernel.get())->GetViewPoint();
            view->EditViewPoint()->EditCamera()->SetPosition(LcLPos3f(i, 2.0 * i, -i));
            tkOpView *w = nullptr;
            tkOpView::CreateInstance(&w);
            w->Attach(view, LcOcomLockSet::Of(kernel.get())->GetPermanent(), true);
            LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpView *>(w));
            LcAuVariant arg;
            arg.vt = VT_UNKNOWN;
            arg.punkVal = held.Get();
            held->AddRef();
            DISPPARAMS one = {&arg, nullptr, 1, 0};
            coll.pdispVal->Invoke(1610743818, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr);
            views.push_back(held);
        }
    }
    ~Review()
    {
        views.clear();
        State()->Release();
        kernel->DestroyTools();
        kernel.reset();
        LcOmWin32KernelEx::Terminate();
        std::filesystem::remove_all(folder);
    }
    Review(const Review &) = delete;
    Review &operator=(const Review &) = delete;

    IDispatch *State() { return static_cast<IDispatch *>(state); }
};

constexpr int kViews = 16;

void ApplyViews(benchmark::State &state)
{
    TkStartViewing();
    const bool automation = state.range(0) != 0;
    {
        Review review(kViews);
        std::vector<const LcOpSavedView *> kernelViews;
        for (const LcAuPtr<IDispatch> &v : review.views)
            kernelViews.push_back(tkOpView::Unwrap(v.Get(), true));
        std::size_t applied = 0;
        for (auto _ : state) {
            const std::size_t i = applied++ % kViews;
            if (automation) {
                LcAuVariant arg;
                arg.vt = VT_DISPATCH;
                arg.pdispVal = review.views[i].Get();
                arg.pdispVal->AddRef();
                DISPPARAMS one = {&arg, nullptr, 1, 0};
                review.State()->Invoke(kApplyView, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr);
            } else {
                review.kernel->SetCurrentSavedView(kernelViews[i]);
            }
        }
        benchmark::DoNotOptimize(review.kernel->GetCurrentSavedView());
        state.counters["views_per_second"] =
            benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
    }
    TkEndViewing();
}

void Register()
{
    const char *forms[] = {"SavedSearch/FirstSelection", "SavedSearch/RepeatSelection",
                           "SavedSearch/KernelFindAll"};
    for (int form = 0; form < 3; ++form) {
        auto *b = benchmark::RegisterBenchmark(forms[form], SavedSearch);
        for (int n : kSizes)
            b->Args({n, form});
        b->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("SavedSearch/Ratio", SavedSearchRatio)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ApplyView/Automation", ApplyViews)->Arg(1)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ApplyView/Kernel", ApplyViews)->Arg(0)->Unit(benchmark::kMicrosecond);
}
const int g_registered = (Register(), 0);
} // namespace
