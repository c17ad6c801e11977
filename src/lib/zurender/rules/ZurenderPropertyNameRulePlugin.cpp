/*
 * Turns the printed value of one chosen property into a material name for each item. BeginApply
 * builds a find context and a condition from the rule's four parameters, ApplyToItem matches every
 * visited path against them, and EndApply drops both. The parameter methods describe the same four
 * slots to the rule's editor: slots 0 and 2 say how the names in slots 1 and 3 are given, so each
 * name slot is read together with the slot before it.
 */
#include "rules/ZurenderPropertyNameRulePlugin.h"

#include "find/LcOpFindContext.h"
#include "options/LcOpGlobalProps.h"
#include "path/LcOaBasePath.h"
#include "resource/LcUResource.h"
#include "rule/LcOpRule.h"
#include "rule/LcOpRuleParam.h"
#include "rule/LcOpRulePluginHelper.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

// 1 when parameter index of the rule holds the integer 1 (names by their
// internal name), else 0.
int ByInternalName(const LcOpRule *rule, int index)
{
    // A missing rule, a short parameter list or an empty slot counts as 0, so names are then taken
    // as user names.
    if (!rule || index >= rule->GetNumParams() || !rule->GetParam(index))
        return 0;
    const LcOaData &value = rule->GetParam(index)->GetValue();
    return value.GetType() == LcOaData::eTYPE_INT32 && value.GetInt32() == 1 ? 1 : 0;
}

} // namespace

ZurenderPropertyNameRulePlugin::ZurenderPropertyNameRulePlugin()
    : ZurenderInternalRulePlugin("ZurenderPropertyNameRulePlugin")
{}

// Clears the condition here too, which covers an application that was begun but not ended.
ZurenderPropertyNameRulePlugin::~ZurenderPropertyNameRulePlugin()
{
    m_condition.Clear();
}

int ZurenderPropertyNameRulePlugin::GetFormatString(LcUWideStringBuffer *text)
{
    // The returned count must agree with the indices 0 to 3 that GetParamDef, GetParamValues and
    // BeginApply use.
    CopyResourceString(82, text);
    return 4;
}

void ZurenderPropertyNameRulePlugin::IGetDisplayName(LcUWideStringBuffer *out)
{
    CopyResourceString(81, out);
}

LcOpRulePlugin::ParamDef ZurenderPropertyNameRulePlugin::GetParamDef(LcOpState *, LcOpRule *rule, int index)
{
    ParamDef def;
    switch (index) {
    case 0:
    case 2:
        def.m_type = LcOaData::eTYPE_INT32;
        def.m_flags = ParamDef::eLIST | ParamDef::eENUM;
        def.m_default.SetInt32(0);
        break;
    case 1:
    case 3: {
        def.m_type = LcOaData::eTYPE_NAME;
        // The name kind sits one slot earlier: for index 3 the flag depends on parameter 2, for
        // index 1 on parameter 0.
        def.m_flags = ParamDef::eLIST | ParamDef::eTYPE_ALLOWED |
                      (ByInternalName(rule, index - 1) ? ParamDef::eINTERNAL_NAME : 0);
        const unsigned short *prompt =
            index == 1 ? LcUResource::FindString("zupqel_rule_category_default",
                                                 reinterpret_cast<const unsigned short *>(u"<category>"))
                       : LcUResource::FindString("zupqel_rule_property_default",
                                                 reinterpret_cast<const unsigned short *>(u"<property>"));
        def.m_label.SetString(prompt);
        break;
    }
    default:
        def.m_type = LcOaData::eTYPE_NONE;
        def.m_flags = ParamDef::eTYPE_ALLOWED;
        break;
    }
    return def;
}

void ZurenderPropertyNameRulePlugin::GetParamValues(LcOpState *state, LcOpRule *rule, int index,
                                                    LcUOwnPtrVector<LcOaData> *values)
{
    if (!values)
        return;
    // Cleared before the switch, so an index outside 0 to 3 hands back an empty list and not the
    // caller's old values.
    values->Clear();
    switch (index) {
    case 0:
    case 2:
        LcOpRulePluginHelper::ListNameTypes(values);
        break;
    case 1:
        GetCats(state, values, ByInternalName(rule, 0) == 0);
        break;
    case 3: {
        // Stays null when parameter 1 is absent or does not hold a name; otherwise it points into
        // the rule's own value and is not owned here.
        const LcOaName *category = nullptr;
        if (rule && rule->GetNumParams() > 1 && rule->GetParam(1) &&
            rule->GetParam(1)->GetValue().GetType() == LcOaData::eTYPE_NAME)
            category = rule->GetParam(1)->GetValue().GetName();
        GetProps(state, category, values, ByInternalName(rule, 2) == 0);
        break;
    }
    default:
        break;
    }
}

void ZurenderPropertyNameRulePlugin::BeginApply(LcOpRule *rule, LcOpState *state, int)
{
    // ApplyToItem skips every item while this context is null, so it has to exist before the walk
    // starts.
    m_context = std::make_unique<LcOpFindContext>(state);
    LcOpRulePluginHelper::InitFindCondition(state, rule, &m_condition, 0, 1, 2, 3);
}

void ZurenderPropertyNameRulePlugin::EndApply(LcOpRule *, LcOpState *, int)
{
    m_condition.Clear();
    m_context.reset();
}

void ZurenderPropertyNameRulePlugin::ApplyToItem(LcOaNode *, LcOaBasePath *path, int bits, const char *)
{
    const LcOaPathLink *link = path->FindLink();
    if (!link || !m_context)
        return;
    LcOaData value;
    // A match also fills value, which is the text source below; an item that does not match keeps
    // its material.
    if (m_condition.IsMatch(link, m_context.get(), &value)) {
        // A state without global properties prints in the default units.
        const LcOpGlobalProps *props = GetState() ? GetState()->GetGlobalProps() : nullptr;
        LcUWideStringBuffer text;
        int printed = 0;
        if (props) {
            printed = value.PrettyPrint(&text, *props, 0);
        } else {
            const LcOpGlobalProps defaults;
            printed = value.PrettyPrint(&text, defaults, 0);
        }
        if (printed && text.GetString())
            AssignWide(path, bits, text.GetString());
    }
    value.SetNone();
}
