// Searching a synthetic model of 1,001,001 items: 1,000 bays under the
// root, each holding 1,000 beams named "Beam-<n>"; every 100th beam also
// carries an Equipment category with a Name property.
//
// BM_FindAll runs LcOpFind::FindAll for the beams whose name matches a
// wildcard pattern, over the whole model, and counts the heap allocations
// it makes (a replaced operator new counts them): the search allocates a
// few blocks for its walk and its result, and nothing per path. Beside it,
// BM_PlainWalk is the loop a developer would write instead: a recursive
// walk over the same path links testing each item's name with the same
// matcher, collecting the matches in a vector. The ratio is ours over the
// plain walk's.
//
// BM_FindCacheCategories and BM_FindCacheProperties fill the root and the
// Equipment category cache over the same model and report the longest
// single step and the total.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "attribute/LcOaPropertyAttribute.h"
#include "bench/BenchRatioReporter.h"
#include "error/LcUError.h"
#include "find/LcOpFindSpec.h"
#include "find/LcOpFindText.h"
#include "findcache/LcOpFindCache.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "search/LcOpFind.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"

namespace
{

std::atomic<long> g_allocations{0};

} // namespace

// The counting operator new hands out malloc blocks, so its operator delete
// frees them; GCC cannot see that the two belong together once they are
// inlined, and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace
{

constexpr int kBays = 1000;
constexpr int kBeamsPerBay = 1000;
constexpr int kEquipmentEvery = 100;

// The pattern: beams whose number ends in 7, then any digit, then 7
// (10,000 of them).
const char16_t kPattern[] = u"Beam-*7?7";

class BenchState : public LcOpState
{
public:
    const LcOaPartition *GetPartition() const override { return m_root; }
    LcOaPartition *m_root = nullptr;
};

struct Model
{
    Model()
    {
        LcUError::Initialise();
        LcOpFindCache::Initialise();
        LcOaPropertyAttribute::Initialise();
        root = new LcOaPartition;
        root->Ref();
        LcOaName *equipment = state.EditNameDict()->Find(u16("Equipment"), "Equipment");
        LcOaName *name = state.EditNameDict()->Find(u16("Name"), "Name");
        int n = 0;
        for (int b = 0; b < kBays; ++b) {
            LcOaGroup *bay = new LcOaGroup;
            bay->SetUserName(u16(("Bay-" + std::to_string(b)).c_str()));
            root->AddChild(bay);
            for (int i = 0; i < kBeamsPerBay; ++i, ++n) {
                LcOaGroup *beam = new LcOaGroup;
                std::string label = "Beam-" + std::to_string(n);
                beam->SetUserName(u16(label.c_str()));
                if (n % kEquipmentEvery == 0) {
                    LcOaPropertyAttribute *a = new LcOaPropertyAttribute;
                    a->SetClassNameEx(equipment);
                    a->EditProperties().AddWideString(name, u16(label.c_str()));
                    beam->AddAttribute(a);
                }
                bay->AddChild(beam);
            }
        }
        root->BuildRunPaths();
        state.m_root = root;
        userName = state.EditNameDict()->Find(nullptr, "LcOaSceneBaseUserName");
        userName->Ref();
        categoryName = equipment;
        categoryName->Ref();
    }

    // A wide text that lives as long as the model (the names copy it).
    const unsigned short *u16(const char *text)
    {
        m_scratch.assign(text, text + std::char_traits<char>::length(text));
        return reinterpret_cast<const unsigned short *>(m_scratch.c_str());
    }

    BenchState state;
    LcOaPartition *root = nullptr;
    LcOaName *userName = nullptr;
    LcOaName *categoryName = nullptr;
    std::u16string m_scratch;
};

Model &TheModel()
{
    static Model *model = new Model;
    return *model;
}

const unsigned short *Pattern()
{
    return reinterpret_cast<const unsigned short *>(kPattern);
}

void BM_FindAll(benchmark::State &st)
{
    Model &m = TheModel();
    LcOaData pattern;
    pattern.SetWideString(Pattern());
    LcOpFindSpec spec;
    spec.SelectAll();
    spec.SetResultDisjoint(0);
    spec.AddCondition(LcOpFindCondition(nullptr, m.userName, 0, LcOpFindCondition::eWILDCARD, pattern));
    LcOpFind find(&m.state, &spec);
    find.SetDisplayProgress(0);
    LcOpSelection out;
    long allocations = 0;
    int found = 0;
    for (auto _ : st) {
        long before = g_allocations.load();
        find.FindAll(&out);
        allocations = g_allocations.load() - before;
        found = out.GetNumPaths();
        benchmark::DoNotOptimize(found);
    }
    double paths = 1.0 + kBays + (double)kBays * kBeamsPerBay;
    st.counters["paths/s"] = benchmark::Counter(paths, benchmark::Counter::kIsIterationInvariantRate);
    st.counters["found"] = found;
    st.counters["allocs/search"] = (double)allocations;
    st.counters["allocs/path"] = (double)allocations / paths;
}

void Walk(const LcOaPathLink *link, std::vector<const LcOaPathLink *> *out)
{
    const unsigned short *name = link->GetNode()->GetUserNameEx();
    if (name && *name && LcOpFindText::WildcardMatch(Pattern(), name))
        out->push_back(link);
    for (const LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling())
        Walk(c, out);
}

void BM_PlainWalk(benchmark::State &st)
{
    Model &m = TheModel();
    std::vector<const LcOaPathLink *> out;
    for (auto _ : st) {
        out.clear();
        Walk(m.root->GetRootLink(), &out);
        benchmark::DoNotOptimize(out.data());
    }
    double paths = 1.0 + kBays + (double)kBays * kBeamsPerBay;
    st.counters["paths/s"] = benchmark::Counter(paths, benchmark::Counter::kIsIterationInvariantRate);
    st.counters["found"] = (double)out.size();
}

// Times every step of a category or property cache's walk.
template <class Cache>
class TimedCache : public Cache
{
public:
    using Cache::Cache;
    double m_longest = 0.0;

protected:
    int ValidateStep(LcOpFindContext *context) override
    {
        auto t0 = std::chrono::steady_clock::now();
        int added = Cache::ValidateStep(context);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        m_longest = std::max(m_longest, s);
        return added;
    }
};

class TimedRoot : public LcOpFindCache
{
public:
    using LcOpFindCache::LcOpFindCache;
    double m_longest = 0.0;

protected:
    int ValidateStep(LcOpFindContext *context) override
    {
        auto t0 = std::chrono::steady_clock::now();
        int added = LcOpFindCache::ValidateStep(context);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        m_longest = std::max(m_longest, s);
        return added;
    }
};

void BM_FindCacheCategories(benchmark::State &st)
{
    Model &m = TheModel();
    double longest = 0.0;
    int categories = 0;
    for (auto _ : st) {
        TimedRoot cache(&m.state);
        cache.Validate(LcOpFindCacheBase::eVALIDATE_ADDED_TIMED);
        while (cache.GetValid() != LcOpFindCacheBase::eVALID)
            cache.Validate(LcOpFindCacheBase::eVALIDATE_TIMED);
        longest = std::max(longest, cache.m_longest);
        categories = cache.GetNumSubCaches();
    }
    st.counters["longest step us"] = longest * 1e6;
    st.counters["categories"] = categories;
}

void BM_FindCacheProperties(benchmark::State &st)
{
    Model &m = TheModel();
    double longest = 0.0;
    int properties = 0;
    for (auto _ : st) {
        TimedCache<LcOpFindPropertyCache> cache(&m.state, nullptr, m.categoryName);
        cache.Validate(LcOpFindCacheBase::eVALIDATE_ALL);
        longest = std::max(longest, cache.m_longest);
        properties = cache.GetNumSubCaches();
    }
    st.counters["longest step us"] = longest * 1e6;
    st.counters["properties"] = properties;
}

void BM_FindCacheValues(benchmark::State &st)
{
    Model &m = TheModel();
    double longest = 0.0;
    int values = 0;
    for (auto _ : st) {
        TimedCache<LcOpFindPropertyCache> category(&m.state, nullptr, m.categoryName);
        TimedCache<LcOpFindValueCache> cache(
            &m.state, &category, m.state.EditNameDict()->Find(nullptr, "Name"), LcOaData::eTYPE_WIDE_STRING);
        cache.Validate(LcOpFindCacheBase::eVALIDATE_ALL);
        longest = std::max(longest, cache.m_longest);
        values = cache.GetNumData();
    }
    st.counters["longest step us"] = longest * 1e6;
    st.counters["values"] = values;
}

} // namespace

BENCHMARK(BM_FindAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindCacheCategories)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FindCacheProperties)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FindCacheValues)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    layout.m_ours_width = 22;
    layout.m_peer_width = 24;
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_FindAll/real_time", "BM_PlainWalk/real_time"}},
                                           layout);
}
