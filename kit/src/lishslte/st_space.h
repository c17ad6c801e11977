// What the texture spaces that build a frame share: three-component
// arithmetic on plain values, the length below which a vector counts as
// degenerate, and the fallback direction perpendicular to an axis. Every
// length a space divides by is either tested against kRlStSmall first or
// the length of a vector those tests made non-zero.
#pragma once

#include "st_cnstr.h"

#include <cmath>

// Lengths and components below this are too small to give a direction.
constexpr double kRlStSmall = 0.001;
constexpr double kRlStPi = 3.14159265358979323846;

struct RlStVector
{
    double x, y, z;
};

inline RlStVector operator+(RlStVector a, RlStVector b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline RlStVector operator-(RlStVector a, RlStVector b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline RlStVector operator-(RlStVector a)
{
    return {-a.x, -a.y, -a.z};
}
inline RlStVector operator*(double k, RlStVector a)
{
    return {k * a.x, k * a.y, k * a.z};
}
inline double RlStDot(RlStVector a, RlStVector b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline RlStVector RlStCross(RlStVector a, RlStVector b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double RlStLength(RlStVector a)
{
    return std::sqrt(RlStDot(a, a));
}
// The vector over its length; only for a length the caller made non-zero.
inline RlStVector RlStUnit(RlStVector a)
{
    return (1 / RlStLength(a)) * a;
}

// The vector over its length, or the fallback when rounding left it no
// length: far from the origin, a direction the 0.001 tests passed (the
// part of a point off an axis) may come out parallel to the axis it was
// taken off, and a cross product with that axis as 0.
inline RlStVector RlStUnitOr(RlStVector a, RlStVector fallback)
{
    const double length = RlStLength(a);
    return length > 0 && std::isfinite(length) ? (1 / length) * a : fallback;
}

// (-a.y, a.x, 0) when a has an x or y part, else (-a.z, 0, a.x): a
// direction perpendicular to a, non-zero for any non-zero a.
inline RlStVector RlStPerpendicular(RlStVector a)
{
    if (std::fabs(a.x) >= kRlStSmall || std::fabs(a.y) >= kRlStSmall)
        return {-a.y, a.x, 0};
    return {-a.z, 0, a.x};
}

inline RlStVector RlStVectorOf(const double *v)
{
    return {v[0], v[1], v[2]};
}
inline void RlStStore(RlStVector v, double *out)
{
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

// Point and vector arguments (bounded as RlStColour bounds them) and
// vector uniforms.
inline RlStVector RlStArgumentVector(void *data, LtNat32 index)
{
    double v[3];
    RlStTriple(data, index, v);
    return RlStVectorOf(v);
}
inline RlStVector RlStUniformVector(void *data, LtNat32 index)
{
    double v[3];
    RlStUniformTriple(data, index, v);
    return RlStVectorOf(v);
}
inline void RlStSetUniformVector(void *data, LtNat32 index, RlStVector v, LtNat32 type = LtTypeVector)
{
    const double value[3] = {v.x, v.y, v.z};
    RlStSetTriple(data, index, type, value);
}

// The unit direction of an axis argument, or +z when it is too short to
// have one.
inline RlStVector RlStAxisDirection(RlStVector axis)
{
    return RlStLength(axis) < kRlStSmall ? RlStVector{0, 0, 1} : RlStUnit(axis);
}

// Own arguments of the texture spaces: a number, and a point or vector.
inline RlStArgument RlStSpaceReal(LtNat32 id, const char *name, double fallback, LtNat32 version,
                                  const RlStRange *limits)
{
    return RlStArgument{.kind = RlStKind::Own,
                        .id = id,
                        .name = name,
                        .fallback = RlDataReal(fallback, LtTypeFloat),
                        .version = version,
                        .limits = limits};
}
inline RlStArgument RlStSpaceTriple(LtNat32 type, LtNat32 id, const char *name, RlStVector fallback,
                                    LtNat32 flags, LtNat32 version, const RlStRange *limits,
                                    const RlStRange *second = nullptr)
{
    LtData v{};
    v.type = type;
    v.value.v[0] = fallback.x, v.value.v[1] = fallback.y, v.value.v[2] = fallback.z;
    return RlStArgument{.kind = RlStKind::Own,
                        .id = id,
                        .name = name,
                        .fallback = v,
                        .flags = flags,
                        .version = version,
                        .limits = limits,
                        .second = second};
}
// The flags of a point in scene units, which the entity layer rescales
// with the session's units (argument flag 0x80).
constexpr LtNat32 kRlStSceneUnits = 0x81;

// The globals of the spaces that read only "P".
inline const char *const kRlStPointGlobals[] = {"P", "s", "t", "dPds", "dPdt", "ds", "dt"};

// What every texture space declares alike: class 0x50005, one names
// record at 5.6, default flags {3, 0, 4, 0x440023, 0, flagSet5, 0, 0}
// and its evaluate (entries 2 and 3) and prepare entries.
inline RlStDeclaration RlStSpaceDeclaration(const char *name, RlStEvaluateFunc evaluate, RlStDataFunc prepare,
                                            LtNat32 flagSet5 = 0)
{
    return RlStDeclaration{.shaderClass = 0x50005,
                           .name = name,
                           .version = kRlVersion56,
                           .defaultFlags = {3, 0, 4, 0x440023, 0, flagSet5, 0, 0},
                           .evaluate = evaluate,
                           .prepare = prepare};
}
