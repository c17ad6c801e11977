// What the axis-plane texture spaces share: the scale kept as its
// reciprocal and itself in two uniforms by the prepare entry, the choice
// of the axis plane that faces a normal best, the projection of a point
// onto one axis plane, and the declaration of "z plane", "y plane" and
// "x plane".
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

// The axis plane facing the normal best: X only when its component is
// strictly largest, Y over X in a tie, Z in every other case; negative
// when the chosen component is below 0 (0 counts as the positive side).
RlStAxis RlStAxisFacing(const double *n, bool *negative);

// Writes s, t, dPds, dPdt, ds and dt of the projection of q onto the plane
// facing the axis on its positive side (negative: the other side).
void RlStAxisProject(RlShaderGlobals *g, void *data, const double *q, RlStAxis axis, bool negative);

// The two uniforms of every axis-plane space.
inline const RlStUniform kRlStAxisUniforms[] = {{"Unnamed", LtTypeFloat, 0x100},
                                                {"Unnamed", LtTypeFloat, 0x100}};

// Declares one of the three fixed axis planes, whose only argument is
// "scale" and whose evaluate projects "P".
LtStatus RlStAxisPlaneConstruct(const char *name, RlStEvaluateFunc evaluate);
