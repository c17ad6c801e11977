// Marking 50 selection sets of 20,000 paths each (overlapping windows over
// 98,400 of a plant's 100,000 items) in the sets bar: the review selection becomes
// the union of the sets' items, written through the selection element.
// Beside it the kernel's plain union of the same 50 selections, which is
// the least that marking them can cost.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchOffscreenApp.h"
#include "BenchRatioReporter.h"
#include "TkViewingStart.h"
#include "offscreen/OffscreenTestSupport.h"
#include "doc/LcOmDoc.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "selection/LcOpSelectionSetList.h"
#include "sets/LcOmSelectionSetBar.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"

namespace
{

constexpr int kItems = 100000;
constexpr int kSets = 50;
constexpr int kPathsPerSet = 20000;
// Window s starts at item s * 1600, so neighbouring sets share 18,400 items. The last one, set 49,
// runs from 78,400 to 98,399, which gives kCovered = 98,400. The windows have to end within
// kItems: past it the modulo in Plant would wrap them round to the first items and kCovered would
// no longer be the size of the union.
constexpr int kStride = 1600;
// The items the windows cover: all but the last few.
constexpr int kCovered = (kSets - 1) * kStride + kPathsPerSet;

using PlantDoc = offscreentest::CubeKernelOf<LcOmDoc>;

// The plant, its sets and a bar over them, made once.
struct Plant
{
    Plant()
    {
        // Qt needs its application object before any widget is made, so this comes ahead of the
        // frame and the bar.
        BenchOffscreenApp();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmSelectionSetBar::Initialise();
        auto *partition = new LcOaPartition;
        for (int i = 0; i < kItems; ++i)
            partition->AddChild(new LcOaGroup);
        auto *model = new LcOpModel;
        auto *scene = new modeltest::BoxScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        document = std::make_unique<PlantDoc>();
        document->Show(model);
        // The sets are built from path links, so the root's children are gathered in sibling order
        // first; links[i] then stands for item i, and the windows can be cut by index.
        std::vector<const LcOaPathLink *> links;
        for (const LcOaPathLink *c = document->GetPartition()->GetRootLink()->GetFirstChild(); c;
             c = c->GetNextSibling())
            links.push_back(c);
        {
            // The lock lives only as long as this block, so the edit of the sets is over before
            // the bar is made and attached to the document.
            LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), document.get(), 0u);
            LcOpSelectionSetsElement *element = LcOpSelectionSetsElement::Edit(document.get(), lock);
            for (int s = 0; s < kSets; ++s) {
                LcOpSelectionSet set;
                LcOpSelection paths;
                for (int k = 0; k < kPathsPerSet; ++k)
                    paths.AddPath(links[size_t((s * kStride + k) % int(links.size()))]);
                set.m_content.SetExplicitSelection(paths);
                set.m_name.SetFromUTF8String(("set " + std::to_string(s)).c_str());
                element->Add(set);
                // Keeps the same paths outside the document, so that BM_KernelUnion unites exactly
                // what the sets hold.
                selections.push_back(paths);
            }
        }
        frame = std::make_unique<QMainWindow>();
        bar = std::make_unique<LcOmSelectionSetBar>();
        bar->Create("Sets", frame.get(), QSize(180, 400), 1, 0, LcOmSelectionSetBar::kBarId, 0);
        bar->Init(document.get());
        std::vector<int> all;
        for (int s = 0; s < kSets; ++s)
            all.push_back(s);
        // All 50 sets are marked once here, outside the timed loops; SetItemsToSelection takes no
        // arguments and depends on these marks.
        bar->MarkItems(all, 1);
    }

    std::unique_ptr<PlantDoc> document;
    std::unique_ptr<QMainWindow> frame;
    std::unique_ptr<LcOmSelectionSetBar> bar;
    std::vector<LcOpSelection> selections;
};

Plant &GetPlant()
{
    // Built on the first call and shared by both benchmarks. It is never deleted, so no widget is
    // destroyed among the static objects at exit.
    static Plant *plant = new Plant;
    return *plant;
}

void BM_SetItemsToSelection(benchmark::State &state)
{
    Plant &plant = GetPlant();
    for (auto _ : state) {
        plant.bar->SetItemsToSelection();
        benchmark::DoNotOptimize(LcOpSelectionElement::Get(plant.document.get())->Get().GetNumPaths());
    }
    // Tells a true union from a mere joining of the lists: 50 sets of 20,000 would give 1,000,000
    // paths with duplicates kept, against 98,400 without. It stands after the loop, so it costs no
    // measured time.
    if (LcOpSelectionElement::Get(plant.document.get())->Get().GetNumPaths() != kCovered)
        state.SkipWithError("the union is not the items the sets cover");
}
BENCHMARK(BM_SetItemsToSelection)->Unit(benchmark::kMillisecond);

void BM_KernelUnion(benchmark::State &state)
{
    Plant &plant = GetPlant();
    for (auto _ : state) {
        // Starts empty on each pass; kept over the passes, it would already hold the union and the
        // later passes would time a different job.
        LcOpSelection all;
        for (const LcOpSelection &s : plant.selections)
            all.UniteSelection(s);
        benchmark::DoNotOptimize(all.GetNumPaths());
    }
}
BENCHMARK(BM_KernelUnion)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The strings have to match the registered benchmark names, so a renamed function needs its
    // string changed too.
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_SetItemsToSelection", "BM_KernelUnion"}},
                                           {24, 16, 12, 3, "ms"});
}
