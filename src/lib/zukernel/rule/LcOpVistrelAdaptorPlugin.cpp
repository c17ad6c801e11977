/*
 * Presents an LcOpVistrelPlugin as a rule plug-in by forwarding display name, description and
 * Apply to it. The adaptor's own name is a fixed prefix plus the wrapped name, and the constructor
 * and AdaptorNameForVistrelPlugin build it in the same helper so that both agree.
 */
#include "rule/LcOpVistrelAdaptorPlugin.h"

#include <string>

#include "plugin/LcOpVistrelPlugin.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

std::string AdaptorName(const char *name)
{
    return std::string("lcop_vistrel_adapator_for_") + (name ? name : "");
}

} // namespace

LcOpVistrelAdaptorPlugin::LcOpVistrelAdaptorPlugin(LcOpVistrelPlugin *plugin)
    : LcOpVistrelRulePlugin(AdaptorName(plugin->GetName()).c_str(), plugin->GetCapBits(),
                            plugin->GetVersion()),
      m_plugin(plugin)
{}

void LcOpVistrelAdaptorPlugin::AdaptorNameForVistrelPlugin(const char *name, LcUStringBuffer *out)
{
    out->SetString(AdaptorName(name).c_str());
}

int LcOpVistrelAdaptorPlugin::Activate()
{
    if (!LcOpVistrelRulePlugin::Activate())
        return 0;
    // The reference is held only between a successful Activate and the matching successful
    // Deactivate, so each Ref has one Unref.
    m_plugin->Ref();
    return 1;
}

int LcOpVistrelAdaptorPlugin::Deactivate()
{
    if (!LcOpVistrelRulePlugin::Deactivate())
        return 0;
    m_plugin->Unref();
    return 1;
}

void LcOpVistrelAdaptorPlugin::IGetDisplayName(LcUWideStringBuffer *out)
{
    m_plugin->GetUserString(out);
}

int LcOpVistrelAdaptorPlugin::GetFormatString(LcUWideStringBuffer *text)
{
    m_plugin->GetDescription(text);
    // Zero parameters means that RuleFactory never calls GetParamDef or sets a default.
    return 0;
}

LcOpRulePlugin::ParamDef LcOpVistrelAdaptorPlugin::GetParamDef(LcOpState *, LcOpRule *, int)
{
    return ParamDef();
}

void LcOpVistrelAdaptorPlugin::ApplyRule(LcOpRule *, LcOpState *state, int flags)
{
    // The rule itself has no influence; without a state the wrapped plug-in is called with a null
    // partition.
    m_plugin->Apply(state ? state->GetPartition() : nullptr, state, (unsigned)flags);
}
