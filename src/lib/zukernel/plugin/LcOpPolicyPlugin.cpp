/*
 * Gives policy plug-ins empty defaults for both set-up operations and ties the component of this
 * kind to that of LcOpPlugin.
 */
#include "plugin/LcOpPolicyPlugin.h"

#include "error/LcUComponent.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpPolicyPlugin::LcOpPolicyPlugin(unsigned bits, const char *name, int version)
    : LcOpPlugin(ePLUGIN_POLICY, bits, name, version)
{}

void LcOpPolicyPlugin::SetupBackground(int, int, double, double, double) {}

void LcOpPolicyPlugin::SetupLighting(const LcOaPartition *, const LcNvViewPoint *) {}

int LcOpPolicyPlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpPolicyPlugin", __FILE__);
    // Only the first start goes on to LcOpPlugin; Terminate mirrors this, so the base gets one
    // stop for one start.
    if (!start.IsFirst())
        return 0;
    LcOpPlugin::Initialise();
    return 1;
}

int LcOpPolicyPlugin::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpPlugin::Terminate();
    return 1;
}

int LcOpPolicyPlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
