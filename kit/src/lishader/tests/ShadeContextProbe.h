// Shade contexts as the ring tests use them: cleared (so nothing is
// computed) and filled through the shade contexts' own setters, and what
// the vertex interpolation was asked for.
#pragma once

#include "FakeShadingModule.h"
#include "si_contx.h"

#include <array>

// A cleared shade context holding the values given.
inline _LtShadeContext ClearedShadeContext()
{
    _LtShadeContext c{};
    LiShadeContextClear(&c);
    return c;
}

// A sample point at image coordinates (xo, yo), with a vertex or without;
// no interpolation is recorded yet.
inline _LtShadeContext ProbePoint(double xo, double yo, bool hasVertex)
{
    static double vertex[3] = {};
    _LtShadeContext c = ClearedShadeContext();
    LiShadeContextSetXo(&c, xo);
    LiShadeContextSetYo(&c, yo);
    if (hasVertex)
        LiShadeContextSetVert(&c, vertex);
    FakeShadeContextInterpolations().clear();
    return c;
}

// What was interpolated into the shade context (empty when nothing was).
inline FakeShadeContextInterpolation InterpolationOf(LtShadeContext c)
{
    auto found = FakeShadeContextInterpolations().find(c);
    return found == FakeShadeContextInterpolations().end() ? FakeShadeContextInterpolation{} : found->second;
}

inline std::array<double, 3> NgOf(LtShadeContext c)
{
    std::array<double, 3> ng{};
    LiShadeContextGetNg(c, ng.data());
    return ng;
}
