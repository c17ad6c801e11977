// ZuglArrayf: a growable array of single floats in
// the layout of OpenGL's client arrays.
#pragma once


#include "value/ZuglTypedArray.h"

class ZuglArrayf : public ZuglTypedArray<float, float, 1, 0>
{
public:
    ZuglArrayf() = default;
};
