// Recolouring everything in a review of 100,000 box fragments (1,000 groups
// of 100, each group in its own material) through the extended kernel's
// OverrideMaterial: every fragment locked, its appearance and material
// copied once per shared original, the change recorded as one undo step;
// beside the loop a developer would write, setting the same material fields
// of every fragment's own material in place, with the ratio.

#include <benchmark/benchmark.h>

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

constexpr int kGroups = 1000;
constexpr int kBoxesPerGroup = 100;

// A kernel without a viewer that takes the model as a load hands it over.
class Kernel : public LcOpKernelEx
{
public:
    Kernel() : LcOpKernelEx(nullptr, 0) {}

    void Show(LcOpModel *model)
    {
        int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        {
            LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
            DeleteElement(view, lock);
        }
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        model->GetPartition()->Update();
        AppendModel(model);
        AddSceneInitialView(model);
        SetRootPartition(model->GetPartition());
        model->ApplyToPartition(model->GetPartition());
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
        AddDefaultSceneLights();
    }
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
    Review()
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
        for (int g = 0; g < kGroups; ++g) {
            auto *group = new LcOaExGroup;
            auto *material = new LcOaExMaterial;
            material->SetClassNameEx(LcOaNameDict::Find(nullptr, "LcOaMaterial", nullptr));
            material->SetDiffuseColor(LcLVec3f(g / (double)kGroups, 0.5, 0.5));
            material->SetAmbientColor(LcLVec3f(g / (double)kGroups, 0.5, 0.5));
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
        m_kernel->Show(model);
        m_all.AddPath(m_kernel->GetPartition()->GetRootLink());
        for (LcOpSelectFragIt it(&m_all); it.IsValid(); it.Next())
            m_fragments.push_back(const_cast<LcOaFragment *>(it.Current()));
    }

    std::unique_ptr<Kernel> m_kernel;
    LcOpSelection m_all;
    std::vector<LcOaFragment *> m_fragments;
};

Review &TheReview()
{
    static Review *review = new Review;
    return *review;
}

void BM_OverrideMaterial(benchmark::State &state)
{
    Review &review = TheReview();
    int round = 0;
    for (auto _ : state) {
        float shade = (float)(++round % 2);
        review.m_kernel->OverrideColour(&review.m_all, ZuglVec3f(shade, 1.0f - shade, 0.0f));
        state.PauseTiming();
        review.m_kernel->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["fragments"] = (double)review.m_fragments.size();
}

void BM_PlainMaterialLoop(benchmark::State &state)
{
    Review &review = TheReview();
    int round = 0;
    for (auto _ : state) {
        float shade = (float)(++round % 2);
        ZuglVec3f colour(shade, 1.0f - shade, 0.0f);
        for (LcOaFragment *fragment : review.m_fragments) {
            ZuglAppearance *appearance = fragment->Appearance();
            ZuglMaterial *material = appearance ? appearance->GetMaterial() : nullptr;
            if (!material)
                continue;
            material->SetAmbient(colour);
            material->SetDiffuse(colour);
            appearance->SetNoVertexColor(1);
        }
        benchmark::ClobberMemory();
    }
    state.counters["fragments"] = (double)review.m_fragments.size();
}

} // namespace

BENCHMARK(BM_OverrideMaterial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMaterialLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_OverrideMaterial", "BM_PlainMaterialLoop"}},
                                           layout);
}
