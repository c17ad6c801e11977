// ZuglArray3f: a growable array of ZuglVec3f elements (coordinates and normals) in
// the layout of OpenGL's client arrays.
#pragma once

#include "value/ZuglVec3f.h"
#include "value/ZuglTypedArray.h"

class ZuglArray3f : public ZuglTypedArray<ZuglVec3f, float, 3, 3>
{
public:
    ZuglArray3f() = default;
};
