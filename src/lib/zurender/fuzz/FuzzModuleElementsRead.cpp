// Feeds arbitrary input to the readers of the lights, foreground,
// render-style and primitive-flags elements and of a light delta, at every
// document version and element action, with the elements started as the
// module starts them over a plug-in folder whose data library is the data
// beside the kit's library. Each must read or refuse the input without a
// crash, a hang or a leak. The input's layout is ModuleElementsFuzz.h's.
#include "ModuleElementsFuzz.h"

#include "lishaddb.h"
#include "lishader.h"

#include "light/LcOaLight.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "ZurenderFuzzFolder.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace
{

MaterialTestModel *s_model = nullptr;

// At exit the model goes before the target's folder. The kit and the
// elements stay: the kit's thread-local state is gone by then.
void Stop()
{
    delete s_model;
    s_model = nullptr;
}

int Start()
{
    TkFuzzStartQuiet();
    // A plug-in folder of the target's own whose data library links to the
    // data the kit ships, and the user's writable folders beside it.
    const std::string folder = ZurenderFuzzSettingsFolder();
    namespace fs = std::filesystem;
    const fs::path data = fs::path(folder) / "plugins/Vistrel/kivo/tessaly_data";
    std::error_code failed;
    fs::create_directories(data / "enu", failed);
    for (const char *name : {"shaders.dat", "shaders.lob", "zurtkit-messages-enu.txt", "english_us"})
        fs::create_symlink(fs::path(ZURTKIT_LIBRARY_DIR) / name, data / name, failed);
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
    LcOpDB::Initialise();
    LcUWideStringBuffer plugins;
    plugins.SetFromUTF8String((folder + "/plugins").c_str());
    LcOpDB::LoadPlugins(plugins.GetString(), 0);
    LcOaLight::Initialise();
    LcOwLightsElement::Initialise();
    LcOwForegroundElement::Initialise();
    LcOwRenderStyleElement::Initialise();
    LcOwPrimitiveFlagsElement::Initialise();
    // The kit must have started: a light shader is made.
    LtShader light = LiShaderCreate(0x50008, "point");
    if (!light)
        std::abort();
    LiShaderDestroy(light);
    s_model = new MaterialTestModel;
    std::atexit(Stop);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    ModuleElementsFuzzRead(data, size, *s_model);
    return 0;
}
