/*
 * Plugs the property tree into the plug-in system: the host's title goes out as the user string,
 * and a request for a tree gives a new one on the caller's state. Start and stop are counted in
 * one shared component, so only the first Initialise and the last Terminate reach the base class.
 */
#include "tree/LcOpPropertyTreePlugin.h"

#include <new>

#include "error/LcUComponent.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpPropertyTreeInterface.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpPropertyTreePlugin::LcOpPropertyTreePlugin(const unsigned short *userString)
    : LcOpSelectionTreePlugin(0, kName, 1), m_user_string(userString)
{}

void LcOpPropertyTreePlugin::IGetUserString(LcUWideStringBuffer *out)
{
    if (out)
        out->SetString(m_user_string.GetString());
}

LcOpSelectionTreeInterface *LcOpPropertyTreePlugin::ICreateInterface(LcOpState *state, int selectionParts)
{
    if (!state)
        return nullptr;
    // The allocation does not throw, so a shortage of memory gives null, just as a null state
    // does.
    return new (std::nothrow)
        LcOpPropertyTreeInterface(state, selectionParts ? LcOpPluginEnum::ePART_SELECTION : 0u);
}

int LcOpPropertyTreePlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpPropertyTreePlugin", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpSelectionTreePlugin::Initialise();
    return 1;
}

int LcOpPropertyTreePlugin::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpSelectionTreePlugin::Terminate();
    return 1;
}

int LcOpPropertyTreePlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
