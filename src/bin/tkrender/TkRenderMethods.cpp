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
// The radiosity renderer solves the scene's light exchange first and has
// the scan line draw the solution. The interactive renderer's "IIR" style
// regenerates the view, keeping what each pixel's shading used, so later
// renders after a change shade only what the change made stale.
// The sketch styles draw the scan line's picture as a washed, tiled,
// inked, pencilled, painted, hatched or stippled one.
constexpr TkRenderMethod kMethods[] = {
    {"scanline", 0x170001, 0},
    {"raytrace", 0x880001, 2},
    {"wireframe", 0xA0001, 0},
    {"hidden-line", 0x190001, 0},
    {"radiosity", 0x170001, 0, nullptr, true},
    {"continuous", 0x190002, 0},
    {"interactive", 0x720006, 0},
    {"sketch:colour-wash", 0x170001, 0, "colour wash"},
    {"sketch:mosaic", 0x170001, 0, "mosaic"},
    {"sketch:cartoon", 0x170001, 0, "cartoon"},
    {"sketch:ink-print", 0x170001, 0, "ink print"},
    {"sketch:soft-pencil", 0x170001, 0, "soft pencil"},
    {"sketch:contour", 0x170001, 0, "contour"},
    {"sketch:lines-and-shadow", 0x170001, 0, "lines and shadow"},
    {"sketch:oil-painting", 0x170001, 0, "oil painting"},
    {"sketch:rough-pencil", 0x170001, 0, "rough pencil"},
    {"sketch:hatch", 0x170001, 0, "hatch"},
    {"sketch:stipple", 0x170001, 0, "stipple"},
    {"sketch:hand-drawn", 0x170001, 0, "hand drawn"},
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
