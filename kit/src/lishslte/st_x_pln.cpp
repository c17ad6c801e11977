// "x plane": texture coordinates from the point's y and z.
#include "st_axis.h"

namespace
{

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStAxisProject(g, data, g->P, RlStAxis::X, false);
    return 0;
}

} // namespace

LtStatus rls_x_plane_texture_space(void)
{
    return RlStAxisPlaneConstruct("x plane", Evaluate);
}
