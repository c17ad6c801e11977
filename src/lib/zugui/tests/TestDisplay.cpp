// The window layer's tests run against a real X server: a private Xvfb for
// this test process.
#include "TkTestDisplay.h"
#include "TkTestSetup.h"

namespace
{

void StartDisplay()
{
    TkTestDisplay::Start();
}

const TkTestSetup kDisplay(StartDisplay, TkTestDisplay::Stop);

} // namespace
