// Calls per second of a property's `value` get through Invoke by name (name
// look-up, then Invoke) and by dispatch identifier, beside a direct read of
// the kernel property the wrapper stands for. The Invoke runs report how
// many times slower than the direct read they are ("x_direct").
#include <benchmark/benchmark.h>

#include <chrono>

#include "attribute/tkOaProperty.h"
#include "lock/LcOcomLockSet.h"
#include "name/LcOaName.h"
#include "state/LcOpState.h"
#include "tests/lock/LockTestState.h"

namespace
{
// A property set as a node carries one: a dozen named values, the one read
// a linear float.
struct Fixture
{
    LockTestState state;
    LcOaPropertyVector vector;
    tkOaProperty *property = nullptr;
    Fixture()
    {
        InstallLockSet(&state);
        for (int i = 0; i < 12; ++i) {
            LcOaName *name = new LcOaName(nullptr, ("prop" + std::to_string(i)).c_str());
            name->Ref();
            vector.AddLinearFloat(name, 1.5 * i);
            name->Unref();
        }
        tkOaProperty::CreateInstance(&property);
        property->Attach(vector[5], LcOcomLockSet::Of(&state)->GetWritable(), false);
    }
    ~Fixture() { static_cast<IDispatch *>(property)->Release(); }
};

double g_direct_ns = 0;

template <class Body>
void Run(benchmark::State &state, Body &&body, bool direct)
{
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    if (direct)
        g_direct_ns = ns;
    else if (g_direct_ns > 0)
        state.counters["x_direct"] = ns / g_direct_ns;
    state.SetItemsProcessed(state.iterations());
}

void DirectKernelRead(benchmark::State &state)
{
    Fixture f;
    const LcOaProperty *p = f.vector[5];
    Run(
        state,
        [&] {
            double v = p->GetValue().GetSafeFloat();
            benchmark::DoNotOptimize(v);
        },
        true);
}

void InvokeById(benchmark::State &state)
{
    Fixture f;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    const char16_t name[] = u"value";
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(name)};
    DISPID id = DISPID_UNKNOWN;
    f.property->GetIDsOfNames(names, 1, &id);
    Run(
        state,
        [&] {
            VARIANT r;
            r.vt = VT_EMPTY;
            f.property->Invoke(id, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr);
            benchmark::DoNotOptimize(r.dblVal);
        },
        false);
}

void InvokeByName(benchmark::State &state)
{
    Fixture f;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    const char16_t name[] = u"value";
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(name)};
    Run(
        state,
        [&] {
            DISPID id = DISPID_UNKNOWN;
            f.property->GetIDsOfNames(names, 1, &id);
            VARIANT r;
            r.vt = VT_EMPTY;
            f.property->Invoke(id, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr);
            benchmark::DoNotOptimize(r.dblVal);
        },
        false);
}

// The state's components are started once for the process.
struct Components
{
    Components() { LcOpState::Initialise(); }
    ~Components() { LcOpState::Terminate(); }
} g_components;
} // namespace

BENCHMARK(DirectKernelRead);
BENCHMARK(InvokeById);
BENCHMARK(InvokeByName);
