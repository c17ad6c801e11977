// ZuglArray4f: a growable array of ZuglVec4f elements (RGBA colours) in
// the layout of OpenGL's client arrays.
#pragma once

#include "value/ZuglVec4f.h"
#include "value/ZuglTypedArray.h"

class ZuglArray4f : public ZuglTypedArray<ZuglVec4f, float, 4, 4>
{
public:
    ZuglArray4f() = default;
};
