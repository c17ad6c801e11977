// ZuglArrayi: a growable array of signed 32-bit integers (strip lengths and indices) in
// the layout of OpenGL's client arrays.
#pragma once


#include "value/ZuglTypedArray.h"

class ZuglArrayi : public ZuglTypedArray<int, int, 1, 0>
{
public:
    ZuglArrayi() = default;
};
