/*
 * Gives a materials rule its plug-in type, empty default texts and an apply step that does
 * nothing, and ties its component's start and stop to LcOpPlugin's.
 */
#include "plugin/LcOpVistrelPlugin.h"

#include "error/LcUComponent.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

LcUComponent s_component;
const unsigned short kEmpty[] = {0};

} // namespace

LcOpVistrelPlugin::LcOpVistrelPlugin(unsigned bits, const char *name, int version)
    : LcOpPlugin(ePLUGIN_VISTREL, bits, name, version)
{}

// A default-constructed object needs this before LcOpDB::LoadPlugin, which creates the rule
// adaptor only for type ePLUGIN_VISTREL.
void LcOpVistrelPlugin::Init(unsigned bits, const char *name, int version)
{
    LcOpPlugin::Init(ePLUGIN_VISTREL, bits, name, version);
}

int LcOpVistrelPlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpVistrelPlugin", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpPlugin::Initialise();
    return 1;
}

int LcOpVistrelPlugin::Terminate()
{
    // Mirrors Initialise: LcOpPlugin is stopped only when the component reports its own end,
    // otherwise it stays started.
    if (!s_component.Terminate())
        return 0;
    LcOpPlugin::Terminate();
    return 1;
}

int LcOpVistrelPlugin::IsInitialised()
{
    return s_component.IsInitialised();
}

void LcOpVistrelPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    out->SetString(kEmpty);
}

void LcOpVistrelPlugin::IGetDescription(LcUWideStringBuffer *out)
{
    out->SetString(kEmpty);
}

void LcOpVistrelPlugin::IApply(const LcOaPartition *, LcOpState *, unsigned) {}
