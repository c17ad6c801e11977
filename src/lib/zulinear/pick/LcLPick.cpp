// The LcLPick component: registration of the pick volumes.
#include "pick/LcLPick.h"

#include "error/LcUError.h"

// Passes start-up and shutdown to one static component record, and starts or stops LcUError only
// when that record's call returns nonzero.
LcUComponent LcLPick::m_component;

void LcLPick::Initialise()
{
    if (m_component.Initialise("LcLPick", "zulinear pick/LcLPick.cpp"))
        LcUError::Initialise();
}

void LcLPick::Terminate()
{
    if (m_component.Terminate())
        LcUError::Terminate();
}

int LcLPick::IsInitialised()
{
    return m_component.IsInitialised();
}
