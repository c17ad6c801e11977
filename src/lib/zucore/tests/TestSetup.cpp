// Start-up of the zucore tests: the traversal core's classes run for the
// whole test run, as the scene model starts them.

#include "TkTestSetup.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "node/LcOcContext.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"
#include "node/LcOcVisitor.h"
#include "traversal/LcOcTraversalFIFO.h"

namespace
{

void StartComponents()
{
    LcOcContext::Initialise();
    LcOcTraversable::Initialise();
    LcOcShape::Initialise();
    LcOcVisitor::Initialise();
    LcOcStaticGroup::Initialise();
    LcOcTraversalFIFO::Initialise();
}

void StopComponents()
{
    LcOcTraversalFIFO::Terminate();
    LcOcStaticGroup::Terminate();
    LcOcVisitor::Terminate();
    LcOcShape::Terminate();
    LcOcTraversable::Terminate();
    LcOcContext::Terminate();
}

const TkTestSetup kComponents(StartComponents, StopComponents);

} // namespace
