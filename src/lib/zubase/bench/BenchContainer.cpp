// Pointer-vector appends and dictionary look-ups at model sizes (100k to 1M
// entries), with the standard containers beside them for reference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "container/LcUDict.h"
#include "container/LcUPtrVector.h"
#include "container/LcUStrVoidPtrDict.h"
#include "container/LcUTempStrVoidPtrDict.h"
#include "container/LcUVector.h"
#include "container/LcUVoidPtrDict.h"
#include "container/LcUVoidPtrVector.h"
#include "container/LcUWideStrVoidPtrDict.h"
#include "string/LcUString.h"

namespace
{

// Benchmarks that use the LcU containers call this before creating one. The static local runs the
// three Initialise calls once per process; later calls only pass the guard.
void Start()
{
    static const int started = [] {
        LcUVector::Initialise();
        LcUDict::Initialise();
        LcUString::Initialise();
        return 1;
    }();
    (void)started;
}

// Four doubles make 32 bytes, so neighbouring keys in a PointerKeys differ by 32 in their address
// and share the low bits that alignment fixes.
struct Node
{
    double m_data[4];
};

// n objects whose addresses serve as pointer keys, and the same pointers in
// a shuffled order for the look-ups.
struct PointerKeys
{
    // m_order holds addresses into this vector, so it gets its full size in the constructor and
    // must not grow or be reallocated afterwards.
    std::vector<Node> m_nodes;
    std::vector<const void *> m_order;
    explicit PointerKeys(std::size_t n) : m_nodes(n)
    {
        for (const Node &node : m_nodes)
            m_order.push_back(&node);
        // The fixed seed repeats the same order in every run. Shuffling keeps the look-ups from
        // walking the nodes in address order, which would flatter the caches.
        std::shuffle(m_order.begin(), m_order.end(), std::mt19937(42));
    }
};

// Names as a scene model has them: a path-like text with a number.
std::vector<std::string> Names(std::size_t n)
{
    // Sixteen consecutive numbers share a part, so many names have a long common prefix and differ
    // only near the end: i = 35 gives "Assembly/Part-2/Body 35". The body number makes each name
    // unique.
    std::vector<std::string> names;
    names.reserve(n);
    // Ample for the sizes used here: the last of 1,000,000 names has i = 999999 and part 62499,
    // which is 31 characters and the terminator.
    char text[64];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(text, sizeof text, "Assembly/Part-%zu/Body %zu", i / 16, i);
        names.push_back(text);
    }
    // Breaks up the numeric order, so that names with a common prefix are not entered one after
    // another. The seed is fixed, so benchmarks of the same size get the same list.
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    return names;
}

// Widens each char to one 16-bit unit, which is enough for the plain ASCII that Names produces.
std::vector<std::vector<unsigned short>> WideNames(const std::vector<std::string> &names)
{
    std::vector<std::vector<unsigned short>> wide;
    wide.reserve(names.size());
    for (const std::string &name : names) {
        std::vector<unsigned short> units(name.begin(), name.end());
        // The dictionary is handed only a pointer from data(), with no length, so the text needs
        // its own terminating zero.
        units.push_back(0);
        wide.push_back(std::move(units));
    }
    return wide;
}

// Passed to Apply by the benchmarks below, so that all of them run at the same two sizes and their
// times can be compared directly.
void SizeArgs(benchmark::internal::Benchmark *b)
{
    b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

} // namespace

// The vector is created, filled and destroyed inside the timed loop, so the cost of growing from
// empty and of freeing is included.
static void BM_PtrVectorPushBack(benchmark::State &state)
{
    Start();
    PointerKeys keys(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        LcUVoidPtrVector v;
        for (const void *p : keys.m_order)
            v.PushBack(const_cast<void *>(p));
        benchmark::DoNotOptimize(v.Begin());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PtrVectorPushBack)->Apply(SizeArgs);

// Appends in address order, where the untyped benchmark uses the shuffled order. Only the pointers
// are stored; the nodes stay owned by keys.
static void BM_TypedPtrVectorPushBack(benchmark::State &state)
{
    Start();
    PointerKeys keys(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        LcUPtrVector<Node> v;
        for (Node &node : keys.m_nodes)
            v.PushBack(&node);
        benchmark::DoNotOptimize(v.Begin());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TypedPtrVectorPushBack)->Apply(SizeArgs);

// The reference for the two benchmarks above. It needs no Start because it uses standard
// containers alone, and it does not reserve, so growth is measured here too.
static void BM_StdVectorPushBack(benchmark::State &state)
{
    PointerKeys keys(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<const void *> v;
        for (const void *p : keys.m_order)
            v.push_back(p);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdVectorPushBack)->Apply(SizeArgs);

// Builds a dictionary from empty in each iteration and destroys it again. The values are null
// because only the handling of the keys is of interest.
static void BM_VoidPtrDictEnter(benchmark::State &state)
{
    Start();
    PointerKeys keys(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        LcUVoidPtrDict d;
        for (const void *p : keys.m_order)
            d.Enter(p, nullptr);
        benchmark::DoNotOptimize(d.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VoidPtrDictEnter)->Apply(SizeArgs);

// The dictionary is filled once, outside the timed loop, in address order; the look-ups then
// follow the shuffled order. Each key looked up was entered, so this measures hits, not misses.
static void BM_VoidPtrDictFind(benchmark::State &state)
{
    Start();
    PointerKeys keys(static_cast<std::size_t>(state.range(0)));
    LcUVoidPtrDict d;
    for (const Node &node : keys.m_nodes)
        d.Enter(&node, const_cast<Node *>(&node));
    for (auto _ : state) {
        std::size_t found = 0;
        for (const void *p : keys.m_order) {
            void *value;
            // Adding up the results and handing the sum to DoNotOptimize keeps the compiler from
            // discarding the look-ups.
            found += static_cast<std::size_t>(d.Find(p, &value));
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VoidPtrDictFind)->Apply(SizeArgs);

// The same keys, fill order and look-up order as BM_VoidPtrDictFind. count reports only whether
// the key is there, whereas Find also has somewhere to put the value.
static void BM_StdUnorderedMapPointerFind(benchmark::State &state)
{
    PointerKeys keys(static_cast<std::size_t>(state.range(0)));
    std::unordered_map<const void *, void *> m;
    for (const Node &node : keys.m_nodes)
        m.emplace(&node, const_cast<Node *>(&node));
    for (auto _ : state) {
        std::size_t found = 0;
        for (const void *p : keys.m_order)
            found += m.count(p);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdUnorderedMapPointerFind)->Apply(SizeArgs);

// names is declared outside the loop and not changed, so the c_str pointers given to the
// dictionary stay valid for longer than the dictionary lives.
static void BM_TempStrDictEnter(benchmark::State &state)
{
    Start();
    std::vector<std::string> names = Names(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        LcUTempStrVoidPtrDict d;
        for (const std::string &name : names)
            d.Enter(name.c_str(), nullptr);
        benchmark::DoNotOptimize(d.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TempStrDictEnter)->Apply(SizeArgs);

// Enters the same names in the same order as BM_TempStrDictEnter, so a difference in time comes
// from the dictionary class.
static void BM_StrDictEnter(benchmark::State &state)
{
    Start();
    std::vector<std::string> names = Names(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        LcUStrVoidPtrDict d;
        for (const std::string &name : names)
            d.Enter(name.c_str(), nullptr);
        benchmark::DoNotOptimize(d.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StrDictEnter)->Apply(SizeArgs);

static void BM_StrDictFind(benchmark::State &state)
{
    Start();
    std::vector<std::string> names = Names(static_cast<std::size_t>(state.range(0)));
    LcUStrVoidPtrDict d;
    for (const std::string &name : names)
        d.Enter(name.c_str(), nullptr);
    // Look the names up from other copies of the texts, in another order.
    std::vector<std::string> probes = names;
    // A different seed from the one in Names, so the probes do not come in the order of entry.
    // Each probe is still a name that was entered.
    std::shuffle(probes.begin(), probes.end(), std::mt19937(3));
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string &probe : probes) {
            void *value;
            found += static_cast<std::size_t>(d.Find(probe.c_str(), &value));
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StrDictFind)->Apply(SizeArgs);

// The seeds match those of BM_StrDictFind, so both look up the same texts in the same order. The
// probes are already std::string, so count builds no temporary key.
static void BM_StdUnorderedMapStringFind(benchmark::State &state)
{
    std::vector<std::string> names = Names(static_cast<std::size_t>(state.range(0)));
    std::unordered_map<std::string, void *> m;
    for (const std::string &name : names)
        m.emplace(name, nullptr);
    std::vector<std::string> probes = names;
    std::shuffle(probes.begin(), probes.end(), std::mt19937(3));
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string &probe : probes)
            found += m.count(probe);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdUnorderedMapStringFind)->Apply(SizeArgs);

static void BM_WideStrDictFind(benchmark::State &state)
{
    Start();
    // The conversion to 16-bit text happens before the timed loop and is not measured.
    std::vector<std::vector<unsigned short>> names =
        WideNames(Names(static_cast<std::size_t>(state.range(0))));
    LcUWideStrVoidPtrDict d;
    for (const std::vector<unsigned short> &name : names)
        d.Enter(name.data(), nullptr);
    // The copies have buffers of their own, so a probe never has the address of the text that was
    // entered and a match has to come from the contents.
    std::vector<std::vector<unsigned short>> probes = names;
    std::shuffle(probes.begin(), probes.end(), std::mt19937(3));
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::vector<unsigned short> &probe : probes) {
            void *value;
            found += static_cast<std::size_t>(d.Find(probe.data(), &value));
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WideStrDictFind)->Apply(SizeArgs);
