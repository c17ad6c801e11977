// Start-up of the conferencing tests: the application object whose event
// loop carries the sockets, the string and memory components, and a private
// settings folder for the conference name.

#include <QCoreApplication>

#include <memory>

#include "TkTestSettingsFolder.h"
#include "TkTestSetup.h"
#include "memory/LcUMemory.h"
#include "string/LcUString.h"

namespace
{

int g_argc = 1;
char g_name[] = "zuconfer_tests";
char *g_argv[] = {g_name, nullptr};
std::unique_ptr<QCoreApplication> g_application;

void Start()
{
    TkTestSettingsFolder::Create("zuconfer-tests");
    LcUMemory::Initialise();
    LcUString::Initialise();
    g_application = std::make_unique<QCoreApplication>(g_argc, g_argv);
}

void Stop()
{
    g_application.reset();
    LcUString::Terminate();
    LcUMemory::Terminate();
    TkTestSettingsFolder::Remove();
}

const TkTestSetup kComponents(Start, Stop);

} // namespace
