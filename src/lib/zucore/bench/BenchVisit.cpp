// Depth-first visit of a static hierarchy of a million shapes: the time per
// node and the heap allocations per visit.
//
// Leaves hold 16 shapes and groups 16 children, as a spatial hierarchy
// built over a large model would. A replaced global operator new counts
// every heap allocation of the process; the visit itself should make none.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "hierarchy/LcOcStaticGroup.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "node/LcOcShape.h"
#include "node/LcOcVisitor.h"

namespace
{

std::atomic<long long> g_heapAllocations{0};

} // namespace

// The replacements are kept out of line: inlined, GCC would see malloc and
// free paired with operator new and delete and warn about a mismatch that
// is none here.
__attribute__((noinline)) void *operator new(std::size_t size)
{
    g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void *p) noexcept
{
    std::free(p);
}

__attribute__((noinline)) void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

class BenchShape : public LcOcShape
{
public:
    explicit BenchShape(const LcLBox3f &box) : LcOcShape(1.0, 12, 1), m_box(box) {}
    LcLBox3f CalcShapeBox() const override { return m_box; }
    void RenderShape(LcOcRenderTraversal *) override {}
    void PickFrustumShape(LcOcPickFrustumTraversal *) override {}

private:
    LcLBox3f m_box;
};

class CountingVisitor : public LcOcVisitor
{
public:
    Action BeginVisit(LcOcTraversable *) override
    {
        ++m_nodes;
        return eCONTINUE;
    }
    void VisitShape(LcOcShape *shape) override
    {
        ++m_shapes;
        m_tris += shape->GetTris();
    }
    long long m_nodes = 0;
    long long m_shapes = 0;
    unsigned long long m_tris = 0;
};

const int kFanOut = 16;

// Builds the hierarchy bottom-up over a row of unit boxes; returns the root
// and the number of inner nodes through innerNodes.
LcOcStaticGroup *BuildHierarchy(int shapes, long long *innerNodes)
{
    std::vector<LcOcTraversable *> level;
    for (int first = 0; first < shapes; first += kFanOut) {
        int count = shapes - first < kFanOut ? shapes - first : kFanOut;
        LcOcStaticLeaf *leaf = new LcOcStaticLeaf;
        leaf->BeginSet(count);
        for (int i = 0; i < count; ++i) {
            double x = first + i;
            leaf->PartSet(i, new BenchShape(LcLBox3f(LcLPos3f(x, 0, 0), LcLPos3f(x + 1, 1, 1))));
        }
        leaf->EndSet();
        level.push_back(leaf);
    }
    *innerNodes = static_cast<long long>(level.size());
    while (level.size() > 1 || !dynamic_cast<LcOcStaticGroup *>(level[0])) {
        std::vector<LcOcTraversable *> next;
        for (size_t first = 0; first < level.size(); first += kFanOut) {
            size_t count = level.size() - first < size_t(kFanOut) ? level.size() - first : size_t(kFanOut);
            next.push_back(new LcOcStaticGroup(&level[first], int(count)));
        }
        *innerNodes += static_cast<long long>(next.size());
        level.swap(next);
    }
    LcOcStaticGroup *root = static_cast<LcOcStaticGroup *>(level[0]);
    root->Update();
    return root;
}

void BM_VisitStaticHierarchy(benchmark::State &state)
{
    LcOcTraversable::Initialise();
    LcOcStaticGroup::Initialise();
    const int shapes = static_cast<int>(state.range(0));
    long long innerNodes = 0;
    LcOcStaticGroup *root = BuildHierarchy(shapes, &innerNodes);
    const long long nodes = innerNodes + shapes;

    CountingVisitor visitor;
    long long allocations = 0;
    for (auto _ : state) {
        long long before = g_heapAllocations.load(std::memory_order_relaxed);
        visitor.Apply(root);
        allocations += g_heapAllocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(visitor.m_tris);
    }
    if (visitor.m_shapes != shapes * static_cast<long long>(state.iterations()))
        state.SkipWithError("the visit did not reach every shape");

    state.SetItemsProcessed(state.iterations() * nodes);
    // Seconds per node (shown with an SI prefix: "n" is nanoseconds).
    state.counters["time_per_node"] = benchmark::Counter(
        double(nodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["heap_allocs_per_visit"] = double(allocations) / double(state.iterations());
    state.counters["nodes"] = double(nodes);
    delete root;
    LcOcStaticGroup::Terminate();
    LcOcTraversable::Terminate();
}

} // namespace

BENCHMARK(BM_VisitStaticHierarchy)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
