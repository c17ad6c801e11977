// The part of an eye ray that lies in a light's beam: the ray against the
// light's cone (apex at the light, axis through its target, radius R at
// the target), the half of the double cone behind the light left out, the
// eye inside the beam or not, then clipped to a maximum depth, to the
// sphere of the light's reach and to the surface.
#pragma once

#include "lishpro.h"

struct RlScatteringBeam
{
    double L[3];  // the light
    double T[3];  // its target
    double k;     // tangent of the beam's half angle
    double reach; // 1e10 or more: no sphere
};

// The segment [tNear, tFar] along E + t D (D of unit length) inside the
// beam, after the depth, reach and surface (modI) clipping and the 1e-6
// trims; false when the ray gets no light from the beam.
bool RlLightScatteringSegmentOf(const RlScatteringBeam &beam, const double E[3], const double D[3],
                                double modI, double maxDepth, double *tNear, double *tFar);
