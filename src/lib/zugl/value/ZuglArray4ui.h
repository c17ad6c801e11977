// ZuglArray4ui: a growable array of ZuglVec4ui elements in
// the layout of OpenGL's client arrays.
#pragma once

#include "value/ZuglVec4ui.h"
#include "value/ZuglTypedArray.h"

class ZuglArray4ui : public ZuglTypedArray<ZuglVec4ui, unsigned, 4, 4>
{
public:
    ZuglArray4ui() = default;
};
