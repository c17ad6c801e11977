/*
 * Keeps one driver slot beside each row of the type table; a slot that is not null means that the
 * type is available. RenderFileTypesFindDrivers fills the slots and the position, driver and
 * filter functions only read them, so before its first call no type is available. Positions and
 * filter entries both follow table order and skip empty slots.
 */
#include "CWidgets/LfRenderFileTypes.h"

#include "dr_drivr.h"
#include "lidriver.h"
#include "lisesman.h"
#include "sn_api.h"
#include "lisystem.h"

#include <cstdint>

namespace
{
const LtRenderFileType kTypes[] = {
    {"lidrvtga", 403, 9443, ".tga"},
    {"lidrvtif", 404, 9442, ".tif"},
    {"lidrvjpg", 402, 9444, ".jpg"},
    {"lidrvbmp", 401, 9445, ".bmp"},
    {"lidrvepx", 412, 9462, ".epx"},
    {"lidrvps", 406, 9446, ".ps"},
    {"lidrvrli", 405, 9463, ".rli"},
    {"lidrvhdr", 416, 9464, ".hdr"},
    {"lidrvexr", 417, 9465, ".exr"},
    {"", 409, 9461, ".mov"},
    {"", 410, 9460, ".mov"},
    {"lidrvwpp", 0, 9459, ""},
    {nullptr, 0, 0, ""},
};
void *g_drivers[kRenderFileNone] = {};
// A movie type's slot: available, with no driver of its own.
void *const kNoDriverNeeded = reinterpret_cast<void *>(uintptr_t{1});
// The kit module of the ".epx" images.
constexpr LtNat32 kEpxModule = 132;
} // namespace

const LtRenderFileType &RenderFileType(unsigned type)
{
    return kTypes[type < kRenderFileNone ? type : kRenderFileNone];
}

void *RenderFileTypeDriver(unsigned type)
{
    return type < kRenderFileNone ? g_drivers[type] : nullptr;
}

unsigned RenderFileTypesFindDrivers(int movie, int image)
{
    unsigned count = 0;
    for (unsigned t = 0; t < kRenderFileNone; ++t) {
        // Clearing first matters for ".rli": without image its lookup is skipped, and an earlier
        // driver would otherwise stay.
        g_drivers[t] = nullptr;
        const char *name = kTypes[t].driver;
        if (!name[0])
            g_drivers[t] = movie ? kNoDriverNeeded : nullptr;
        else if (t != kRenderFileRli || image)
            g_drivers[t] = LiDriverFindFromName(name);
        count += g_drivers[t] != nullptr;
    }
    // A driver that was found is withdrawn again when the module check answers non-zero, so the
    // count drops with it.
    if (g_drivers[kRenderFileEpx] && LiModuleIsInitialised(kEpxModule, 0) != 0) {
        g_drivers[kRenderFileEpx] = nullptr;
        --count;
    }
    return count;
}

unsigned RenderFileTypePosition(unsigned type)
{
    if (type >= kRenderFileNone || !g_drivers[type])
        return kRenderFileNone;
    unsigned position = 0;
    // With slots 0, 2 and 3 filled, type 2 has one filled slot before it and gets position 1.
    for (unsigned t = 0; t < type; ++t)
        position += g_drivers[t] != nullptr;
    return position;
}

unsigned RenderFileTypeFromPosition(unsigned position)
{
    // The position counts down at filled slots only: with slots 0, 2 and 3 filled, position 1
    // passes 0 and ends at type 2.
    for (unsigned t = 0; t < kRenderFileNone; ++t)
        if (g_drivers[t] && position-- == 0)
            return t;
    return kRenderFileNone;
}

std::string BuildRenderFileFilter()
{
    std::string filter;
    bool any = false;
    for (unsigned t = 0; t < kRenderFileNone; ++t) {
        if (!g_drivers[t])
            continue;
        // The printer counts here too, although its row adds no text.
        any = true;
        if (kTypes[t].message)
            if (const char *text = LiMessageIdGetGString(kTypes[t].message)) {
                filter += text;
                filter += " ";
            }
        if (kTypes[t].extension[0]) {
            filter += std::string("(*") + kTypes[t].extension + ")|*" + kTypes[t].extension + "|";
        }
    }
    if (any)
        filter += "|";
    return filter;
}

void *RenderFileDriverByName(const char *name)
{
    return name ? LiDriverFindFromName(name) : nullptr;
}

unsigned RenderFileDriverSetControl(void *driver, unsigned code, const LtData *value)
{
    return driver ? LiDriverSetControl(static_cast<_LtDriver *>(driver), code, value) : 2;
}
