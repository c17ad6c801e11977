// Recolouring everything in a review of box fragments (groups of 100, each
// group in its own material; 25,000, 50,000 and 100,000 fragments) through
// the extended kernel's OverrideMaterial: every fragment locked, its
// appearance and material copied once per shared original, the change
// recorded as one undo step. Its peer is the same edit through the same
// kernel with undo recording off, so the ratio is what undo adds; undoing
// the edit is set beside the edit itself. The loop a developer would write,
// setting the same material fields of every fragment's own material in
// place, is kept for scale. The three sizes show how each grows.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/BenchKernelParts.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaTransform.h"
#include "bench/BenchRatioReporter.h"
#include "fragment/LcOaFragment.h"
#include "geomnode/LcOaGeometry.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "kernelex/LcOpKernelEx.h"
#include "light/LcOaLight.h"
#include "model/LcOpModel.h"
#include "name/LcOaNameDict.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaExGroup.h"
#include "scene/LcOpScene.h"
#include "selection/LcOpSelectFragIt.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpStandardElements.h"
#include "state/LcOpAutoLock.h"
#include "viewer/LcOaViewer.h"

namespace
{

// Benchmark arguments count groups, not fragments, so a change here alters every size: 250 groups
// of 100 boxes give 25,000.
constexpr int kBoxesPerGroup = 100;

// A kernel without a viewer that takes the model as a load hands it over.
class Kernel : public LcOpKernelEx
{
public:
    Kernel() : LcOpKernelEx(nullptr, 0) {}

    void Show(LcOpModel *model)
    {
        // The current view element is found by its class name and deleted under a lock of its own.
        // The inner block releases that lock before the write scope below opens.
        int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        {
            LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
            DeleteElement(view, lock);
        }
        // The scope stays open to the end of the function, so the model is appended, made the root
        // partition and lit within one load. The partition is updated before the model is
        // appended.
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        model->GetPartition()->Update();
        AppendModel(model);
        AddSceneInitialView(model);
        SetRootPartition(model->GetPartition());
        model->ApplyToPartition(model->GetPartition());
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
        AddDefaultSceneLights();
    }
    // Does nothing, so the run needs no window to show a cursor in.
    void SetCursor(LcOpInputEnum::Cursor) override {}
    // The tools that draw through a window system are the host's.
    LcOpMeasureTool *CreateMeasureTool() override { return nullptr; }
    LcOpHyperlinkTool *CreateHyperlinkTool() override { return nullptr; }
    LcOpRedlineTool *CreateRedlineTool() override { return nullptr; }
    LcOpTooltipTool *CreateTooltipTool() override { return nullptr; }
    LcOpOverlayTool *CreateOverlayTool() override { return nullptr; }
};

struct Review
{
    // The classes are initialised before any node or kernel is created. A review is built for each
    // size, so these calls are repeated within one run and must tolerate that.
    explicit Review(int groups)
    {
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcOaURLAttribute::Initialise();
        LcOpKernelEx::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOpHyperlinksOverrideElement::Initialise();
        LcOpPropertyOverrideElement::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        auto *partition = new LcOaPartition;
        for (int g = 0; g < groups; ++g) {
            auto *group = new LcOaExGroup;
            auto *material = new LcOaExMaterial;
            material->SetClassNameEx(LcOaNameDict::Find(nullptr, "LcOaMaterial", nullptr));
            // The cast keeps the division from being an integer one, which would give 0 for every
            // group. With 250 groups, group 125 gets red 0.5, and no two groups share a colour.
            material->SetDiffuseColor(LcLVec3f(g / (double)groups, 0.5, 0.5));
            material->SetAmbientColor(LcLVec3f(g / (double)groups, 0.5, 0.5));
            group->AddAttribute(material);
            for (int b = 0; b < kBoxesPerGroup; ++b)
                group->AddChild(new BenchBox(b * 2.0, g * 2.0));
            partition->AddChild(group);
        }
        auto *model = new LcOpModel;
        auto *scene = new BenchScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        m_kernel = std::make_unique<Kernel>();
        // Show comes before the selection is filled, because the root link and the fragments are
        // read from the partition that the kernel holds by then.
        m_kernel->Show(model);
        // Room for the whole edit's undo step, so that it can be undone.
        m_kernel->SetUndoBufferSize(1u << 30);
        // One path, the root link, selects everything; the iterator then expands it into the
        // single fragments.
        m_all.AddPath(m_kernel->GetPartition()->GetRootLink());
        // The iterator hands out const fragments. The const is cast away because the plain loop
        // writes to their materials.
        for (LcOpSelectFragIt it(&m_all); it.IsValid(); it.Next())
            m_fragments.push_back(const_cast<LcOaFragment *>(it.Current()));
    }

    std::unique_ptr<Kernel> m_kernel;
    // The selection that every kernel edit here is given; it is filled once and reused in each
    // iteration.
    LcOpSelection m_all;
    std::vector<LcOaFragment *> m_fragments;
};

// One review per size, made once and kept for the run.
Review &TheReview(int groups)
{
    // The pointers are never deleted, so all benchmarks of one size work on the same review, and
    // whatever one leaves in its undo list or settings is there for the next.
    static std::map<int, Review *> reviews;
    // Indexing inserts a null pointer for a new size, and the reference lets the new review be
    // stored straight into the map.
    Review *&review = reviews[groups];
    if (!review)
        review = new Review(groups);
    return *review;
}

// Alternates two colours so that consecutive edits always differ: round 1 gives (1, 0, 0), round 2
// gives (0, 1, 0).
ZuglVec3f Shade(int round)
{
    float shade = (float)(round % 2);
    return ZuglVec3f(shade, 1.0f - shade, 0.0f);
}

void BM_OverrideMaterial(benchmark::State &state)
{
    Review &review = TheReview((int)state.range(0));
    int round = 0;
    for (auto _ : state) {
        review.m_kernel->OverrideColour(&review.m_all, Shade(++round));
        // Checking and clearing the undo list stay out of the measured time. Clearing each round
        // also means that the check sees this edit's step alone and that steps don't pile up over
        // the iterations.
        state.PauseTiming();
        if (review.m_kernel->GetUndoList().IsEmpty())
            state.SkipWithError("the edit left no undo step");
        review.m_kernel->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["fragments"] = (double)review.m_fragments.size();
}

void BM_OverrideMaterialNoUndo(benchmark::State &state)
{
    Review &review = TheReview((int)state.range(0));
    // Starts from an empty list, so that a step found after the loop can only come from these
    // edits.
    review.m_kernel->ClearUndo();
    review.m_kernel->SetOverrideUndoNone(1);
    int round = 0;
    for (auto _ : state)
        review.m_kernel->OverrideColour(&review.m_all, Shade(++round));
    // The review is shared, so recording is turned on again for the benchmarks that follow,
    // BM_UndoOverride among them.
    review.m_kernel->SetOverrideUndoNone(0);
    if (!review.m_kernel->GetUndoList().IsEmpty())
        state.SkipWithError("undo was recorded with recording off");
    state.counters["fragments"] = (double)review.m_fragments.size();
}

void BM_UndoOverride(benchmark::State &state)
{
    Review &review = TheReview((int)state.range(0));
    int round = 0;
    for (auto _ : state) {
        // The reverse of BM_OverrideMaterial: the edit is made with the clock stopped and only
        // Undo is timed. Clearing first leaves that edit as the one to undo.
        state.PauseTiming();
        review.m_kernel->ClearUndo();
        review.m_kernel->OverrideColour(&review.m_all, Shade(++round));
        state.ResumeTiming();
        if (!review.m_kernel->Undo())
            state.SkipWithError("the edit could not be undone");
    }
    review.m_kernel->ClearUndo();
    state.counters["fragments"] = (double)review.m_fragments.size();
}

void BM_PlainMaterialLoop(benchmark::State &state)
{
    Review &review = TheReview((int)state.range(0));
    int round = 0;
    for (auto _ : state) {
        // The same alternation as Shade, so both ways of editing write the same colours.
        float shade = (float)(++round % 2);
        ZuglVec3f colour(shade, 1.0f - shade, 0.0f);
        for (LcOaFragment *fragment : review.m_fragments) {
            ZuglAppearance *appearance = fragment->Appearance();
            ZuglMaterial *material = appearance ? appearance->GetMaterial() : nullptr;
            // A fragment without an appearance or material is passed over, though the fragments
            // counter still includes it.
            if (!material)
                continue;
            material->SetAmbient(colour);
            material->SetDiffuse(colour);
            appearance->SetNoVertexColor(1);
        }
        // Makes the compiler treat the writes as observed, so it can't drop them as dead stores.
        benchmark::ClobberMemory();
    }
    state.counters["fragments"] = (double)review.m_fragments.size();
}

} // namespace

// Groups of 100 fragments: 25,000, 50,000 and 100,000 fragments.
BENCHMARK(BM_OverrideMaterial)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverrideMaterialNoUndo)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoOverride)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMaterialLoop)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    // Only a label: it has to agree with the kMillisecond unit of the registrations above, since
    // the times are printed unconverted.
    layout.m_unit = "ms";
    // Names are padded, not cut, to these widths. The longest peer,
    // BM_OverrideMaterialNoUndo/1000, has 30 characters and would overrun the default 26, pushing
    // its columns out of line.
    layout.m_ours_width = 30;
    layout.m_peer_width = 36;
    // Each name must match the registered name and argument exactly. A pair whose name isn't found
    // prints no line and raises no error, so a changed Arg has to be changed here too.
    return BenchRatioReporter::RunAndPrint(argc, argv,
                                           {{"BM_OverrideMaterial/250", "BM_OverrideMaterialNoUndo/250"},
                                            {"BM_OverrideMaterial/500", "BM_OverrideMaterialNoUndo/500"},
                                            {"BM_OverrideMaterial/1000", "BM_OverrideMaterialNoUndo/1000"},
                                            {"BM_UndoOverride/250", "BM_OverrideMaterial/250"},
                                            {"BM_UndoOverride/500", "BM_OverrideMaterial/500"},
                                            {"BM_UndoOverride/1000", "BM_OverrideMaterial/1000"},
                                            {"BM_OverrideMaterial/1000", "BM_PlainMaterialLoop/1000"}},
                                           layout);
}
