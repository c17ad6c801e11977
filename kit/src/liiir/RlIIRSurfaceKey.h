// The key under which an IIR object shares cached shading between nodes:
// the surface's material, texture-space shader and contents. The three ids
// are held whole, so surfaces whose ids pass 8191 (material) or 511
// (texture space) never share a key with a different surface, as a key
// packed into 32 bits would make them. A node without a primitive (the
// background) has the zero key.
#pragma once

#include "lisystem.h"

#include <tuple>

struct RlIIRSurfaceKey
{
    LtNat32 material = 0;
    LtNat32 space = 0;
    LtNat32 contents = 0;

    friend bool operator==(const RlIIRSurfaceKey &, const RlIIRSurfaceKey &) = default;
    friend bool operator<(const RlIIRSurfaceKey &a, const RlIIRSurfaceKey &b)
    {
        return std::tie(a.material, a.space, a.contents) < std::tie(b.material, b.space, b.contents);
    }
    bool IsBackground() const { return material == 0 && space == 0 && contents == 0; }
};
