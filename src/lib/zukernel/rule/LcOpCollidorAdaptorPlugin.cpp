#include "rule/LcOpCollidorAdaptorPlugin.h"

#include <string>

#include "plugin/LcOpCollidorPlugin.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

std::string AdaptorName(const char *name)
{
    return std::string("lcop_collidor_adapator_for_") + (name ? name : "");
}

} // namespace

LcOpCollidorAdaptorPlugin::LcOpCollidorAdaptorPlugin(LcOpCollidorPlugin *plugin)
    : LcOpCollidorRulePlugin(AdaptorName(plugin->GetName()).c_str(), plugin->GetCapBits(),
                             plugin->GetVersion()),
      m_plugin(plugin)
{}

void LcOpCollidorAdaptorPlugin::AdaptorNameForCollidorPlugin(const char *name, LcUStringBuffer *out)
{
    out->SetString(AdaptorName(name).c_str());
}

int LcOpCollidorAdaptorPlugin::Activate()
{
    if (!LcOpCollidorRulePlugin::Activate())
        return 0;
    m_plugin->Ref();
    return 1;
}

int LcOpCollidorAdaptorPlugin::Deactivate()
{
    if (!LcOpCollidorRulePlugin::Deactivate())
        return 0;
    m_plugin->Unref();
    return 1;
}

void LcOpCollidorAdaptorPlugin::IGetDisplayName(LcUWideStringBuffer *out)
{
    m_plugin->GetDisplayName(out);
    LcUWideStringBuffer internal;
    internal.SetFromUTF8String(m_plugin->GetName() ? m_plugin->GetName() : "");
    if (out->IsEmpty() || out->Equal(internal.GetString())) {
        LcUWideString description;
        m_plugin->GetDescription(&description);
        out->SetString(description.GetString());
    }
}

int LcOpCollidorAdaptorPlugin::GetFormatString(LcUWideStringBuffer *text)
{
    LcUWideString description;
    m_plugin->GetDescription(&description);
    text->SetString(description.GetString());
    return 0;
}

LcOpRulePlugin::ParamDef LcOpCollidorAdaptorPlugin::GetParamDef(LcOpState *, LcOpRule *, int)
{
    return ParamDef();
}

void *LcOpCollidorAdaptorPlugin::BeginTest(const LcOcdCollidorTest *, const LcOpRule *, LcOpState *state)
{
    m_plugin->BeginTest();
    return state;
}

int LcOpCollidorAdaptorPlugin::Ignore(void *context, LcOaFragment *first, LcOaFragment *second)
{
    return m_plugin->Ignore(first, second, static_cast<LcOpState *>(context));
}

int LcOpCollidorAdaptorPlugin::Ignore2(void *context, const LcOcdPartitionCollidorResult *result)
{
    return m_plugin->Ignore2(result, static_cast<LcOpState *>(context));
}

void LcOpCollidorAdaptorPlugin::Result(void *context, LcOcdPartitionCollidorResult *result)
{
    m_plugin->Result(result, static_cast<LcOpState *>(context));
}

void LcOpCollidorAdaptorPlugin::EndTest(void *, const LcOcdCollidorTest *)
{
    m_plugin->EndTest();
}
