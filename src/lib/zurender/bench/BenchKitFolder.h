// The module benchmarks' own folder below /tmp: the kit's shipped data
// copied where the module looks for it (plugins/Vistrel/kivo/tessaly_data),
// the settings, machine, state and cache folders pointed into it, and the
// resources, settings and plug-in database started. base and data name the
// folder and the data library. False when the folder cannot be made.
#pragma once

#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"

#include <cstdlib>
#include <string>

inline bool MakeBenchKitFolder(std::string *base, std::string *data)
{
    char root[] = "/tmp/zurender-bench-XXXXXX";
    if (!mkdtemp(root))
        return false;
    *base = root;
    *data = *base + "/plugins/Vistrel/kivo/tessaly_data";
    const std::string copy = "mkdir -p '" + *data + "' && cp -r '" ZURTKIT_LIBRARY_DIR "/shaders.dat' '" +
                             ZURTKIT_LIBRARY_DIR "/shaders.lob' '" ZURTKIT_LIBRARY_DIR "/english_us' '" +
                             *data + "' && mkdir '" + *data + "/enu'";
    if (std::system(copy.c_str()) != 0)
        return false;
    setenv("XDG_CONFIG_HOME", (*base + "/config").c_str(), 1);
    setenv("TK_MACHINE_CONFIG", (*base + "/machine").c_str(), 1);
    setenv("XDG_STATE_HOME", (*base + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (*base + "/cache").c_str(), 1);
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
    LcOpDB::Initialise();
    return true;
}
