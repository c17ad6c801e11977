// ZuglArray3i: a growable array of ZuglVec3i elements in
// the layout of OpenGL's client arrays.
#pragma once

#include "value/ZuglVec3i.h"
#include "value/ZuglTypedArray.h"

class ZuglArray3i : public ZuglTypedArray<ZuglVec3i, int, 3, 3>
{
public:
    ZuglArray3i() = default;
};
