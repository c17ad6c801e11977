/*
 * Gives attribute plug-ins empty default answers, and brings their component up and down on top of
 * LcOpPlugin. Both directions are gated by the shared s_component.
 */
#include "property/LcOpPropertyPlugin.h"

#include "error/LcUComponent.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpPropertyPlugin::LcOpPropertyPlugin(unsigned bits, const char *name, int version)
    : LcOpPlugin(ePLUGIN_PROPERTY, bits, name, version)
{}

LcUWideString LcOpPropertyPlugin::IClassUserName(const LcOaAttribute *, const LcOaPathLink *, LcOpState *)
{
    return LcUWideString();
}

LcUWideString LcOpPropertyPlugin::IContentsText(const LcOaAttribute *, const LcOaPathLink *, LcOpState *,
                                                int &)
{
    return LcUWideString();
}

void LcOpPropertyPlugin::IContentsProperties(LcOaPropertyVector *, const LcOaAttribute *,
                                             const LcOaPathLink *, LcOpState *, int &)
{}

int LcOpPropertyPlugin::Initialise()
{
    // A start that is not the first returns 0 here, so LcOpPlugin is started once per run of
    // nested starts.
    LcUComponent::Start start(&s_component, "LcOpPropertyPlugin", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpPlugin::Initialise();
    return 1;
}

int LcOpPropertyPlugin::Terminate()
{
    // LcOpPlugin is released only when this call answers non-zero, matching the single start made
    // in Initialise.
    if (!s_component.Terminate())
        return 0;
    LcOpPlugin::Terminate();
    return 1;
}

int LcOpPropertyPlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
