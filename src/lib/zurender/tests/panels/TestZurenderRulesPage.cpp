// The rules page: the apply options from its three boxes, the rules it
// collects from the module's rule plug-ins (a plug-in whose rule text
// cannot be had gives none), and its state with and without a model.
#include "../rules/RuleTestWorld.h"

#include "panels/ZurenderRulesPage.h"
#include "rule/LcOpRule.h"
#include "rule/LcOpRuleVec.h"
#include "rules/LcOmRuleList.h"
#include "rules/ZurenderLayerRulePlugin.h"
#include "rules/ZurenderMaterialRulePlugin.h"

#include <QApplication>
#include <QCheckBox>

#include <gtest/gtest.h>

#include <string>

using namespace ruletest;

namespace
{
void StartWidgets()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "rules page";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// The layer rule's plug-in whose rule text cannot be had.
class NoTextPlugin : public ZurenderLayerRulePlugin
{
public:
    int GetFormatString(LcUWideStringBuffer *) override { return 2; }
};

std::string Utf8Of(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)).toStdString() : "";
}
} // namespace

TEST(ZurenderRulesPage, TheThreeBoxesGiveTheApplyOptions)
{
    const std::string answer = RuleWorld::Run([] {
        StartWidgets();
        RuleWorld world;
        ZurenderRulesPage page(&world.kernel);
        struct Case
        {
            bool first, keep, overwrite;
            int options;
        } cases[] = {
            {false, true, true, 4}, // the defaults
            {true, true, true, 5},   {false, false, true, 6}, {false, true, false, 0},
            {true, false, false, 3}, {true, false, true, 7},
        };
        std::string out = "defaults " + std::to_string(page.ApplyOptions());
        for (const Case &c : cases) {
            page.Box(ZurenderRulesPage::kFirstBox)->setChecked(c.first);
            page.Box(ZurenderRulesPage::kKeepBox)->setChecked(c.keep);
            page.Box(ZurenderRulesPage::kOverwriteBox)->setChecked(c.overwrite);
            if (page.ApplyOptions() != c.options)
                out += " wrong " + std::to_string(c.options) + ":" + std::to_string(page.ApplyOptions());
        }
        return out;
    });
    EXPECT_EQ(answer, "defaults 4");
}

TEST(ZurenderRulesPage, APluginWhoseRuleTextFailsGivesNoRule)
{
    const std::string answer = RuleWorld::Run([] {
        RuleWorld world;
        ZurenderLayerRulePlugin layer;
        ZurenderMaterialRulePlugin material;
        NoTextPlugin silent;
        LcOpRuleVec rules;
        ZurenderRulesPage::CollectRules(&world.kernel, {&layer, &silent, &material, nullptr}, &rules);
        std::string out = std::to_string(rules.Size());
        for (int i = 0; i < rules.Size(); ++i)
            out += std::string(" [") + rules[i]->GetCreator() + ": " + Utf8Of(rules[i]->GetName()) + "]";
        return out;
    });
    EXPECT_EQ(answer, "2 [ZurenderLayerRulePlugin: Map layers to Vistrel materials of the same name] "
                      "[ZurenderMaterialRulePlugin: Map materials to Vistrel materials of the same name]");
}

TEST(ZurenderRulesPage, ThePageIsDisabledWithoutAModel)
{
    const std::string answer = RuleWorld::Run([] {
        StartWidgets();
        std::string out;
        {
            RuleKernel empty;
            ZurenderRulesPage page(&empty);
            out += "no model " + std::to_string(page.isEnabled());
            page.Notify(ZurenderRulesPage::kWatchMask, LcOpNotify::Access{});
            out += " " + std::to_string(page.isEnabled());
        }
        {
            RuleWorld world;
            ZurenderRulesPage page(&world.kernel);
            out += " model " + std::to_string(page.isEnabled());
        }
        ZurenderRulesPage none(nullptr);
        out += " no state " + std::to_string(none.isEnabled());
        return out;
    });
    EXPECT_EQ(answer, "no model 0 0 model 1 no state 0");
}
