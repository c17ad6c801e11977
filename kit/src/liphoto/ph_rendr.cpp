// The renderer behind the tone map's own image. It goes with the kit's
// common objects, beside the colour conversions, so that a renderer can
// install itself without linking the tone map.
#include "liphoto.h"

namespace
{
RlToneMapRenderFunc g_render = nullptr;
}

void RlToneMapRenderSet(RlToneMapRenderFunc render)
{
    g_render = render;
}

RlToneMapRenderFunc RlToneMapRenderGet(void)
{
    return g_render;
}
