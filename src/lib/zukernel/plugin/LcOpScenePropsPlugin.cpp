/*
 * Supplies neutral defaults, an empty element mask and a load notification that does nothing, so a
 * derived kind overrides only what it needs.
 */
#include "plugin/LcOpScenePropsPlugin.h"

#include "error/LcUComponent.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpScenePropsPlugin::LcOpScenePropsPlugin(PluginType type, unsigned bits, const char *name, int version)
    : LcOpFilePlugin(type, bits, name, version)
{}

int LcOpScenePropsPlugin::IsScenePropsPlugin() const
{
    return 1;
}

LcOpElementBitmask LcOpScenePropsPlugin::IGetSupportedProps()
{
    return LcOpElementBitmask();
}

void LcOpScenePropsPlugin::IPostLoad(LcOpState *) {}

int LcOpScenePropsPlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpScenePropsPlugin", __FILE__);
    // A repeated start returns 0 without starting LcOpFilePlugin again; Terminate likewise goes on
    // to it only when the component's own Terminate succeeds.
    if (!start.IsFirst())
        return 0;
    LcOpFilePlugin::Initialise();
    return 1;
}

int LcOpScenePropsPlugin::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpFilePlugin::Terminate();
    return 1;
}

int LcOpScenePropsPlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
