// What the two cartoon reflectances share: their argument forms, the
// exponent and highlight colour their preparations make, and the Phong
// highlight their evaluations add.
#pragma once

#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>

inline RlStArgument RlNPRRealArgument(LtNat32 id, const char *name, double value)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(value, LtTypeFloat),
            .version = kRlVersion56};
}

// A colour argument whose default is white.
inline RlStArgument RlNPRWhiteArgument(LtNat32 id, const char *name)
{
    LtData white{};
    white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    return {.kind = RlStKind::Own, .id = id, .name = name, .fallback = white, .version = kRlVersion56};
}

// The uniforms of the highlight: the exponent used ("exponent", at least
// 1), the integer exponent (the exponent used when it is within 0.01 of a
// whole number, else 0) and the highlight colour ("highlight intensity"
// times "highlight colour").
inline void RlNPRPrepareHighlight(void *data, LtNat32 exponentArgument, LtNat32 intensityArgument,
                                  LtNat32 colourArgument, LtNat32 exponentUsed, LtNat32 integerExponent,
                                  LtNat32 highlightColour)
{
    const double given = RlStReal(data, exponentArgument), exponent = given > 1 ? given : 1.0;
    RlStSetReal(data, kRlStUniform, exponentUsed, exponent);
    const double whole = std::trunc(std::min(exponent, 1e9)), f = exponent - whole;
    RlStSetInt(data, integerExponent, f < 0.01 ? LtInt32(whole) : 1 - f < 0.01 ? LtInt32(whole) + 1 : 0);
    double c[3];
    RlStColour(data, colourArgument, c);
    const double k = RlStReal(data, intensityArgument);
    for (double &v : c)
        v *= k;
    RlStSetTriple(data, highlightColour, LtTypeColour, c);
}

// Adds the Phong highlight to "Co" and sets "phong_power"; nothing when
// "highlight intensity" is exactly 0.
inline void RlNPRAddHighlight(RlShaderGlobals *g, void *data, LtNat32 intensityArgument, LtNat32 exponentUsed,
                              LtNat32 integerExponent, LtNat32 highlightColour)
{
    if (RlStReal(data, intensityArgument) == 0)
        return;
    LtData whole{};
    RlShaderDataGetItem(data, kRlStUniform, integerExponent, &whole);
    g->phong_power = whole.value.i32;
    double p[3] = {0, 0, 0}, highlight[3];
    LiPhongTerm(p, RlStUniformReal(data, exponentUsed));
    RlStUniformTriple(data, highlightColour, highlight);
    for (int c = 0; c < 3; ++c)
        g->Co[c] += p[c] * highlight[c];
}
