// ZurenderClipVertex: one vertex of a triangle or segment on its way to the
// kit, in double precision: position, normal, colour (RGBA) and texture
// coordinate. Clipping writes new vertices as mixes of the input ones, so
// the values are kept wider than the drawing layer's floats.
#pragma once

#include "geometry/ZuglSimpleVertex.h"

struct ZurenderClipVertex
{
    double m_position[3] = {0.0, 0.0, 0.0};
    double m_normal[3] = {0.0, 0.0, 0.0};
    double m_colour[4] = {0.0, 0.0, 0.0, 0.0};
    double m_tex_coord[2] = {0.0, 0.0};

    ZurenderClipVertex() = default;
    // The drawing layer's vertex widened; attributes the vertex does not
    // carry are copied as they are (the sink ignores them).
    explicit ZurenderClipVertex(const ZuglSimpleVertex &v)
    {
        for (int i = 0; i < 3; ++i) {
            m_position[i] = v.m_coord[i];
            m_normal[i] = v.m_normal[i];
        }
        for (int i = 0; i < 4; ++i)
            m_colour[i] = v.m_color[i];
        m_tex_coord[0] = v.m_tex_coord[0];
        m_tex_coord[1] = v.m_tex_coord[1];
    }
};
