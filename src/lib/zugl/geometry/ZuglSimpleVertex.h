// ZuglSimpleVertex: one vertex of a primitive handed to a simple-primitive
// sink: coordinate, texture coordinate, normal and RGBA colour. A plain
// record of 48 bytes; the constructor leaves the values unset, and a sink
// looks at its vertex properties before it uses the optional attributes.
#pragma once

#include "value/ZuglVec2f.h"
#include "value/ZuglVec3f.h"
#include "value/ZuglVec4f.h"

class ZuglSimpleVertex
{
public:
    ZuglSimpleVertex() = default;

    ZuglVec3f m_coord;
    ZuglVec2f m_tex_coord;
    ZuglVec3f m_normal;
    ZuglVec4f m_color;
};

static_assert(sizeof(ZuglSimpleVertex) == 48, "the vertex record is 48 bytes");
