// "y plane": texture coordinates from the point's x (turned round) and z.
#include "st_axis.h"

namespace
{

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStAxisProject(g, data, g->P, RlStAxis::Y, false);
    return 0;
}

} // namespace

LtStatus rls_y_plane_texture_space(void)
{
    return RlStAxisPlaneConstruct("y plane", Evaluate);
}
