/*
 * Turns the type and name parameters of a rule into a find condition. ListNameTypes supplies the
 * entries of a type parameter, FindName reads a type and name pair back from the rule, and
 * InitFindCondition does so for the category and then the property, combining both choices through
 * FindFlags.
 */
#include "rule/LcOpRulePluginHelper.h"

#include "resource/LcUResource.h"
#include "rule/LcOpRule.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

const unsigned short kEmpty[] = {0};

void AppendText(LcUOwnPtrVector<LcOaData> *values, const char *key)
{
    const unsigned short *text = LcUResource::FindString(key);
    LcOaData *value = new LcOaData;
    value->SetWideString(text ? text : kEmpty);
    if (!values->PushBackOwn(value))
        delete value;
}

} // namespace

void LcOpRulePluginHelper::ListNameTypes(LcUOwnPtrVector<LcOaData> *values)
{
    // The order matters: FindName takes index 0 as the choice of user names, so these two entries
    // must not be swapped.
    AppendText(values, "zupqel_rule_name_param_1");
    AppendText(values, "zupqel_rule_name_param_2");
}

LcOaName *LcOpRulePluginHelper::FindName(LcOpState *, const LcOpRule *rule, int typeIndex, int nameIndex,
                                         int *byUserName)
{
    if (!rule || typeIndex < 0 || nameIndex < 0 || typeIndex >= rule->GetNumParams() ||
        nameIndex >= rule->GetNumParams())
        return nullptr;
    const LcOaData &type = rule->GetParam(typeIndex)->GetValue();
    const LcOaData &name = rule->GetParam(nameIndex)->GetValue();
    if (!type.IsInt32() || !name.IsName())
        return nullptr;
    // byUserName is written only when a name is about to be returned, so callers set it
    // beforehand.
    if (byUserName)
        *byUserName = type.GetInt32() == 0 ? 1 : 0;
    return name.GetName();
}

LcOpFindCondition::Flags LcOpRulePluginHelper::FindFlags(int categoryByUserName, int propertyByUserName)
{
    // By user name for category and property the sum is 9 + 1 - 0 = 10; for the category alone 9 +
    // 1 - 4 = 6; for the property alone 9; for neither 5.
    return (LcOpFindCondition::Flags)(9 + (categoryByUserName ? 1 : 0) - (propertyByUserName ? 0 : 4));
}

void LcOpRulePluginHelper::InitFindCondition(LcOpState *state, const LcOpRule *rule,
                                             LcOpFindCondition *condition, int categoryTypeIndex,
                                             int categoryNameIndex, int propertyTypeIndex,
                                             int propertyNameIndex)
{
    // Set first so that a rule without a category leaves with this condition and nothing else
    // changed.
    condition->SetCondition(LcOpFindCondition::eNEVER);
    int categoryByUser = 0;
    LcOaName *category = FindName(state, rule, categoryTypeIndex, categoryNameIndex, &categoryByUser);
    if (!category)
        return;
    condition->SetAttrib(category);
    int propertyByUser = 0;
    LcOaName *property = FindName(state, rule, propertyTypeIndex, propertyNameIndex, &propertyByUser);
    if (!property)
        return;
    condition->SetPropA(property);
    condition->SetFlags(FindFlags(categoryByUser, propertyByUser));
    // Reached only when both names were found; attribute, property and flags are already in place.
    condition->SetCondition(LcOpFindCondition::ePROP);
}
