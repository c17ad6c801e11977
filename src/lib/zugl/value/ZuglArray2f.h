// ZuglArray2f: a growable array of ZuglVec2f elements (texture coordinates) in
// the layout of OpenGL's client arrays.
#pragma once

#include "value/ZuglVec2f.h"
#include "value/ZuglTypedArray.h"

class ZuglArray2f : public ZuglTypedArray<ZuglVec2f, float, 2, 2>
{
public:
    ZuglArray2f() = default;
};
