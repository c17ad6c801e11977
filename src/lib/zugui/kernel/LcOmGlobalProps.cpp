/*
 * Saves and loads the global properties by handing each call to both parts.
 */
#include "kernel/LcOmGlobalProps.h"

void LcOmGlobalProps::RegisterValues() const
{
    LcOpGlobalProps::RegisterValues();
    m_speed.RegisterValues();
}

void LcOmGlobalProps::RestoreValues()
{
    LcOpGlobalProps::RestoreValues();
    m_speed.RestoreValues();
}
