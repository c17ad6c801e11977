// Walking a plant's scene by automation (from the root partition through
// Children, Count, Item and UserName, by dispatch id or asking each id by
// name first, as a late-bound script does) beside the kernel's own walk of the same nodes, at three doubling
// plant sizes. Each run prints nanoseconds per node for both walks and
// their ratio; the automation walk's cost per node must stay flat as the
// plant doubles (one wrapper per child, made once per Children call).
//
// Beside it: handing out Children of one wide group (every child wrapped
// at once) at three doubling widths up to 100k children, against reading
// every child's flags word directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "KernelComponents.h"
#include "TkPlantBuilder.h"
#include "kernel/LcOpKernel.h"
#include "lock/LcOcomLockSet.h"
#include "partition/LcOaPartition.h"
#include "resource/LcUResource.h"
#include "scene/LcOaGroup.h"
#include "standard/LcOpStandardElements.h"
#include "state/LcOpState.h"
#include "tests/lock/LockTestState.h"
#include "dispatch/LcAuDispatch.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"
#include "wrapper/tkCreateObject.h"

namespace
{
constexpr DISPID kChildren = 1610940416, kCount = 1610743809, kItem = 0, kUserName = 1610809344,
                 kIsGroup = 1610874881;

LcAuVariant Call(IDispatch *obj, DISPID id, std::uint16_t flags, LcAuVariant *arg = nullptr)
{
    DISPPARAMS params = {arg, nullptr, arg ? 1u : 0u, 0};
    LcAuVariant r;
    obj->Invoke(id, flags, &params, &r, nullptr, nullptr);
    return r;
}

// The dispatch id of a member by its name, as a script's late binding asks.
DISPID IdOf(IDispatch *obj, const char16_t *name)
{
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(name)};
    DISPID id = DISPID_UNKNOWN;
    obj->GetIDsOfNames(names, 1, &id);
    return id;
}

// The walk below asks every id by name first when set.
bool g_by_name = false;

LcAuVariant Call(IDispatch *obj, DISPID id, const char16_t *name, std::uint16_t flags,
                 LcAuVariant *arg = nullptr)
{
    return Call(obj, g_by_name ? IdOf(obj, name) : id, flags, arg);
}

// Nodes visited; the names' lengths go into `chars` so nothing is skipped.
std::size_t AutomationWalk(IDispatch *node, std::size_t *chars)
{
    std::size_t n = 1;
    LcAuVariant name = Call(node, kUserName, u"UserName", DISPATCH_PROPERTYGET);
    *chars += SysStringLen(name.bstrVal);
    if (Call(node, kIsGroup, u"IsGroup", DISPATCH_PROPERTYGET).boolVal != VARIANT_TRUE)
        return n;
    LcAuVariant children = Call(node, kChildren, u"Children", DISPATCH_METHOD);
    const std::int32_t count = Call(children.pdispVal, kCount, u"Count", DISPATCH_PROPERTYGET).lVal;
    for (std::int32_t i = 1; i <= count; ++i) {
        LcAuVariant index = LcAuVariant::I4(i);
        LcAuVariant child = Call(children.pdispVal, kItem, u"Item", DISPATCH_PROPERTYGET, &index);
        n += AutomationWalk(child.pdispVal, chars);
    }
    return n;
}

std::size_t KernelWalk(const LcOaNode *node, std::size_t *chars)
{
    std::size_t n = 1;
    for (const unsigned short *p = node->GetUserNameEx(); p && *p; ++p)
        ++*chars;
    if (!node->IsGroup())
        return n;
    for (const LcOaNode *child : static_cast<const LcOaGroup *>(node)->GetChildren())
        n += KernelWalk(child, chars);
    return n;
}

void SceneWalk(benchmark::State &state)
{
    static benchmodel::KernelComponents components;
    g_by_name = state.range(1) != 0;
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(static_cast<std::uint64_t>(state.range(0)));
    root->Update();
    LockTestState review;
    InstallLockSet(&review);
    IDispatch *partition = nullptr;
    CreateNodeObject(root, &partition, false, LcOcomLockSet::Of(&review)->GetReadOnly());

    using Clock = std::chrono::steady_clock;
    double automationNs = 0, kernelNs = 0;
    std::size_t nodes = 0, chars = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        nodes = AutomationWalk(partition, &chars);
        const auto t1 = Clock::now();
        KernelWalk(root, &chars);
        const auto t2 = Clock::now();
        automationNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        kernelNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(chars);
    const double runs = static_cast<double>(state.iterations());
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["automation_ns_per_node"] = automationNs / runs / static_cast<double>(nodes);
    state.counters["kernel_ns_per_node"] = kernelNs / runs / static_cast<double>(nodes);
    state.counters["ratio"] = kernelNs > 0 ? automationNs / kernelNs : 0;
    partition->Release();
    root->Unref();
}

void WideChildren(benchmark::State &state)
{
    static benchmodel::KernelComponents components;
    LcOaGroup *group = new LcOaGroup;
    group->Ref();
    const int width = static_cast<int>(state.range(0));
    for (int i = 0; i < width; ++i)
        group->AddChild(new LcOaGroup);
    LockTestState review;
    InstallLockSet(&review);
    IDispatch *wrapper = nullptr;
    CreateNodeObject(group, &wrapper, false, LcOcomLockSet::Of(&review)->GetReadOnly());

    using Clock = std::chrono::steady_clock;
    double automationNs = 0, kernelNs = 0;
    unsigned flags = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        LcAuVariant children = Call(wrapper, kChildren, DISPATCH_METHOD);
        benchmark::DoNotOptimize(Call(children.pdispVal, kCount, DISPATCH_PROPERTYGET).lVal);
        children = LcAuVariant();
        const auto t1 = Clock::now();
        for (const LcOaNode *child : group->GetChildren())
            flags ^= child->GetFlags();
        const auto t2 = Clock::now();
        automationNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        kernelNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(flags);
    const double runs = static_cast<double>(state.iterations());
    state.counters["children"] = width;
    state.counters["automation_ns_per_child"] = automationNs / runs / width;
    state.counters["kernel_ns_per_child"] = kernelNs / runs / width;
    state.counters["ratio"] = kernelNs > 0 ? automationNs / kernelNs : 0;
    wrapper->Release();
    group->Unref();
}
} // namespace

// Second argument: 0 calls by dispatch id, 1 asks each id by name first.
BENCHMARK(SceneWalk)
    ->Args({100000, 0})
    ->Args({200000, 0})
    ->Args({400000, 0})
    ->Args({100000, 1})
    ->Args({200000, 1})
    ->Args({400000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WideChildren)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
