// The rules page: the apply options from its three boxes, the rules it
// collects from the module's rule plug-ins (a plug-in whose rule text
// cannot be had gives none), its state with and without a model, and a
// tick the user gives a rule kept.
#include "../rules/RuleTestWorld.h"

#include "panels/ZurenderRulesPage.h"
#include "plugindb/LcOpDB.h"
#include "rule/LcOpRule.h"
#include "rule/LcOpRuleVec.h"
#include "resource/LcUResource.h"
#include "rules/LcOmRuleList.h"
#include "string/LcUWideStringBuffer.h"
#include "rules/ZurenderLayerRulePlugin.h"
#include "rules/ZurenderMaterialRulePlugin.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

using namespace ruletest;

namespace
{
// Safe to call repeatedly: an application that already exists is kept. QApplication holds on to
// argc and argv, so they are static, and the platform must be set before it is constructed.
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
    // A nonzero answer means failure, and the buffer is left untouched. The rest is inherited from
    // the layer rule, so the missing text is the only reason this plug-in can be dropped.
    int GetFormatString(LcUWideStringBuffer *) override { return 2; }
};

// A null text gives an empty string. Otherwise the text must end in a zero, since no length is
// passed.
std::string Utf8Of(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)).toStdString() : "";
}
} // namespace

// The options are a sum: the first box adds 1, the keep box adds 2 when it is not ticked, and the
// overwrite box adds 4. The defaults, with first off and the other two on, give 0 + 0 + 4 = 4;
// ticking first and clearing keep gives 1 + 2 + 4 = 7.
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
            // Only a mismatch is written, as wanted:got, so a clean run leaves just the defaults
            // in the text.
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
        // Four entries go in and two rules come out: the plug-in without text and the null are
        // skipped, and the others keep their order. No widgets are started, since the collecting
        // is a static call that needs no page.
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
            // The notification makes the page look at its state again; with still no model it must
            // stay disabled.
            page.Notify(ZurenderRulesPage::kWatchMask, LcOpNotify::Access{});
            out += " " + std::to_string(page.isEnabled());
        }
        {
            RuleWorld world;
            ZurenderRulesPage page(&world.kernel);
            out += " model " + std::to_string(page.isEnabled());
        }
        // A null state is accepted and treated like a missing model: the page is built, but
        // disabled.
        ZurenderRulesPage none(nullptr);
        out += " no state " + std::to_string(none.isEnabled());
        return out;
    });
    EXPECT_EQ(answer, "no model 0 0 model 1 no state 0");
}

// A rule the user ticks in the list stays ticked, enables Apply, and is
// what the rules file then holds: a page made afterwards reads it ticked.
TEST(ZurenderRulesPage, ATickInTheListStaysAndIsWhatTheRulesFileKeeps)
{
    const std::string answer = RuleWorld::Run([] {
        StartWidgets();
        const int loaded = LcOpDB::LoadPlugin(new ZurenderLayerRulePlugin, LcOpDB::eLOAD_DEFAULT);
        // Exactly one module plug-in must be loaded, because the checks below take row 0 to be its
        // rule and expect no other.
        if (!loaded || ZurenderRulesPage::ModulePlugins().size() != 1)
            return std::string("the plug-in is not the module's one rule plug-in");
        // The rules file is read and written under the scratch folder the
        // child's environment names, never the user's own.
        LcUResource::SetAppName(reinterpret_cast<const unsigned short *>(u"tarnwick"));
        const char *scratch = std::getenv("XDG_DATA_HOME");
        LcUWideStringBuffer file;
        LcOmRuleList::GetContentsFileName(false, LcOpRulePlugin::eRULE_VISTREL, &file);
        // rfind with position 0 can match only at the start, so this tests for a prefix. A missing
        // variable is checked first, as a null must not reach rfind. Either failure ends the run
        // before a page could write the file.
        if (!scratch || Utf8Of(file.GetString()).rfind(scratch, 0) != 0)
            return "the rules file is not in the scratch folder: " + Utf8Of(file.GetString());
        RuleWorld world;
        // Writes each rule's creator with + when it is enabled and - when not, followed by the
        // state of the Apply button, so the three readings can be compared directly.
        const auto rules = [](ZurenderRulesPage &page) {
            std::string out;
            const LcOpRuleVec &vec = page.List()->GetRuleVec();
            for (int i = 0; i < vec.Size(); ++i)
                out += std::string(" ") + vec[i]->GetCreator() + (vec[i]->IsEnabled() ? "+" : "-");
            return out + " apply " + std::to_string(page.Button(ZurenderRulesPage::kApply)->isEnabled());
        };
        std::string out;
        {
            ZurenderRulesPage page(&world.kernel);
            page.OnInitDialog();
            out += "first" + rules(page);
            QListWidgetItem *item = page.List()->item(0);
            if (!item)
                return out + " no row";
            // Setting the check state from code makes the list widget report the change just as a
            // user's click does.
            item->setCheckState(Qt::Checked);
            // Work that the tick has queued is finished before the page is read.
            QApplication::processEvents();
            out += "; ticked" + rules(page);
        }
        // The first page is destroyed by now, so a ticked rule here can only have come from the
        // file. Apply is enabled as soon as the page is loaded, without a new tick.
        ZurenderRulesPage again(&world.kernel);
        again.OnInitDialog();
        out += "; again" + rules(again);
        return out;
    });
    EXPECT_EQ(answer,
              "first ZurenderLayerRulePlugin- apply 0; ticked ZurenderLayerRulePlugin+ apply 1; again "
              "ZurenderLayerRulePlugin+ apply 1");
}
