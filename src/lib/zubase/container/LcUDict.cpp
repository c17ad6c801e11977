// Component record of the hash dictionaries.

#include "container/LcUDict.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{
constinit LcUComponent s_dict_component;
}

int LcUDict::Initialise()
{
    if (s_dict_component.Initialise("LcUDict", "LcUDict.cpp"))
        LcUError::Initialise();
    return 1;
}

int LcUDict::Terminate()
{
    if (!s_dict_component.Terminate())
        return 0;
    LcUError::Terminate();
    return 1;
}

int LcUDict::IsInitialised()
{
    return s_dict_component.IsInitialised();
}

LcUComponent *LcUDict::GetComponent()
{
    return &s_dict_component;
}
