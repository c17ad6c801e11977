// What the traced pictures beside POV-Ray share: the dot product of their
// ray loops and the floor's checker, POV-Ray's "checker" of squares 0.5
// wide in rgb <0.9, 0.9, 0.8> and <0.1, 0.3, 0.6>, the first colour where
// the square indices sum even.
#pragma once

#include <cmath>

inline double CheckerDot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void CheckerFloorColour(const double *p, double *out)
{
    const long k = long(std::floor(p[0] / 0.5)) + long(std::floor(p[1] / 0.5)) + long(std::floor(p[2] / 0.5));
    const double light[3] = {0.9, 0.9, 0.8}, dark[3] = {0.1, 0.3, 0.6};
    const double *c = (k % 2 == 0) ? light : dark;
    for (int i = 0; i < 3; ++i)
        out[i] = c[i];
}

// The POV-Ray pigment of the same checker.
inline constexpr const char *kCheckerFloorPigment =
    "checker rgb <0.9, 0.9, 0.8>, rgb <0.1, 0.3, 0.6> scale 0.5";
