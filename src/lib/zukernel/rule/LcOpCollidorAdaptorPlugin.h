// LcOpCollidorAdaptorPlugin: serves an interference-test plug-in to rule
// hosts as a rule plug-in without parameters. Its calls pass the test's
// review state through to the wrapped plug-in, which it keeps active while
// it is active itself.
#pragma once

#include "rule/LcOpCollidorRulePlugin.h"

class LcOpCollidorPlugin;
class LcUStringBuffer;

class LcOpCollidorAdaptorPlugin : public LcOpCollidorRulePlugin
{
public:
    explicit LcOpCollidorAdaptorPlugin(LcOpCollidorPlugin *plugin);

    LcOpCollidorPlugin *GetWrapped() const { return m_plugin; }
    // "lcop_collidor_adapator_for_" and the wrapped plug-in's name.
    static void AdaptorNameForCollidorPlugin(const char *name, LcUStringBuffer *out);

    int Activate() override;
    int Deactivate() override;
    int GetFormatString(LcUWideStringBuffer *text) override;
    ParamDef GetParamDef(LcOpState *state, LcOpRule *rule, int index) override;
    void *BeginTest(const LcOcdCollidorTest *test, const LcOpRule *rule, LcOpState *state) override;
    int Ignore(void *context, LcOaFragment *first, LcOaFragment *second) override;
    int Ignore2(void *context, const LcOcdPartitionCollidorResult *result) override;
    void Result(void *context, LcOcdPartitionCollidorResult *result) override;
    void EndTest(void *context, const LcOcdCollidorTest *test) override;

protected:
    // The wrapped plug-in's display name, or its description when that name
    // is empty or only its internal name.
    void IGetDisplayName(LcUWideStringBuffer *out) override;

private:
    LcOpCollidorPlugin *m_plugin;
};
