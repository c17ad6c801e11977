// The module's material rules in a real review kernel: which items each
// rule assigns under each option bit, that one application is one undo
// step, the selection-set rule's order and its missing element, the
// property rule's parameters, offered values and units-dependent names,
// and the rules' texts.
#include "RuleTestWorld.h"

#include "rule/LcOpRule.h"
#include "rule/LcOpRuleParam.h"
#include "rules/ZurenderLayerRulePlugin.h"
#include "rules/ZurenderMaterialRulePlugin.h"
#include "rules/ZurenderPropertyNameRulePlugin.h"
#include "rules/ZurenderSelectionSetRulePlugin.h"
#include "name/LcOaName.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ruletest;

namespace
{

// Pine on y's path and on the shared node's, as a user assigned them.
void PineOnY(RuleWorld *w)
{
    LcOwVistrelElement::DeltaAddMapping(&w->kernel, "Pine", w->Link("y"));
    w->kernel.ClearUndo();
}
void PineOnS(RuleWorld *w)
{
    LcOwVistrelElement::DeltaAddMapping(&w->kernel, "Pine", w->Node("s1"));
    w->kernel.ClearUndo();
}
void PineOnS1(RuleWorld *w)
{
    LcOwVistrelElement::DeltaAddMapping(&w->kernel, "Pine", w->Link("s1"));
    w->kernel.ClearUndo();
}

// Applies the rule (a new one of the plug-in's when none is given) with
// bits; "assignments | after one undo".
std::string ApplyAndUndo(RuleWorld *w, LcOpRulePlugin *plugin, int bits, LcOpRule *given = nullptr)
{
    std::unique_ptr<LcOpRule> made(given ? nullptr : plugin->RuleFactory(&w->kernel));
    plugin->ApplyRule(given ? given : made.get(), &w->kernel, bits);
    const std::string after = w->Assignments();
    w->kernel.Undo();
    return after + " | " + w->Assignments();
}

LcOaData NameValue(LcOaName *name)
{
    LcOaData d;
    d.SetName(name);
    return d;
}

// A property rule over Dims/Width, both by user name.
std::unique_ptr<LcOpRule> WidthRule(RuleWorld *w, ZurenderPropertyNameRulePlugin *plugin)
{
    std::unique_ptr<LcOpRule> rule(plugin->RuleFactory(&w->kernel));
    rule->GetParam(1)->SetValue(NameValue(w->Name("Dims")));
    rule->GetParam(3)->SetValue(NameValue(w->Name("Width")));
    return rule;
}

} // namespace

TEST(ZurenderRulesTest, EachBitChoosesWhichItemsAndWhichKindOfAssignment)
{
    struct Case
    {
        const char *what;
        int bits;
        std::function<void(RuleWorld *)> before;
        std::vector<std::string> selection;
        const char *expected;
    } cases[] = {
        // Groups and leaves alike; the layer's "Oak" names no material.
        {"whole model", 0, nullptr, {}, "s1>Slate s2>Slate x>Brick y>Slate | "},
        // y keeps its own; its child s2 is still assigned.
        {"keep assigned", 2, PineOnY, {}, "s1>Slate s2>Slate x>Brick y>Pine | y>Pine"},
        // Every instance of s shares one assignment.
        {"to nodes", 1, nullptr, {}, "s*>Slate x*>Brick y*>Slate | "},
        // The node's own assignment decides, not s1's path's.
        {"nodes, keep: node assigned", 3, PineOnS, {}, "s*>Pine x*>Brick y*>Slate | s*>Pine"},
        {"nodes, keep: path assigned", 3, PineOnS1, {}, "s*>Slate s1>Pine x*>Brick y*>Slate | s1>Pine"},
        // A node's assignment is no exact assignment of a path.
        {"paths, keep: node assigned", 2, PineOnS, {}, "s*>Pine s1>Slate s2>Slate x>Brick y>Slate | s*>Pine"},
        {"selection", 4, nullptr, {"y"}, "s2>Slate y>Slate | "},
        // The child selected with its parent is visited twice, same result.
        {"selection with a child", 4, nullptr, {"y", "s2"}, "s2>Slate y>Slate | "},
        {"empty selection", 4, nullptr, {}, " | "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = RuleWorld::Run([&] {
            RuleWorld w;
            w.AddMaterials({"Brick", "Slate", "Pine"});
            if (c.before)
                c.before(&w);
            w.Select(c.selection);
            ZurenderMaterialRulePlugin plugin;
            return ApplyAndUndo(&w, &plugin, c.bits);
        });
        EXPECT_EQ(answer, c.expected);
    }
}

TEST(ZurenderRulesTest, TheLayerRuleTakesTheLayersNameAndTheSetRuleEachSetsName)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        RuleWorld w;
        w.AddMaterials({"Brick", "Slate"});
        ZurenderLayerRulePlugin layers;
        text += ApplyAndUndo(&w, &layers, 0) + "; ";
        // A state without selection sets: nothing, and no edit is opened.
        ZurenderSelectionSetRulePlugin sets;
        std::unique_ptr<LcOpRule> rule(sets.RuleFactory(&w.kernel));
        const int edits = w.kernel.m_edits;
        sets.ApplyRule(rule.get(), &w.kernel, 0);
        text += "no sets: " + std::to_string(w.kernel.m_edits - edits) + " edit; ";
        // y and s2 lie in both sets: the later one decides, unless bit 2
        // keeps the first.
        w.AddSet("Slate", {"y", "x"});
        w.AddSet("Brick", {"s2", "s1"});
        w.AddSet("Nothing", {});
        text += ApplyAndUndo(&w, &sets, 0) + "; ";
        text += ApplyAndUndo(&w, &sets, 2) + "; ";
        // Restricted to the selection, s2 only where y's set reaches it.
        w.Select({"s2"});
        text += ApplyAndUndo(&w, &sets, 4) + "; ";
        // A selected parent takes in the set items at and under it (y and
        // s2, the later set deciding), not those elsewhere (s1, x).
        w.Select({"y"});
        text += ApplyAndUndo(&w, &sets, 4);
        return text;
    });
    // A set's items are minimised: x, Brick's only child, stands for
    // Brick, and s2 for y.
    EXPECT_EQ(answer, "Brick>Brick | ; no sets: 0 edit; "
                      "Brick>Slate s1>Brick s2>Brick x>Slate y>Brick | ; "
                      "Brick>Slate s1>Brick s2>Slate x>Slate y>Slate | ; "
                      "s2>Brick | ; s2>Brick y>Brick | ");
}

TEST(ZurenderRulesTest, ThePropertyRulePrintsTheValueInTheUsersUnits)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        RuleWorld w;
        w.AddMaterials({"2.00", "2.000", "2' 0.00"});
        ZurenderPropertyNameRulePlugin plugin;
        std::unique_ptr<LcOpRule> rule = WidthRule(&w, &plugin);
        // The same rule finds another material once the unit settings
        // print lengths otherwise.
        for (int places : {2, 3, 1}) {
            w.kernel.m_props.m_unit_props.m_decimal_places = places;
            text += ApplyAndUndo(&w, &plugin, 0, rule.get()) + "; ";
        }
        w.kernel.m_props.m_unit_props.m_decimal_places = 2;
        // A compound display format prints the length in its own form.
        w.kernel.m_props.m_unit_props.m_linear_display_format = LcOaUnit::eFEET_DECIMAL_INCHES;
        text += ApplyAndUndo(&w, &plugin, 0, rule.get()) + "; ";
        w.kernel.m_props.m_unit_props.m_linear_display_format = LcOaUnit::eDECIMAL;
        // A state without global properties prints in the default units.
        w.kernel.m_no_props = true;
        text += ApplyAndUndo(&w, &plugin, 0, rule.get()) + "; ";
        w.kernel.m_no_props = false;
        // By internal names (parameters 0 and 2 hold 1) the same names match.
        LcOaData internal;
        internal.SetInt32(1);
        rule->GetParam(0)->SetValue(internal);
        rule->GetParam(2)->SetValue(internal);
        plugin.ApplyRule(rule.get(), &w.kernel, 0);
        text += w.Assignments() + "; ";
        w.kernel.Undo();
        // A rule naming a property nobody has assigns nothing.
        rule->GetParam(3)->SetValue(NameValue(w.Name("Height")));
        plugin.ApplyRule(rule.get(), &w.kernel, 0);
        text += w.Assignments();
        return text;
    });
    EXPECT_EQ(answer, "y>2.00 | ; y>2.000 | ;  | ; y>2' 0.00 | ; y>2.00 | ; y>2.00; ");
}

TEST(ZurenderRulesTest, TheRulesDescribeThemselvesAndTheirParameters)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        RuleWorld w;
        ZurenderLayerRulePlugin layers;
        ZurenderMaterialRulePlugin materials;
        ZurenderSelectionSetRulePlugin sets;
        ZurenderPropertyNameRulePlugin properties;
        for (LcOpRulePlugin *plugin :
             std::vector<LcOpRulePlugin *>{&layers, &materials, &sets, &properties}) {
            LcUWideStringBuffer name, format;
            plugin->GetDisplayName(&name);
            const int count = plugin->GetFormatString(&format);
            text += std::string(plugin->GetName()) + " " + std::to_string(plugin->GetType()) + "/" +
                    std::to_string(plugin->GetRuleType()) + " [" + Utf8(name.GetString()) + "] " +
                    std::to_string(count) + "\n";
        }
        // Definitions: type, flags, prompt, default; parameter 0 or 2
        // holding 1 offers names by internal name.
        std::unique_ptr<LcOpRule> rule = WidthRule(&w, &properties);
        auto show = [&](LcOpRulePlugin *plugin, int index) {
            const LcOpRulePlugin::ParamDef def = plugin->GetParamDef(&w.kernel, rule.get(), index);
            LcUWideStringBuffer value;
            if (!def.m_default.IsNone())
                def.m_default.PrettyPrint(&value, w.kernel.m_props, 0);
            text += std::to_string(index) + ":" + std::to_string(def.m_type) + "," +
                    std::to_string(def.m_flags) + "," + Utf8(def.m_label.GetString()) + "," +
                    (def.m_default.IsNone() ? "-" : Utf8(value.GetString())) + " ";
        };
        for (int index : {0, 1, 2, 3, 4, -1})
            show(&properties, index);
        LcOaData internal;
        internal.SetInt32(1);
        rule->GetParam(0)->SetValue(internal);
        rule->GetParam(2)->SetValue(internal);
        show(&properties, 1);
        show(&properties, 3);
        show(&materials, 0);
        text += "\n";
        // Offered values; the vector is emptied first.
        for (int index : {0, 1, 2, 3, 4}) {
            LcUOwnPtrVector<LcOaData> values;
            values.PushBackOwn(new LcOaData);
            properties.GetParamValues(&w.kernel, rule.get(), index, &values);
            text += std::to_string(index) + ":" + std::to_string(values.Size());
            if (index == 1 || index == 3)
                for (int i = 0; i < values.Size(); ++i)
                    if (values[i]->GetType() == LcOaData::eTYPE_NAME && values[i]->GetName())
                        text += std::string(",") + values[i]->GetName()->GetInternalName();
            text += " ";
        }
        LcUOwnPtrVector<LcOaData> values;
        values.PushBackOwn(new LcOaData);
        layers.GetParamValues(&w.kernel, rule.get(), 0, &values);
        text += "layer:" + std::to_string(values.Size());
        return text;
    });
    EXPECT_EQ(answer, "ZurenderLayerRulePlugin 19/2 [Layer Name] 0\n"
                      "ZurenderMaterialRulePlugin 19/2 [Material Name] 0\n"
                      "ZurenderSelectionSetRulePlugin 19/2 [Selection Set Name] 0\n"
                      "ZurenderPropertyNameRulePlugin 19/2 [Property Value] 4\n"
                      "0:2,5,,0 1:8,3,<category>,- 2:2,5,,0 3:8,3,<property>,- 4:0,2,,- -1:0,2,,- "
                      "1:8,11,<category>,- 3:8,11,<property>,- 0:0,2,,- \n"
                      "0:2 1:4,LcOaNode,Dims,LcOpGeometryProperty,LcOaExMaterial 2:2 3:1,Width 4:0 layer:0");
}
