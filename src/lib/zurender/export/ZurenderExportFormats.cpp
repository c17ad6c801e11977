/*
 * Holds the fixed table of export formats and the lookups, file name and size rules that go with
 * it, all without changing state. A format's index is its row, so the rows must stay in the order
 * of the Index enum.
 */
#include "export/ZurenderExportFormats.h"

#include <cstring>

namespace
{

constexpr ZurenderExportFormat kFormats[ZurenderExportFormats::eCOUNT] = {
    {"lidrvtga", ".tga"}, {"lidrvtif", ".tif"}, {"lidrvjpg", ".jpg"}, {"lidrvbmp", ".bmp"},
    {"lidrvepx", ".epx"}, {"lidrvps", ".ps"},   {"lidrvrli", ".rli"}, {"lidrvhdr", ".hdr"},
    {"lidrvexr", ".exr"}, {"", ".mov"},         {"", ".mov"},         {"lidrvwpp", ""},
};

} // namespace

const ZurenderExportFormat *ZurenderExportFormats::Get(int index)
{
    return index >= 0 && index < eCOUNT ? &kFormats[index] : nullptr;
}

int ZurenderExportFormats::FindByDriver(const char *name)
{
    if (!name || !name[0])
        return -1;
    for (int i = 0; i < eCOUNT; ++i)
        if (std::strcmp(kFormats[i].driver, name) == 0)
            return i;
    return -1;
}

std::string ZurenderExportFormats::ReplaceExtension(const std::string &name, const std::string &extension)
{
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder, so "/a.b/pic" becomes "/a.b/pic.jpg", while
    // "/a/pic.tga" becomes "/a/pic.jpg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + extension;
    return name.substr(0, dot) + extension;
}

int ZurenderExportFormats::IsSizeValid(int width, int height)
{
    return width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide;
}
