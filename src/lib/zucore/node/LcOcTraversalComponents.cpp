// The shared start-up of the node classes with prioritized traversal hooks.
#include "node/LcOcTraversalComponents.h"

#include "error/LcUError.h"
#include "node/LcOcTraversable.h"
#include "render/LcOcPrioritizedTraversal.h"

int LcOcTraversalComponents::Initialise(LcUComponent *component, const char *name, const char *info)
{
    int first = component->Initialise(name, info);
    // Nonzero marks the component's first start, so later starts leave the three services below
    // alone.
    if (first) {
        LcUError::Initialise();
        LcOcTraversable::Initialise();
        LcOcPrioritizedTraversal::Initialise();
    }
    return first;
}

int LcOcTraversalComponents::Terminate(LcUComponent *component)
{
    int last = component->Terminate();
    // Pass the same component as to Initialise: its count alone decides when the services stop, or
    // they would stop too early or stay up.
    if (last) {
        LcOcPrioritizedTraversal::Terminate();
        LcOcTraversable::Terminate();
        LcUError::Terminate();
    }
    return last;
}
