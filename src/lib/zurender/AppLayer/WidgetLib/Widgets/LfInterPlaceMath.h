#pragma once
// The small vector arithmetic of the light placement views: offsets,
// lengths that do not overflow for very large coordinates, cross products
// and the change between world and a view's frame (an origin and three
// axes). Lengths go through hypot, so a light a 1e300 from its target
// still gets a direction.
#include <cmath>

inline double LfPlaceLength(const double *v)
{
    return std::hypot(v[0], v[1], v[2]);
}

// Normalises v in place: false (v unchanged) when it has no length or a
// coordinate is not finite.
inline bool LfPlaceNormalise(double *v)
{
    const double length = LfPlaceLength(v);
    if (!(length > 0) || !std::isfinite(length))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    return true;
}

inline void LfPlaceCross(const double *a, const double *b, double *out)
{
    const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

inline double LfPlaceDot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline double LfPlaceDistance(const double *a, const double *b)
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return LfPlaceLength(d);
}

// The unit offset of a light from its target. A light on its target (every
// difference below 0.000001) counts as one unit above it; so does one
// whose offset has no finite direction.
inline void LfPlaceOffset(const double *position, const double *target, double *v)
{
    for (int i = 0; i < 3; ++i)
        v[i] = position[i] - target[i];
    if (std::fabs(v[0]) < 0.000001 && std::fabs(v[1]) < 0.000001 && std::fabs(v[2]) < 0.000001)
        v[2] = 1;
    if (!LfPlaceNormalise(v))
        v[0] = 0, v[1] = 0, v[2] = 1;
}

// A world point in the frame: its offset from the origin along each axis.
inline void LfPlaceToFrame(const double *world, const double *origin, const double (*axis)[3], double *out)
{
    const double d[3] = {world[0] - origin[0], world[1] - origin[1], world[2] - origin[2]};
    const double x = LfPlaceDot(d, axis[0]), y = LfPlaceDot(d, axis[1]), z = LfPlaceDot(d, axis[2]);
    out[0] = x, out[1] = y, out[2] = z;
}

inline void LfPlaceFromFrame(const double *frame, const double *origin, const double (*axis)[3], double *out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = origin[i] + axis[0][i] * frame[0] + axis[1][i] * frame[1] + axis[2][i] * frame[2];
}
