// Component record and recursion limit of the hierarchy builders.

#include "hierarchy/LcOgHierarchyBuilder.h"

#include "container/LcUVector.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{
// Keeps the component record and the one recursion limit that all builders share. The first
// successful Initialise of the record also starts the error and vector components.
constinit LcUComponent s_component;
int s_recursionLimit = 1000;
}

int LcOgHierarchyBuilder::Initialise()
{
    if (s_component.Initialise("LcOgHierarchyBuilder", "LcOgHierarchyBuilder.cpp")) {
        LcUError::Initialise();
        LcUVector::Initialise();
    }
    return 1;
}

int LcOgHierarchyBuilder::Terminate()
{
    // When the record's Terminate gives 0, the two components it depends on are left running;
    // otherwise they stop in reverse order of their start.
    if (!s_component.Terminate())
        return 0;
    LcUVector::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOgHierarchyBuilder::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOgHierarchyBuilder::GetComponent()
{
    return &s_component;
}

int LcOgHierarchyBuilder::GetRecursionLimit()
{
    return s_recursionLimit;
}

void LcOgHierarchyBuilder::SetRecursionLimit(int limit)
{
    s_recursionLimit = limit;
}
