// What "plastic" and "phong" share: the same argument and uniform slots and
// the same prepare and evaluate steps, differing only in where the highlight
// exponent comes from and which light term the highlight takes.
#pragma once

#include "st_refl.h"

// Argument slots: the exponent source is "roughness" for "plastic" and
// "exponent" for "phong".
enum : LtNat32
{
    kRlStHiAmbient,
    kRlStHiDiffuse,
    kRlStHiSpecular,
    kRlStHiExponentSource,
    kRlStHiSpecularColour,
    kRlStHiKd,
};
// Uniform slots.
enum : LtNat32
{
    kRlStHiExponent,
    kRlStHiWhole,
    kRlStHiHighlight,
    kRlStHiParams,
    kRlStHiGpuExponent,
    kRlStHiSpecularColourUniform,
};

// Prepares the uniforms: `exponent` shades on the CPU, `gpu_exponent` is
// what the GPU program is given.
inline LtStatus RlStHighlightPrepare(void *data, double exponent, double gpu_exponent)
{
    const double ka = RlStReal(data, kRlStHiAmbient), kd = RlStReal(data, kRlStHiDiffuse),
                 ks = RlStReal(data, kRlStHiSpecular);
    RlStSetReal(data, kRlStArgument, kRlStHiKd, kd);
    double colour[3], highlight[3];
    RlStColour(data, kRlStHiSpecularColour, colour);
    for (int i = 0; i < 3; ++i)
        highlight[i] = ks * colour[i];
    const double params[4] = {ka, kd, ks, 0};
    RlStSetReal(data, kRlStUniform, kRlStHiExponent, exponent);
    RlStSetInt(data, kRlStHiWhole, RlStWholeExponent(exponent));
    RlStSetTriple(data, kRlStHiHighlight, LtTypeColour, highlight);
    RlStSetTriple(data, kRlStHiParams, kRlStTypeHPoint, params);
    RlStSetReal(data, kRlStUniform, kRlStHiGpuExponent, gpu_exponent);
    RlStSetTriple(data, kRlStHiSpecularColourUniform, LtTypeColour, colour);
    return 0;
}

inline LtStatus RlStHighlightSetFlags(void *data)
{
    RlStSetFlagSet(data, 7, kRlStGpuCo | kRlStGpuAmbient | kRlStGpuDiffuse | kRlStGpuSpecular);
    return 0;
}

// Co = (ka A + kd D) Co + term(exponent) × highlight. The whole exponent
// goes into the shader's power global first: the light term reads it.
template <typename Power>
inline LtStatus RlStHighlightEvaluate(RlShaderGlobals *g, void *data, Power RlShaderGlobals::*power,
                                      void (*term)(double *, double))
{
    g->*power = RlStUniformValue(data, kRlStHiWhole).value.i32;
    const double ka = RlStReal(data, kRlStHiAmbient), kd = RlStReal(data, kRlStHiDiffuse);
    const LtData e = RlStUniformValue(data, kRlStHiExponent),
                 highlight = RlStUniformValue(data, kRlStHiHighlight);
    double a[3], d[3], h[3];
    RlStAmbient(a);
    RlStDiffuse(d);
    term(h, e.value.d);
    for (int i = 0; i < 3; ++i)
        g->Co[i] = (ka * a[i] + kd * d[i]) * g->Co[i] + h[i] * highlight.value.v[i];
    return 0;
}
