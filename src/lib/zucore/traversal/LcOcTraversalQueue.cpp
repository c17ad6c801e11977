// The traversal queue interface.

#include "traversal/LcOcTraversalQueue.h"

#include "error/LcUError.h"

namespace
{
LcUComponent s_component;
}

int LcOcTraversalQueue::Initialise()
{
    int first = s_component.Initialise("LcOcTraversalQueue", "zucore traversal/LcOcTraversalQueue.cpp");
    // The error component is brought up on the first call and let go on the last, so each
    // Initialise needs a matching Terminate to keep the two balanced.
    if (first)
        LcUError::Initialise();
    return first;
}

int LcOcTraversalQueue::Terminate()
{
    int last = s_component.Terminate();
    if (last)
        LcUError::Terminate();
    return last;
}

int LcOcTraversalQueue::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcTraversalQueue::GetComponent()
{
    return &s_component;
}

LcOcTraversalQueue::~LcOcTraversalQueue() {}
