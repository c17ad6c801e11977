// A traversal base with nothing of its own.

#include "traversal/LcOcDeferredTraversal.h"

#include "error/LcUError.h"

namespace
{
LcUComponent s_component;
}

int LcOcDeferredTraversal::Initialise()
{
    int first = s_component.Initialise("LcOcDeferredTraversal", "zucore traversal/LcOcDeferredTraversal.cpp");
    // The base is initialised only when the component reports a nonzero first call, and Terminate
    // releases it only on a nonzero last one, so nested pairs of calls reach the base once.
    if (first)
        LcOcTraversal::Initialise();
    return first;
}

int LcOcDeferredTraversal::Terminate()
{
    int last = s_component.Terminate();
    if (last)
        LcOcTraversal::Terminate();
    return last;
}

int LcOcDeferredTraversal::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcDeferredTraversal::GetComponent()
{
    return &s_component;
}

LcOcDeferredTraversal::~LcOcDeferredTraversal() {}
