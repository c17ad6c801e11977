// LcOaExplicit: component record of the explicit conversion.
#include "object/LcOaExplicit.h"

#include "error/LcUComponent.h"
#include "name/LcOaName.h"

namespace
{
// One static record counts the starts and stops. LcOaName is started or stopped only when the
// record's own call returns non-zero, so nested starts do not each reach it.
LcUComponent s_component;
}

int LcOaExplicit::Initialise()
{
    if (s_component.Initialise("LcOaExplicit", "LcOaExplicit.cpp"))
        LcOaName::Initialise();
    return s_component.IsInitialised();
}

int LcOaExplicit::Terminate()
{
    if (s_component.Terminate())
        LcOaName::Terminate();
    return s_component.IsInitialised();
}

int LcOaExplicit::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOaExplicit::GetComponent()
{
    return &s_component;
}
