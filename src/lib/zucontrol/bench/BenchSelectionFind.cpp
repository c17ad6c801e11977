// Selection set operations and finds through the automation objects (Invoke
// by dispatch identifier) beside the plain kernel calls a host would make
// instead, at three doubling sizes. The last benchmark prints, per size,
// the time of each form and their ratio: the automation forms grow linearly
// with the paths, where the kernel selection's own exact and contents
// operations test presence by scanning and grow with the square.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "NamedGroupModel.h"
#include "find/FindTestModel.h"
#include "find/tkOpFindCondition.h"
#include "find/tkOpFindSpec.h"
#include "find/tkOpSelection.h"
#include "lock/LcOcomLockSet.h"
#include "path/LcOaTempPath.h"

namespace
{
constexpr DISPID kIntersectSelection = 1610874892, kSubtractSelection = 1610874893,
                 kUniteSelection = 1610874891, kIntersectContents = 1610874895,
                 kSubtractContents = 1610874896;
constexpr DISPID kFindAll = 1610809346;

using benchmodel::U;

struct Model : benchmodel::NamedGroupModel
{
    using NamedGroupModel::NamedGroupModel;

    // Half the leaves at random, in random order.
    LcOpSelection RandomHalf(unsigned seed) const
    {
        std::vector<const LcOaPathLink *> pool = leaves;
        std::mt19937 rng(seed);
        std::shuffle(pool.begin(), pool.end(), rng);
        LcOpSelection s;
        for (std::size_t i = 0; i < pool.size() / 2; ++i)
            s.AddPathKnownUnique(pool[i]);
        return s;
    }
    // Every other middle group (what SubtractContents splits).
    LcOpSelection SomeMiddles() const
    {
        LcOpSelection s;
        for (std::size_t i = 0; i < middles.size(); i += 2)
            s.AddPathKnownUnique(middles[i]);
        return s;
    }
};

IDispatch *Wrap(LcOpSelection *s, const LcOcomLockRef &lock)
{
    IDispatch *made = nullptr;
    tkOpSelection::Make(s, lock, true, &made);
    return made;
}

void Call(IDispatch *object, DISPID id, IDispatch *argument, VARIANT *result)
{
    VARIANT arg;
    arg.vt = VT_DISPATCH;
    arg.pdispVal = argument;
    DISPPARAMS dp = {argument ? &arg : nullptr, nullptr, argument ? 1u : 0u, 0};
    object->Invoke(id, DISPATCH_METHOD, &dp, result, nullptr, nullptr);
}

struct Op
{
    const char *name;
    DISPID id;
    void (LcOpSelection::*kernel)(const LcOpSelection &);
    bool middles; // S holds middle groups, A leaves below them
};
const Op kOps[] = {
    {"UniteSelection", kUniteSelection, &LcOpSelection::UniteSelection, false},
    {"IntersectSelection", kIntersectSelection, &LcOpSelection::IntersectSelection, false},
    {"SubtractSelection", kSubtractSelection, &LcOpSelection::SubtractSelection, false},
    {"IntersectContents", kIntersectContents, &LcOpSelection::IntersectContents, true},
    {"SubtractContents", kSubtractContents, &LcOpSelection::SubtractContents, true},
};

// Seconds for one run of `op` on fresh copies, through the wrapper or the
// kernel.
double TimeOp(Model &m, const Op &op, bool automation)
{
    LcOpSelection s0 = op.middles ? m.SomeMiddles() : m.RandomHalf(1);
    LcOpSelection a0 = m.RandomHalf(2);
    auto *s = new LcOpSelection(s0);
    auto *a = new LcOpSelection(a0);
    IDispatch *ws = Wrap(s, m.Permanent());
    IDispatch *wa = Wrap(a, m.Permanent());
    auto start = std::chrono::steady_clock::now();
    if (automation) {
        VARIANT none;
        none.vt = VT_EMPTY;
        Call(ws, op.id, wa, &none);
    } else {
        (s->*op.kernel)(*a);
    }
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(s->GetNumPaths());
    ws->Release();
    wa->Release();
    return d.count();
}

// Seconds for a FindAll of the find specification: through the find
// object, with the specification set by Invoke, or the kernel's find.
double TimeFindAll(Model &m, LcOpFindSpec &spec, bool automation)
{
    LcOpSelection found;
    auto start = std::chrono::steady_clock::now();
    if (automation) {
        tkOpFindSpec *ws = nullptr;
        tkOpFind *wf = nullptr;
        tkOpFindSpec::CreateInstance(&ws);
        ws->Attach(new LcOpFindSpec(spec), m.Permanent(), true);
        tkOpFind::CreateInstance(&wf);
        wf->Attach(new LcOpFind(&m.state), m.Permanent(), true);
        VARIANT arg;
        arg.vt = VT_DISPATCH;
        arg.pdispVal = static_cast<ItkOpFindSpec *>(ws);
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS dp = {&arg, &put, 1, 1};
        wf->Invoke(1610809344, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
        VARIANT result;
        result.vt = VT_EMPTY;
        Call(static_cast<ItkOpFind *>(wf), kFindAll, nullptr, &result);
        if (result.vt == VT_DISPATCH && result.pdispVal) {
            found = *tkOpSelection::Unwrap(result.pdispVal, false);
            result.pdispVal->Release();
        }
        static_cast<ItkOpFind *>(wf)->Release();
        static_cast<ItkOpFindSpec *>(ws)->Release();
    } else {
        LcOpFind find(&m.state, &spec);
        find.FindAll(&found);
    }
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(found.GetNumPaths());
    return d.count();
}

// Seconds for a FindAll of the names ending in "7" over the whole model.
double TimeFind(Model &m, bool automation)
{
    LcOpFindSpec spec;
    spec.SetExplicitSelection([&] {
        LcOpSelection all;
        all.AddPath(m.root->GetRootLink());
        return all;
    }());
    spec.SetResultDisjoint(0);
    std::u16string pattern = U("*7");
    LcOaData value;
    value.SetWideString(reinterpret_cast<const unsigned short *>(pattern.c_str()));
    LcOaName *item = m.state.EditNameDict()->Find(nullptr, "LcOaNode");
    LcOaName *userName = m.state.EditNameDict()->Find(nullptr, "LcOaSceneBaseUserName");
    spec.AddCondition(LcOpFindCondition(item, userName, 0x05, LcOpFindCondition::eWILDCARD, value));
    return TimeFindAll(m, spec, automation);
}

// Seconds to list the paths of a selection of every leaf: the collection
// through Invoke (one path object each), or the kernel's MakePath of each
// link into a path.
double TimePaths(Model &m, bool automation)
{
    auto *s = new LcOpSelection;
    for (const LcOaPathLink *l : m.leaves)
        s->AddPathKnownUnique(l);
    IDispatch *w = Wrap(s, m.Permanent());
    std::size_t made = 0;
    auto start = std::chrono::steady_clock::now();
    if (automation) {
        VARIANT result;
        result.vt = VT_EMPTY;
        Call(w, 1610809344, nullptr, &result);
        if (result.vt == VT_DISPATCH && result.pdispVal) {
            made = 1;
            result.pdispVal->Release();
        }
    } else {
        for (int i = 0; i < s->GetNumPaths(); ++i) {
            LcOaTempPath path;
            s->GetPath(i)->MakePath(&path);
            made += static_cast<std::size_t>(path.GetLength());
        }
    }
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(made);
    w->Release();
    return d.count();
}

// Seconds for a FindAll with the first `count` of four conditions on the
// user name (one group), through the find object or the kernel's find.
double TimeConditions(Model &m, int count, bool automation)
{
    LcOpFindSpec spec;
    LcOpSelection all;
    all.AddPath(m.root->GetRootLink());
    spec.SetExplicitSelection(all);
    spec.SetResultDisjoint(0);
    const char *patterns[] = {"n*", "*7*", "*1*", "n?*"};
    LcOaName *item = m.state.EditNameDict()->Find(nullptr, "LcOaNode");
    LcOaName *userName = m.state.EditNameDict()->Find(nullptr, "LcOaSceneBaseUserName");
    for (int i = 0; i < count; ++i) {
        std::u16string pattern = U(patterns[i]);
        LcOaData value;
        value.SetWideString(reinterpret_cast<const unsigned short *>(pattern.c_str()));
        spec.AddCondition(LcOpFindCondition(item, userName, 0x05, LcOpFindCondition::eWILDCARD, value));
    }
    return TimeFindAll(m, spec, automation);
}

const int kSizes[] = {4096, 8192, 16384};

void SetOp(benchmark::State &state, const Op &op, bool automation)
{
    Model m(static_cast<int>(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(TimeOp(m, op, automation));
}

void FindAll(benchmark::State &state, bool automation)
{
    Model m(static_cast<int>(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(TimeFind(m, automation));
}

// Prints the two forms side by side at each size, with their ratio and the
// growth from one size to the next (2 is linear, 4 quadratic).
void Ratio(benchmark::State &state)
{
    for (auto _ : state) {
        for (const Op &op : kOps) {
            double lastAuto = 0, lastKernel = 0;
            for (int n : kSizes) {
                Model m(n);
                double a = TimeOp(m, op, true), k = TimeOp(m, op, false);
                std::printf("%-18s n=%-6d automation %9.3f ms  kernel %9.3f ms  kernel/automation %6.2f",
                            op.name, n, a * 1e3, k * 1e3, k / a);
                if (lastAuto > 0)
                    std::printf("  growth %.1f / %.1f", a / lastAuto, k / lastKernel);
                std::printf("\n");
                lastAuto = a;
                lastKernel = k;
            }
        }
        for (int n : kSizes) {
            Model m(n);
            double a = TimeFind(m, true), k = TimeFind(m, false);
            std::printf("%-18s n=%-6d automation %9.3f ms  kernel %9.3f ms  automation/kernel %6.2f\n",
                        "FindAll", n, a * 1e3, k * 1e3, a / k);
        }
        for (int n : kSizes) {
            Model m(n * 8);
            double a = TimePaths(m, true), k = TimePaths(m, false);
            std::printf("%-18s n=%-6d automation %9.3f ms  kernel %9.3f ms  automation/kernel %6.2f\n",
                        "Paths", n * 8, a * 1e3, k * 1e3, a / k);
        }
        Model big(kSizes[2] * 8);
        for (int count = 1; count <= 4; ++count) {
            double a = TimeConditions(big, count, true), k = TimeConditions(big, count, false);
            std::printf(
                "FindAll, %d cond.  n=%-6d automation %9.3f ms  kernel %9.3f ms  automation/kernel %6.2f\n",
                count, kSizes[2] * 8, a * 1e3, k * 1e3, a / k);
        }
    }
}

// The components the models and searches need, once for the process.
struct Components
{
    Components()
    {
        LcOpState::Initialise();
        LcOpFindCache::Initialise();
    }
    ~Components()
    {
        LcOpFindCache::Terminate();
        LcOpState::Terminate();
    }
} g_components;

void Register()
{
    for (const Op &op : kOps) {
        for (bool automation : {true, false}) {
            std::string name = std::string(op.name) + (automation ? "/Automation" : "/Kernel");
            auto *b = benchmark::RegisterBenchmark(
                name.c_str(), [&op, automation](benchmark::State &s) { SetOp(s, op, automation); });
            for (int n : kSizes)
                b->Arg(n);
            b->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    }
    for (bool automation : {true, false}) {
        auto *b = benchmark::RegisterBenchmark(automation ? "FindAll/Automation" : "FindAll/Kernel",
                                               [automation](benchmark::State &s) { FindAll(s, automation); });
        for (int n : kSizes)
            b->Arg(n);
        b->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Ratio", Ratio)->Iterations(1)->Unit(benchmark::kMillisecond);
}
const int g_registered = (Register(), 0);
} // namespace
