// What the basic reflectances share: the predefined arguments every
// reflectance has, the light terms of the shading state they combine, and
// reading their prepared uniforms back.
#pragma once

#include "st_cnstr.h"
#include "sh_pipe.h"

// The light terms at the current sample (the shading module); each starts
// from black.
LI_EXPORT LtStatus LiAmbientTerm(double *out);
LI_EXPORT LtStatus LiDiffuseTerm(double *out);
LI_EXPORT LtStatus LiSpecularTerm(double *out, double exponent);
LI_EXPORT LtStatus LiPhongTerm(double *out, double exponent);

inline void RlStAmbient(double *out)
{
    out[0] = out[1] = out[2] = 0;
    LiAmbientTerm(out);
}
inline void RlStDiffuse(double *out)
{
    out[0] = out[1] = out[2] = 0;
    LiDiffuseTerm(out);
}
inline void RlStSpecular(double *out, double e)
{
    out[0] = out[1] = out[2] = 0;
    LiSpecularTerm(out, e);
}
inline void RlStPhong(double *out, double e)
{
    out[0] = out[1] = out[2] = 0;
    LiPhongTerm(out, e);
}

// "reflectance kd" (id 12) and "reflectance kt" (id 13): written by the
// kit or the shader's own prepare, never shown to users.
inline RlStArgument RlStReflectanceKd()
{
    return {.kind = RlStKind::Own,
            .id = 12,
            .name = "reflectance kd",
            .fallback = RlDataReal(0, LtTypeFloat),
            .flags = 0x5,
            .version = kRlVersion56};
}
inline RlStArgument RlStReflectanceKt()
{
    return {.kind = RlStKind::Own,
            .id = 13,
            .name = "reflectance kt",
            .fallback = RlDataReal(0, LtTypeFloat),
            .flags = 0x5,
            .version = kRlVersion56};
}

// The limits of the 5.6 factors, and those of a specular colour.
inline constexpr RlStRange kRlStUnit = RlStBetween(0, 1);
inline constexpr RlStRange kRlStNonNegative = RlStAtLeast(0);

// A 5.6 factor of the shader's own.
inline RlStArgument RlStOwn56(LtNat32 id, const char *name, double fallback)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(fallback, LtTypeFloat),
            .version = kRlVersion56,
            .limits = &kRlStUnit};
}
inline RlStArgument RlStSpecularColour()
{
    LtData white{};
    white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    return {.kind = RlStKind::Own,
            .id = 27,
            .name = "specular colour",
            .fallback = white,
            .version = kRlVersion56,
            .limits = &kRlStNonNegative,
            .second = &kRlStUnit};
}

// A prepared uniform.
inline LtData RlStUniformValue(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, index, &v);
    return v;
}

// The GPU globals masks the reflectances set: Co, Ambient, Diffuse,
// Specular and SpecExp.
constexpr LtNat32 kRlStGpuCo = 0x20, kRlStGpuAmbient = 0x20000, kRlStGpuDiffuse = 0x40000,
                  kRlStGpuSpecular = 0x80000;
