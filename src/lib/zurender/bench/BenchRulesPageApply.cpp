// The rules page applying a selection-set rule to a set of 25,000, 50,000
// and 100,000 items, each mapped to the module's material named like the
// set, beside the options layer's rule list applying the same rule alone,
// in milliseconds, with the ratio of the times printed per size. The page
// should add nothing to the list's work, and both should grow linearly
// with the items.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"
#include "MaterialTestModel.h"

#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "lisesman.h"
#include "panels/ZurenderRulesPage.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "rule/LcOpRule.h"
#include "rule/LcOpRuleVec.h"
#include "rules/LcOmRuleList.h"
#include "rules/ZurenderSelectionSetRulePlugin.h"
#include "selection/LcOpSelection.h"
#include "selection/LcOpSelectionSet.h"
#include "sn_api.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

constexpr const char *kMaterial = "Steel";
// The apply options the page's boxes give by default: the rules act on
// the selection.
constexpr int kDefaultOptions = 4;

// A model of n items, all in the selection set "Steel", in a kernel that
// holds the module's material of that name.
struct World
{
    explicit World(int n) : model(n)
    {
        kernel.SetRootPartition(model.m_partition);
        LcOaVistrelMaterial description;
        auto *colour = new LcOaShader;
        colour->SetName("plain");
        colour->AddColorArg("colour", 0.6, 0.6, 0.7);
        description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
        _LtMaterial *kit = LcOwUtil::MakeMaterial(description);
        _LtEntity *entity = LiEntityCreateMaterial(kMaterial, kit);
        if (kit)
            LiMaterialDestroy(kit);
        LcOwVistrelElement::DeltaAddMaterial(&kernel, entity);
        LiEntityDestroy(entity);

        LcOpSelectionSet set;
        const std::u16string name(kMaterial, kMaterial + std::char_traits<char>::length(kMaterial));
        set.m_name.SetString(reinterpret_cast<const unsigned short *>(name.c_str()));
        LcOpSelection items;
        for (LcOaExGroup *item : model.m_more)
            items.AddPath(model.Link(item));
        set.m_content.SetExplicitSelection(items);
        {
            LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), &kernel, 0);
            if (LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Edit(&kernel, lock))
                sets->Add(set);
        }
        // The page's default options apply the rules to the selection: the
        // user selected the whole set.
        {
            LcOpAutoLock lock(LcOpSelectionElement::GetClass(), &kernel, 0);
            if (LcOpSelectionElement *selection = LcOpSelectionElement::Edit(&kernel, lock))
                selection->Set(items);
        }
        kernel.ClearUndo();
    }
    // The number of items mapped to the material.
    int Mapped() const
    {
        const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpState *>(&kernel));
        return e ? e->GetNumMappings() : -1;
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

// The selection-set rule, as the module's plug-in makes it.
LcOpRuleVec SelectionSetRule(LcOpState *state)
{
    LcOpRuleVec rules;
    if (auto *plugin =
            static_cast<LcOpRulePlugin *>(LcOpDB::GetPluginByName("ZurenderSelectionSetRulePlugin")))
        if (LcOpRule *rule = plugin->RuleFactory(state)) {
            // A new rule is off until the user ticks it in the list.
            rule->SetEnabled(1);
            rules.PushBackOwn(rule);
        }
    return rules;
}

void BM_RulesPageApply(benchmark::State &state)
{
    World world(int(state.range(0)));
    ZurenderRulesPage page(&world.kernel);
    page.List()->SetRuleVec(SelectionSetRule(&world.kernel));
    for (auto _ : state) {
        page.OnApply();
        state.PauseTiming();
        if (world.Mapped() != int(state.range(0))) {
            state.SkipWithError("the rule did not map every item");
            break;
        }
        world.Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RulesPageApply)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RuleListApply(benchmark::State &state)
{
    World world(int(state.range(0)));
    LcOmRuleList list(&world.kernel, LcOpRulePlugin::eRULE_VISTREL, 1, 2, 3, 4);
    list.SetRuleVec(SelectionSetRule(&world.kernel));
    for (auto _ : state) {
        list.CmdApplyRules(&world.kernel, kDefaultOptions);
        state.PauseTiming();
        if (world.Mapped() != int(state.range(0))) {
            state.SkipWithError("the rule did not map every item");
            break;
        }
        world.Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RuleListApply)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    // A plug-in folder of its own whose data library is a copy of the kit's
    // data, and the user's folders beside it.
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    const std::string plugins = base + "/plugins";
    const std::u16string wide(plugins.begin(), plugins.end());
    LcOpDB::LoadPlugins(reinterpret_cast<const unsigned short *>(wide.c_str()), 0);
    LcOpDB::LoadPlugin(new ZurenderSelectionSetRulePlugin, LcOpDB::eLOAD_DEFAULT);
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    LcOwUtil::Initialise();
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    const int result =
        BenchRatioReporter::RunAndPrint(argc, argv,
                                        {{"BM_RulesPageApply/25000", "BM_RuleListApply/25000"},
                                         {"BM_RulesPageApply/50000", "BM_RuleListApply/50000"},
                                         {"BM_RulesPageApply/100000", "BM_RuleListApply/100000"}},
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
