// Display settings for value formatting and their process-wide default.
#include "unit/LcOaGlobalProps.h"

#include "error/LcUComponent.h"

namespace
{

// Starts and stops LcOaUnit under a component guard and supplies one shared set of default
// settings.
LcUComponent s_component;

} // namespace

int LcOaGlobalProps::Initialise()
{
    if (s_component.Initialise("LcOaGlobalProps", "zumodel unit/LcOaGlobalProps.cpp"))
        LcOaUnit::Initialise();
    return 1;
}

int LcOaGlobalProps::Terminate()
{
    if (s_component.Terminate())
        LcOaUnit::Terminate();
    return 1;
}

int LcOaGlobalProps::IsInitialised()
{
    return s_component.IsInitialised();
}

const LcOaGlobalProps &LcOaGlobalProps::GetDefault()
{
    // Built on the first call, which C++ makes thread-safe, and then shared by reference.
    static const LcOaGlobalProps s_default;
    return s_default;
}
