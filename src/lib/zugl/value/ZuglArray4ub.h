// ZuglArray4ub: a growable array of four-byte RGBA colours, one unsigned
// byte a channel, in the layout of OpenGL's client arrays.
#pragma once

#include "value/ZuglTypedArray.h"

struct ZuglColor4ub
{
    unsigned char v[4];
    bool operator==(const ZuglColor4ub &o) const { return std::memcmp(v, o.v, 4) == 0; }
    bool operator!=(const ZuglColor4ub &o) const { return !(*this == o); }
};

class ZuglArray4ub : public ZuglTypedArray<ZuglColor4ub, unsigned char, 4, 4>
{
public:
    ZuglArray4ub() = default;
};
