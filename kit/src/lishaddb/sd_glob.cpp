// The names of the shader globals, in table order, with the mark of those
// that need texture-space data. Prototypes declare the globals they read by
// these names; the global-use table of a prototype holds one byte per entry.
#include "sd_vars.h"

#include <cstring>

namespace
{

struct GlobalName
{
    const char *name;
    bool texture;
};

constexpr GlobalName kGlobals[] = {
    {"prim", false},
    {"poly", false},
    {"alpha", false},
    {"Cb", false},
    {"Ci", false},
    {"Co", false},
    {"dPds", true},
    {"dPdt", true},
    {"dPdu", false},
    {"dPdv", false},
    {"ds", true},
    {"dt", true},
    {"du", false},
    {"dv", false},
    {"E", false},
    {"I", false},
    {"modI", false},
    {"N", false},
    {"Ng", false},
    {"P", false},
    {"Pw", false},
    {"s", true},
    {"t", true},
    {"Ti", false},
    {"To", false},
    {"u", false},
    {"unitI", false},
    {"v", false},
    {"xi", false},
    {"yi", false},
    {"xs", false},
    {"ys", false},
    {"kgauss", false},
    {"kmean", false},
    {"kabs", false},
    {"kmin", false},
    {"kmax", false},
    {"phong_power", false},
    {"specular_power", false},
    {"xp", false},
    {"yp", false},
    {"Bi", false},
    {"Bo", false},
    {"xf", false},
    {"yf", false},
    {"Fwidth", false},
    {"Fheight", false},
    {"sample_type", false},
    {"reverse", false},
    {"inside_solid", false},
    {"inside_shadow", false},
    {"glob_kt", false},
    {"Pm", false},
};

} // namespace

LtNat32 RlShaderGlobalCount()
{
    return static_cast<LtNat32>(sizeof kGlobals / sizeof kGlobals[0]);
}

bool RlShaderGlobalFind(const char *name, LtNat32 *index, bool *texture)
{
    if (!name)
        return false;
    // A later entry of the same name wins, so the table is searched from
    // its end.
    for (LtNat32 i = RlShaderGlobalCount(); i-- > 0;)
        if (std::strcmp(kGlobals[i].name, name) == 0) {
            *index = i;
            *texture = kGlobals[i].texture;
            return true;
        }
    return false;
}
