#include "TkRenderMethods.h"

#include <cstring>

namespace
{

// The kit's render methods by the names the command line takes; the
// first is the default. The scan line is the kit's advanced renderer (with
// the ray-trace core's help for what it reflects); the ray trace is the
// core's own pass. The wireframe and the hidden-line renderers draw the
// model's edges as lines; the continuous hidden line joins the visible
// lines into polylines.
constexpr TkRenderMethod kMethods[] = {
    {"scanline", 0x170001, 0},    {"raytrace", 0x880001, 2},   {"wireframe", 0xA0001, 0},
    {"hidden-line", 0x190001, 0}, {"continuous", 0x190002, 0},
};

} // namespace

const TkRenderMethod &TkRenderMethods::GetDefault()
{
    return kMethods[0];
}

const TkRenderMethod *TkRenderMethods::Find(const char *name)
{
    if (!name)
        return nullptr;
    for (const TkRenderMethod &method : kMethods)
        if (!std::strcmp(method.name, name))
            return &method;
    return nullptr;
}

std::string TkRenderMethods::ListNames(const char *separator)
{
    std::string names;
    for (const TkRenderMethod &method : kMethods) {
        if (!names.empty())
            names += separator;
        names += method.name;
    }
    return names;
}
