// Start-up of the zucontrol tests: the low 4 GiB of address space reserved,
// a private settings folder and the review state's components.
#include "LowAddressReserve.h"
#include "TkTestSettingsFolder.h"
#include "TkTestSetup.h"
#include "resource/LcUResource.h"
#include "state/LcOpState.h"

namespace
{
void Start()
{
    LowAddressReserve::ReserveFreeRanges();
    TkTestSettingsFolder::Create("zucontrol-tests");
    LcUResource::Initialise();
    LcOpState::Initialise();
}
void Stop()
{
    LcOpState::Terminate();
    LcUResource::Terminate();
    TkTestSettingsFolder::Remove();
}
const TkTestSetup kComponents(Start, Stop);
} // namespace
