// Component record of the growable vectors.

#include "container/LcUVector.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"

namespace
{
constinit LcUComponent s_vector_component;
}

int LcUVector::Initialise()
{
    if (s_vector_component.Initialise("LcUVector", "LcUVector.cpp")) {
        LcUError::Initialise();
        LcUMemory::Initialise();
    }
    return 1;
}

int LcUVector::Terminate()
{
    if (!s_vector_component.Terminate())
        return 0;
    LcUMemory::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcUVector::IsInitialised()
{
    return s_vector_component.IsInitialised();
}

LcUComponent *LcUVector::GetComponent()
{
    return &s_vector_component;
}
