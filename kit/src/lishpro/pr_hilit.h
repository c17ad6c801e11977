// What the pro module's plastic-like reflectances prepare alike: "reflectance
// kd" from "diffuse factor", and in uniform slots 0 to 2 the highlight
// exponent 1 / "roughness" (10000 for a roughness below 0.0001), its whole
// number and "specular factor" times "specular colour".
#pragma once

#include "st_cnstr.h"

#include <cmath>

// The positions of "diffuse factor", "specular factor", "roughness" and
// "specular colour" are 1 to 4; kd is the position of "reflectance kd".
// Answers the exponent.
inline double RlProHighlightPrepare(void *data, LtNat32 kd)
{
    constexpr LtNat32 kDiffuse = 1, kSpecular = 2, kRoughness = 3, kSpecularColour = 4;
    RlStSetReal(data, kRlStArgument, kd, RlStReal(data, kDiffuse));
    const double roughness = RlStReal(data, kRoughness);
    const double e = std::fabs(roughness) >= 0.0001 ? 1 / roughness : 10000;
    RlStSetReal(data, kRlStUniform, 0, e);
    RlStSetInt(data, 1, RlStWholeExponent(e));
    double colour[3], highlight[3];
    RlStColour(data, kSpecularColour, colour);
    const double ks = RlStReal(data, kSpecular);
    for (int i = 0; i < 3; ++i)
        highlight[i] = ks * colour[i];
    RlStSetTriple(data, 2, LtTypeColour, highlight);
    return e;
}
