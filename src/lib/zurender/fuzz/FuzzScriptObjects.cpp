// Feeds arbitrary VARIANTs to the arguments of kit shaders of every kind and
// arbitrary keys to the argument and user-material collections, through the
// element object over a small review, with the kit started as the module
// starts it. Every call must answer as the objects may (ScriptObjectsFuzz.h
// gives the layout), never crash.
#include "ScriptObjectsFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "KitTestFolders.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"

namespace
{

KitFolders *s_folders = nullptr;
scripttest::ScriptWorld *s_world = nullptr;
IDispatch *s_element = nullptr;

void Stop()
{
    if (s_element)
        s_element->Release();
    s_element = nullptr;
    delete s_world;
    s_world = nullptr;
    delete s_folders;
    s_folders = nullptr;
}

int Start()
{
    // The kit's data in a plug-in folder of the target's own, started as
    // the element's tests start it.
    s_folders = new KitFolders;
    if (!s_folders->Ready())
        std::abort();
    setenv("XDG_CONFIG_HOME", (*s_folders / "config").c_str(), 1);
    setenv("TK_MACHINE_CONFIG", (*s_folders / "machine").c_str(), 1);
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
    LcOpDB::Initialise();
    s_folders->Enter();
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    s_world = new scripttest::ScriptWorld;
    s_element = s_world->ElementObject().Detach();
    if (!s_element)
        std::abort();
    std::atexit(Stop);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    const std::string failures = scriptfuzz::RunOne(s_element, data, size);
    if (!failures.empty()) {
        std::fprintf(stderr, "%s", failures.c_str());
        std::abort();
    }
    return 0;
}
