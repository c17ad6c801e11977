// "z plane": texture coordinates from the point's x and y, the shading
// state's fallback texture space and the OpenGL renderer's default one.
#include "st_axis.h"

namespace
{

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStAxisProject(g, data, g->P, RlStAxis::Z, false);
    return 0;
}

} // namespace

LtStatus rls_z_plane_texture_space(void)
{
    return RlStAxisPlaneConstruct("z plane", Evaluate);
}
