// LcOpRulePluginHelper: what rule plug-ins that select items by a category
// and a property share: the two choices of a name-type parameter (user
// names or internal names), the names their parameters hold, and the find
// condition those make.
#pragma once

#include "container/LcUOwnPtrVector.h"
#include "find/LcOpFindCondition.h"

class LcOaData;
class LcOaName;
class LcOpRule;
class LcOpState;

class LcOpRulePluginHelper
{
public:
    // Appends the texts of "zupqel_rule_name_param_1" (entry 0: user names)
    // and "zupqel_rule_name_param_2" (entry 1: internal names).
    static void ListNameTypes(LcUOwnPtrVector<LcOaData> *values);
    // The name in parameter nameIndex when parameter typeIndex holds an
    // Int32 (0: by user name) and parameter nameIndex a Name; else null.
    static LcOaName *FindName(LcOpState *state, const LcOpRule *rule, int typeIndex, int nameIndex,
                              int *byUserName);
    static LcOpFindCondition::Flags FindFlags(int categoryByUserName, int propertyByUserName);
    // The condition "the item has the property" of the rule's names; it
    // stays "never" when the rule names no category, and tests only the
    // category's name when the property is unset.
    static void InitFindCondition(LcOpState *state, const LcOpRule *rule, LcOpFindCondition *condition,
                                  int categoryTypeIndex, int categoryNameIndex, int propertyTypeIndex,
                                  int propertyNameIndex);
};
