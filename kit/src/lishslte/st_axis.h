// What the axis-plane texture spaces share: the scale kept as its
// reciprocal and itself in two uniforms by the prepare entry, and the
// projection of a point onto one axis plane.
#pragma once

#include "st_cnstr.h"
#include "sh_pipe.h"

enum : LtNat32
{
    kRlStAxisReciprocal, // uniform: 1 / scale (1 for a scale of 0)
    kRlStAxisScale,      // uniform: the scale (1 for a scale of 0)
};

// Prepares the two uniforms from the scale argument at index.
LtStatus RlStAxisPrepare(void *data, LtNat32 scaleArgument);

// The plane a texture space projects onto: along which axis it looks and
// from which side.
enum class RlStAxis
{
    X,
    Y,
    Z
};

// Writes s, t, dPds, dPdt, ds and dt of the projection of q onto the plane
// facing the axis on its positive side (negative: the other side).
void RlStAxisProject(RlShaderGlobals *g, void *data, const double *q, RlStAxis axis, bool negative);

// The two uniforms of every axis-plane space.
inline const RlStUniform kRlStAxisUniforms[] = {{"Unnamed", LtTypeFloat, 0x100},
                                                {"Unnamed", LtTypeFloat, 0x100}};
