// LcOpVistrelAdaptorPlugin: serves a materials-module plug-in to rule hosts
// as a materials rule plug-in without parameters; applying a rule applies
// the wrapped plug-in to the review's partition.
#pragma once

#include "rule/LcOpVistrelRulePlugin.h"

class LcOpVistrelPlugin;
class LcUStringBuffer;

class LcOpVistrelAdaptorPlugin : public LcOpVistrelRulePlugin
{
public:
    explicit LcOpVistrelAdaptorPlugin(LcOpVistrelPlugin *plugin);

    LcOpVistrelPlugin *GetWrapped() const { return m_plugin; }
    // "lcop_vistrel_adapator_for_" and the wrapped plug-in's name.
    static void AdaptorNameForVistrelPlugin(const char *name, LcUStringBuffer *out);

    int Activate() override;
    int Deactivate() override;
    void ApplyRule(LcOpRule *rule, LcOpState *state, int flags) override;
    int GetFormatString(LcUWideStringBuffer *text) override;
    ParamDef GetParamDef(LcOpState *state, LcOpRule *rule, int index) override;

protected:
    // The wrapped plug-in's user string.
    void IGetDisplayName(LcUWideStringBuffer *out) override;

private:
    LcOpVistrelPlugin *m_plugin;
};
