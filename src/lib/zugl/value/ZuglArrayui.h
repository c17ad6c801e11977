// ZuglArrayui: a growable array of unsigned 32-bit integers in
// the layout of OpenGL's client arrays.
#pragma once


#include "value/ZuglTypedArray.h"

class ZuglArrayui : public ZuglTypedArray<unsigned, unsigned, 1, 0>
{
public:
    ZuglArrayui() = default;
};
