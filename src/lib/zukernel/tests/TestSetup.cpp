// Start-up of the zukernel tests: the review state, watcher and element
// components, and the element classes of the tests.

#include "TestElements.h"
#include "TkTestSetup.h"
#include "record/LcOpElementRecord.h"
#include "standard/LcOpStandardElements.h"
#include "state/LcOpState.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

const TkTestSetup kComponents(
    [] {
        LcOpStateWatcher::Initialise();
        LcOpElementRecord::Initialise();
        TestViewElement::Initialise();
        TestCounterElement::Initialise();
        TestShadowElement::Initialise();
        TestListElement::Initialise();
        TestSerialElement::Initialise();
        // After the test classes, so that a parts lock on the current view
        // part still finds the test view class first.
        LcOpStandardElements::Initialise();
    },
    [] {
        LcOpStandardElements::Terminate();
        TestSerialElement::Terminate();
        TestListElement::Terminate();
        TestShadowElement::Terminate();
        TestCounterElement::Terminate();
        TestViewElement::Terminate();
        LcOpElementRecord::Terminate();
        LcOpStateWatcher::Terminate();
    });

} // namespace
