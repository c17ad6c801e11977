// Expanding the whole standard model tree of a loaded model of about a
// million items (100 groups of 100 groups of 100 named parts), the way a
// tree control fills itself: every item's child handle, caption, icon, text
// format and child count. Beside it, the plain recursive walk a developer
// would write over the same nodes (each node's name and child count), with
// the ratio; the tree also decides each item's icon from the overrides on
// its way up and finds its instance link.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/BenchKernelParts.h"
#include "bench/BenchRatioReporter.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "model/LcOpModel.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"
#include "scene/LcOpScene.h"
#include "standard/LcOpStandardElements.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpStdSelectionTreeInterface.h"

namespace
{

constexpr int kFanOut = 100;
constexpr int kLevels = 3;

void Fill(LcOaGroup *group, int level, int *serial)
{
    for (int i = 0; i < kFanOut; ++i) {
        auto *child = new LcOaExGroup;
        char digits[16];
        unsigned short name[16] = {};
        int n = std::snprintf(digits, sizeof(digits), "P-%d", ++*serial);
        for (int k = 0; k < n; ++k)
            name[k] = (unsigned short)digits[k];
        child->SetUserName(name);
        if (level + 1 < kLevels)
            Fill(child, level + 1, serial);
        group->AddChild(child);
    }
}

// The review, built once for every benchmark of the run.
class Review
{
public:
    Review()
    {
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        m_kernel = std::make_unique<BenchKernel>();
        auto *partition = new LcOaPartition;
        int serial = 0;
        Fill(partition, 0, &serial);
        m_items = serial;
        auto *model = new LcOpModel;
        auto *scene = new BenchScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        m_kernel->Show(model);
        m_partition = partition;
    }
    ~Review()
    {
        m_kernel.reset();
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
    }

    std::unique_ptr<BenchKernel> m_kernel;
    LcOaPartition *m_partition = nullptr;
    int m_items = 0;
};

Review &TheReview()
{
    static Review review;
    return review;
}

struct Totals
{
    long items = 0;
    long text = 0;
    long icons = 0;
};

void Expand(LcOpStdSelectionTreeInterface &tree, LcUInt32Vector *path, void *handle,
            LcUWideStringBuffer *name, Totals *totals)
{
    int count = path->Empty() ? tree.GetNumRootChildren() : tree.GetNumChildren(*path, handle);
    for (int i = 0; i < count; ++i) {
        path->PushBack(i);
        void *child = tree.CreateChildHandle(*path, handle);
        tree.GetName(*path, child, name);
        totals->items += 1;
        totals->text += name->GetLength() + tree.GetTextFormat(*path, child);
        totals->icons += tree.GetIcon(*path, child);
        Expand(tree, path, child, name, totals);
        tree.DestroyHandle(*path, child);
        path->PopBack();
    }
}

void BM_ExpandModelTree(benchmark::State &state)
{
    Review &review = TheReview();
    LcOpStdSelectionTreeInterface tree(review.m_kernel.get(), 0);
    LcUWideStringBuffer name;
    LcUInt32Vector path;
    path.Reserve(8);
    Totals totals;
    for (auto _ : state) {
        totals = Totals();
        Expand(tree, &path, nullptr, &name, &totals);
        benchmark::DoNotOptimize(totals);
    }
    // The model's root and every part below it.
    if (totals.items != review.m_items + 1)
        state.SkipWithError("the tree did not show every item");
    state.SetItemsProcessed(state.iterations() * totals.items);
}

void Walk(const LcOaNode *node, LcUWideStringBuffer *name, Totals *totals)
{
    node->GetUserNameA(name);
    totals->items += 1;
    totals->text += name->GetLength();
    if (!node->IsGroup())
        return;
    const LcOaGroup *group = static_cast<const LcOaGroup *>(node);
    for (int i = 0; i < group->GetNumChildren(); ++i)
        Walk(group->GetChild(i), name, totals);
}

void BM_PlainRecursiveWalk(benchmark::State &state)
{
    Review &review = TheReview();
    LcUWideStringBuffer name;
    Totals totals;
    for (auto _ : state) {
        totals = Totals();
        Walk(review.m_partition, &name, &totals);
        benchmark::DoNotOptimize(totals);
    }
    state.SetItemsProcessed(state.iterations() * totals.items);
}

} // namespace

BENCHMARK(BM_ExpandModelTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRecursiveWalk)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_ExpandModelTree", "BM_PlainRecursiveWalk"}},
                                           layout);
}
