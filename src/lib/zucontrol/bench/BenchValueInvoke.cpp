// Calls per second of a value member (a position's data1 get) through
// Invoke by dispatch identifier and by name (name look-up, then Invoke),
// beside a direct call of the same member.
#include <benchmark/benchmark.h>

#include "lock/LcOcomLockSet.h"
#include "state/LcOpState.h"
#include "tests/lock/LockTestState.h"
#include "values/tkLVec3f.h"

namespace
{
struct Fixture
{
    LockTestState state;
    LcLPos3f value{1, 2, 3};
    tkLPos3f *pos = nullptr;
    Fixture()
    {
        InstallLockSet(&state);
        tkLPos3f::CreateInstance(&pos);
        pos->Attach(&value, LcOcomLockSet::Of(&state)->GetWritable(), false);
    }
    ~Fixture() { static_cast<IDispatch *>(pos)->Release(); }
};

void Direct(benchmark::State &state)
{
    Fixture f;
    double r = 0;
    for (auto _ : state) {
        f.pos->get_data1(&r);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}

void ById(benchmark::State &state)
{
    Fixture f;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    for (auto _ : state) {
        VARIANT r;
        r.vt = VT_EMPTY;
        f.pos->Invoke(0x60030000, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr);
        benchmark::DoNotOptimize(r.dblVal);
    }
    state.SetItemsProcessed(state.iterations());
}

void ByName(benchmark::State &state)
{
    Fixture f;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    const char16_t name[] = u"data1";
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(name)};
    for (auto _ : state) {
        DISPID id = DISPID_UNKNOWN;
        f.pos->GetIDsOfNames(names, 1, &id);
        VARIANT r;
        r.vt = VT_EMPTY;
        f.pos->Invoke(id, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr);
        benchmark::DoNotOptimize(r.dblVal);
    }
    state.SetItemsProcessed(state.iterations());
}

// The state's components are started once for the process.
struct Components
{
    Components() { LcOpState::Initialise(); }
    ~Components() { LcOpState::Terminate(); }
} g_components;
} // namespace

BENCHMARK(Direct);
BENCHMARK(ById);
BENCHMARK(ByName);
