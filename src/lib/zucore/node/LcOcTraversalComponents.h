// LcOcTraversalComponents: the counted start-up of a node class whose
// traversal hooks queue work into the prioritized traversal. Its own
// component first; on the first start the error service, the traversable
// nodes and the prioritized traversal, stopped again in reverse order on the
// last Terminate. Internal to zucore's node classes.
#pragma once

#include "error/LcUComponent.h"

class LcOcTraversalComponents
{
public:
    // The result of component->Initialise(name, info).
    static int Initialise(LcUComponent *component, const char *name, const char *info);
    // The result of component->Terminate().
    static int Terminate(LcUComponent *component);
};
