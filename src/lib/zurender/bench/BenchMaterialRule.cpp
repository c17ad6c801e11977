// The material rule over models of 4,096, 8,192 and 16,384 items, each item
// carrying a scene material named like one of the module's eight materials,
// beside a hand-written loop that makes the same assignments through the
// same mapping edit in one kernel edit, in milliseconds, with the ratio of
// the times printed per size. The rule's walk should cost little beside the
// edits, and both should grow linearly with the items.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"
#include "MaterialTestModel.h"

#include "attribute/LcOaExMaterial.h"
#include "kernel/LcOpKernel.h"
#include "element/LcOwVistrelElement.h"
#include "lisesman.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "rule/LcOpRule.h"
#include "rules/ZurenderMaterialRulePlugin.h"
#include "sn_api.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

constexpr int kMaterials = 8;

// A model of n items with scene materials M0..M7 in turn, in a kernel that
// holds the module's materials of those names.
struct World
{
    explicit World(int n) : model(n)
    {
        kernel.SetRootPartition(model.m_partition);
        for (int i = 0; i < n; ++i) {
            const std::string name = "M" + std::to_string(i % kMaterials);
            const std::u16string wide(name.begin(), name.end());
            auto *material = new LcOaExMaterial;
            material->SetUserName(reinterpret_cast<const unsigned short *>(wide.c_str()));
            model.m_more[size_t(i)]->AddAttribute(material);
        }
        for (int i = 0; i < kMaterials; ++i) {
            LcOaVistrelMaterial description;
            auto *colour = new LcOaShader;
            colour->SetName("plain");
            colour->AddColorArg("colour", 1, 0, 0);
            description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
            _LtMaterial *kit = LcOwUtil::MakeMaterial(description);
            _LtEntity *entity = LiEntityCreateMaterial(("M" + std::to_string(i)).c_str(), kit);
            if (kit)
                LiMaterialDestroy(kit);
            LcOwVistrelElement::DeltaAddMaterial(&kernel, entity);
            LiEntityDestroy(entity);
        }
        kernel.ClearUndo();
    }
    // Takes the assignments back, outside the timing.
    void Reset()
    {
        kernel.Undo();
        kernel.ClearUndo();
    }
    MaterialTestModel model;
    LcOpKernel kernel;
};

void BM_MaterialRule(benchmark::State &state)
{
    World world(int(state.range(0)));
    ZurenderMaterialRulePlugin plugin;
    std::unique_ptr<LcOpRule> rule(plugin.RuleFactory(&world.kernel));
    for (auto _ : state) {
        plugin.ApplyRule(rule.get(), &world.kernel, 0);
        state.PauseTiming();
        world.Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MaterialRule)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_HandAssign(benchmark::State &state)
{
    World world(int(state.range(0)));
    for (auto _ : state) {
        world.kernel.BeginEdit(nullptr);
        for (size_t i = 0; i < world.model.m_more.size(); ++i)
            LcOwVistrelElement::DeltaAddMapping(&world.kernel, ("M" + std::to_string(i % kMaterials)).c_str(),
                                                world.model.Link(world.model.m_more[i]));
        world.kernel.EndEdit();
        state.PauseTiming();
        world.Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HandAssign)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A plug-in folder of its own whose data library is a copy of the kit's
    // data, and the user's folders beside it.
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    const std::string plugins = base + "/plugins";
    const std::u16string wide(plugins.begin(), plugins.end());
    LcOpDB::LoadPlugins(reinterpret_cast<const unsigned short *>(wide.c_str()), 0);
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    LcOwUtil::Initialise();
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    const int result = BenchRatioReporter::RunAndPrint(argc, argv,
                                                       {{"BM_MaterialRule/4096", "BM_HandAssign/4096"},
                                                        {"BM_MaterialRule/8192", "BM_HandAssign/8192"},
                                                        {"BM_MaterialRule/16384", "BM_HandAssign/16384"}},
                                                       layout);
    LcOwUtil::Terminate();
    LcOwVistrelElement::Terminate();
    LcOpKernel::Terminate();
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
