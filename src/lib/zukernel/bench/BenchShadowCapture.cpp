// Capturing the reviewer's changes from a model, as every save, saved view
// and undo step of a shadow element does, on a model of 20,000 boxes in 200
// groups (each group with its own material), every 7th box hidden and every
// 5th shown in one of four override appearances.
//
// Node overrides: the shadow's capture of every instance's override byte,
// beside the bare walk of the link tree collecting the same pairs into a
// vector, with the ratio.
//
// Appearances: the shadow's capture (which also works out each item's model
// appearance so that unchanged items are left out), beside the grouping a
// developer would write: every fragment path keyed by its first fragment's
// appearance in a hash map, with the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/BenchKernelParts.h"
#include "bench/BenchRatioReporter.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaTransform.h"
#include "element/LcOpElementCopy.h"
#include "fragment/LcOaFragment.h"
#include "geomnode/LcOaGeometry.h"
#include "name/LcOaNameDict.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaExGroup.h"
#include "shadow/LcOpShadFragMaterialElement.h"
#include "shadow/LcOpShadOverridesElement.h"
#include "shadow/LcOpShadowElements.h"

namespace
{

constexpr int kGroups = 200;
constexpr int kBoxesPerGroup = 100;

// The model and its changes, built once for every benchmark.
struct Plant
{
    Plant()
    {
        LcOpShadowElements::Initialise();
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcOaPartition::Initialise();
        m_partition = new LcOaPartition;
        m_partition->Ref();
        std::vector<LcOaNode *> boxes;
        for (int g = 0; g < kGroups; ++g) {
            LcOaExGroup *group = new LcOaExGroup;
            LcOaExMaterial *material = new LcOaExMaterial;
            material->SetClassNameEx(LcOaNameDict::Find(nullptr, "LcOaMaterial", nullptr));
            material->SetDiffuseColor(LcLVec3f(g / (double)kGroups, 0.5, 0.5));
            group->AddAttribute(material);
            for (int b = 0; b < kBoxesPerGroup; ++b) {
                BenchBox *box = new BenchBox(b * 2.0, g * 2.0);
                group->AddChild(box);
                boxes.push_back(box);
            }
            m_partition->AddChild(group);
        }
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
        for (size_t i = 0; i < boxes.size(); i += 7)
            boxes[i]->SetOverrideHide(1);
        for (int i = 0; i < 4; ++i) {
            ZuglAppearance *appearance = new ZuglAppearance;
            ZuglMaterial *material = new ZuglMaterial;
            material->SetDiffuse(1.0f, i / 4.0f, 0.0f);
            material->Ref();
            appearance->SetMaterial(material);
            material->Unref();
            appearance->Ref();
            m_appearances.push_back(appearance);
        }
        for (size_t i = 0; i < boxes.size(); i += 5) {
            const LcOaFragPath *path = boxes[i]->GetFirstInstance()->FindFirstFragPath();
            for (int f = 0; path && f < path->GetNumFragments(); ++f)
                static_cast<LcOaFragment *>(path->GetFragment(f))->UpdateAppearance(m_appearances[i % 4]);
        }
    }

    LcOaPartition *m_partition;
    std::vector<ZuglAppearance *> m_appearances;
};

Plant &ThePlant()
{
    static Plant *plant = new Plant;
    return *plant;
}

void BM_OverridesCapture(benchmark::State &state)
{
    Plant &plant = ThePlant();
    LcOpShadOverridesElement element;
    for (auto _ : state) {
        std::unique_ptr<LcOpElementCopy> copy(element.CreateCopy());
        element.Capture(copy.get(), plant.m_partition);
        benchmark::DoNotOptimize(copy.get());
    }
    state.counters["instances/s"] =
        benchmark::Counter((double)kGroups * kBoxesPerGroup, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LinkWalkOverrides(benchmark::State &state)
{
    Plant &plant = ThePlant();
    for (auto _ : state) {
        std::vector<std::pair<const LcOaPathLink *, unsigned>> found;
        for (LcOaPathLink::PathLinkIt it = plant.m_partition->GetRootLink()->GetPathLinkBegin(); it.IsValid();
             ++it)
            if (unsigned overrides = it->GetNode()->GetOverrides())
                found.emplace_back(it.Current(), overrides);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["instances/s"] =
        benchmark::Counter((double)kGroups * kBoxesPerGroup, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AppearanceCapture(benchmark::State &state)
{
    Plant &plant = ThePlant();
    LcOpShadFragMaterialElement element;
    for (auto _ : state) {
        std::unique_ptr<LcOpElementCopy> copy(element.CreateCopy());
        element.Capture(copy.get(), plant.m_partition);
        benchmark::DoNotOptimize(copy.get());
    }
    state.counters["items/s"] =
        benchmark::Counter((double)kGroups * kBoxesPerGroup, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AppearanceGroupingWalk(benchmark::State &state)
{
    Plant &plant = ThePlant();
    for (auto _ : state) {
        std::unordered_map<const ZuglAppearance *, std::vector<const LcOaPathLink *>> groups;
        for (LcOaPathLink::ImplicitFragPathIt it =
                 plant.m_partition->GetRootLink()->GetImplicitFragPathBegin();
             it.IsValid(); ++it)
            if (it->GetNumFragments() > 0)
                groups[static_cast<const LcOaFragment *>(it->GetFragment(0))->Appearance()].push_back(
                    it.Current());
        benchmark::DoNotOptimize(groups.size());
    }
    state.counters["items/s"] =
        benchmark::Counter((double)kGroups * kBoxesPerGroup, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_OverridesCapture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkWalkOverrides)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppearanceCapture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppearanceGroupingWalk)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(argc, argv,
                                           {{"BM_OverridesCapture", "BM_LinkWalkOverrides"},
                                            {"BM_AppearanceCapture", "BM_AppearanceGroupingWalk"}});
}
