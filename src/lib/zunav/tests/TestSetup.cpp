// Start-up of the zunav tests: the navigator's components (and through them
// the camera, viewpoint, navigation base, time and matrix components) and the
// clip-plane sets run for the whole test run.

#include "TkTestSetup.h"
#include "clip/LcOaClipPlaneSet.h"
#include "driver/LcNvNavigator.h"

namespace
{

const TkTestSetup kComponents(
    [] {
        LcNvNavigator::Initialise();
        LcOaClipPlaneSet::Initialise();
    },
    [] {
        LcOaClipPlaneSet::Terminate();
        LcNvNavigator::Terminate();
    });

} // namespace
