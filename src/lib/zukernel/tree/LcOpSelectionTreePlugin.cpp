/*
 * Wraps what each selection-tree plug-in supplies with the steps common to the kind: Init fixes
 * the plug-in type, CreateInterface tells a new tree who made it, and the static calls start and
 * stop LcOpPlugin together with this component.
 */
#include "tree/LcOpSelectionTreePlugin.h"

#include "error/LcUComponent.h"
#include "tree/LcOpSelectionTreeInterface.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpSelectionTreePlugin::LcOpSelectionTreePlugin() = default;

LcOpSelectionTreePlugin::LcOpSelectionTreePlugin(unsigned caps, const char *name, int version)
{
    Init(caps, name, version);
}

void LcOpSelectionTreePlugin::Init(unsigned caps, const char *name, int version)
{
    // Init also drops the internal mark, so a host that wants it must call SetInternal after Init.
    m_internal = 0;
    LcOpPlugin::Init(ePLUGIN_SELECTION_TREE, caps, name, version);
}

LcOpSelectionTreePlugin::SubType LcOpSelectionTreePlugin::GetSubType() const
{
    return eSUBTYPE_ORDINARY;
}

LcOpSelectionTreeInterface *LcOpSelectionTreePlugin::CreateInterface(LcOpState *state, int selectionParts)
{
    LcOpSelectionTreeInterface *tree = ICreateInterface(state, selectionParts);
    // ICreateInterface may give null, and that null is passed on to the caller as it is.
    if (tree)
        tree->SetCreatorInternal(this);
    return tree;
}

int LcOpSelectionTreePlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpSelectionTreePlugin", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpPlugin::Initialise();
    return 1;
}

int LcOpSelectionTreePlugin::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // Reached only when s_component reports a real stop, which pairs it with the single LcOpPlugin
    // start made by the first Initialise.
    LcOpPlugin::Terminate();
    return 1;
}

int LcOpSelectionTreePlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
