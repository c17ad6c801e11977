#pragma once
// ZurenderPropertyNameRulePlugin: the property rule: every item that has a
// chosen property gets the module's material named like the property's
// printed value. Lengths and angles print in the units of the state's
// global properties, so the units decide which materials a rule finds.
//
// Parameters: 0 whether the category (1) is given by user name (0) or
// internal name (1); 2 the same for the property (3).
#include "find/LcOpFindCondition.h"
#include "rules/ZurenderInternalRulePlugin.h"

#include <memory>

class LcOpFindContext;

class ZurenderPropertyNameRulePlugin : public ZurenderInternalRulePlugin
{
public:
    ZurenderPropertyNameRulePlugin();
    ~ZurenderPropertyNameRulePlugin() override;
    ZurenderPropertyNameRulePlugin(const ZurenderPropertyNameRulePlugin &) = delete;
    ZurenderPropertyNameRulePlugin &operator=(const ZurenderPropertyNameRulePlugin &) = delete;

    // The description with its four parameters: 4.
    int GetFormatString(LcUWideStringBuffer *text) override;
    ParamDef GetParamDef(LcOpState *state, LcOpRule *rule, int index) override;
    void GetParamValues(LcOpState *state, LcOpRule *rule, int index,
                        LcUOwnPtrVector<LcOaData> *values) override;

protected:
    void IGetDisplayName(LcUWideStringBuffer *out) override;
    // Makes the find context and the condition from parameters 0 to 3.
    void BeginApply(LcOpRule *rule, LcOpState *state, int bits) override;
    // Clears the condition and drops the context.
    void EndApply(LcOpRule *rule, LcOpState *state, int bits) override;
    void ApplyToItem(LcOaNode *node, LcOaBasePath *path, int bits, const char *name) override;

private:
    LcOpFindCondition m_condition;
    std::unique_ptr<LcOpFindContext> m_context;
};
