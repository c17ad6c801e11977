// The kit as the module's fuzz targets start it: over the data beside the
// kit's library, with the module's resource, conversion and texture-space
// components, and the kit's writable folders in a folder of the target's
// own.
#pragma once

#include "ZurenderFuzzFolder.h"
#include "element/LcOwVistrelElement.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "texture/LcOwTextureSpaceDict.h"
#include "util/LcOwUtil.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

// The kit's start, which the element keeps to its friends.
class LcOwVistrelElementKitAccess
{
public:
    static unsigned Initialise(const unsigned short *dir) { return LcOwVistrelElement::InitialiseKIVO(dir); }
};

// Starts all that and answers the target's folder, removed at exit;
// aborts when the kit does not start.
inline std::string ZurenderFuzzStartKit()
{
    const std::string folder = ZurenderFuzzSettingsFolder();
    LcUResource::Initialise();
    LcOwUtil::Initialise();
    LcOwTextureSpaceDict::Initialise();
    LcUWideStringBuffer dir;
    dir.SetFromUTF8String(ZURTKIT_LIBRARY_DIR);
    if (LcOwVistrelElementKitAccess::Initialise(dir.GetString()) != 0)
        std::abort();
    return folder;
}
