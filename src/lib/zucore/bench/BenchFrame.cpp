// One full frame of the prioritized traversal over a static hierarchy of a
// million shapes with a context that draws nothing: nanoseconds per shape per
// frame and general-heap allocations (global operator new) per frame. The
// walk's states, cull objects, transforms and frusta live in block arenas of
// the sized allocator that are reused from frame to frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "error/LcUError.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "memory/LcUMemory.h"
#include "node/LcOcContext.h"
#include "node/LcOcShape.h"
#include "render/LcOcPrioritizedTraversal.h"

namespace
{

std::atomic<long> g_news{0};

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

class NullShape : public LcOcShape
{
public:
    explicit NullShape(const LcLBox3f &box) : LcOcShape(1.0, 12, 1), m_box(box) {}
    LcLBox3f CalcShapeBox() const override { return m_box; }
    void RenderShape(LcOcRenderTraversal *) override {}
    void PickFrustumShape(LcOcPickFrustumTraversal *) override {}
    LcLBox3f m_box;
};

// A grid of n shapes in front of the camera, 16 shapes per leaf, 16
// children per group.
LcOcStaticGroup *BuildScene(int n)
{
    std::vector<LcOcTraversable *> level;
    std::vector<LcOcShape *> shapes;
    const int side = 100;
    for (int i = 0; i < n; ++i) {
        const double x = (i % side) - side / 2, y = ((i / side) % side) - side / 2,
                     z = -150.0 - (i / (side * side));
        shapes.push_back(new NullShape(LcLBox3f(LcLPos3f(x, y, z - 0.5), LcLPos3f(x + 0.5, y + 0.5, z))));
        if (shapes.size() == 16 || i == n - 1) {
            level.push_back(new LcOcStaticLeaf(shapes.data(), int(shapes.size())));
            shapes.clear();
        }
    }
    while (level.size() > 1) {
        std::vector<LcOcTraversable *> up;
        for (size_t i = 0; i < level.size(); i += 16) {
            const int count = int(std::min<size_t>(16, level.size() - i));
            up.push_back(new LcOcStaticGroup(&level[i], count));
        }
        level.swap(up);
    }
    auto *root = static_cast<LcOcStaticGroup *>(level[0]);
    root->Update();
    return root;
}

void BM_PrioritizedFrame(benchmark::State &state)
{
    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    LcOcPrioritizedTraversal::Initialise();
    LcOcStaticGroup::Initialise();
    const int n = int(state.range(0));
    LcOcStaticGroup *root = BuildScene(n);
    LcOcContext context;
    LcOcPrioritizedTraversal traversal(&context);
    traversal.SetCullArea(0.0);
    traversal.SetViewFrustum(LcLFrustum3f(1.5, 1.0, 1.0, 10000.0));
    traversal.Apply(root); // warm the arenas
    const unsigned drawn = traversal.GetShapesRendered();
    long news = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const long before = g_news.load();
        const auto t0 = std::chrono::steady_clock::now();
        traversal.Apply(root);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        news += g_news.load() - before;
    }
    state.counters["shapes_drawn"] = drawn;
    state.counters["ns_per_node"] = seconds * 1e9 / (double(state.iterations()) * n);
    state.counters["news_per_frame"] = double(news) / double(state.iterations());
    delete root;
    LcOcStaticGroup::Terminate();
    LcOcPrioritizedTraversal::Terminate();
}
BENCHMARK(BM_PrioritizedFrame)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The counting replacements of the global allocation functions. GCC takes
// the free of a block from the replaced operator new for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t size)
{
    ++g_news;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
