// Texture-map derivatives: at a shading point, the unit directions in
// which the surface position moves as the texture coordinate s or t grows,
// and how far it moves per unit of s or t, worked out from a polygon's
// vertex positions and texture coordinates. A linear map fitted to one
// triangle of the polygon gives them; polygons whose coordinates do not
// span two dimensions fall back to the gradient of the one coordinate that
// varies, or to the pair of vertices that share their coordinates. All in
// double precision; every failure answers 0x2000000a with the outputs
// partly written, so callers keep their defaults.
#pragma once

#include "lisystem.h"

// Fits s = Gs . X and t = Gt . X through the three positions (9 doubles,
// rows P0, P1, P2). Positions whose determinant vanishes are first shifted
// by (1, 1, 1) in place; still singular answers 0x2000000a. texture holds
// (s_i, t_i, 1) per vertex; map receives Gs and Gt as its first two rows.
LI_EXPORT LtStatus RlTexMapFromTriangle(double positions[9], const double texture[9], double map[9]);
// Evaluates a fitted map at P with coordinates (s, t) and normal N: the
// third row of map becomes N, and a map too flat to invert is rescaled
// (Gs and Gt grown, P shrunk in place) before trying once more.
LI_EXPORT LtStatus RlTexMapDerivatives(double map[9], double point[3], double s, double t,
                                       const double normal[3], double dPds[3], double dPdt[3],
                                       double *lengthS, double *lengthT);
// The gradient of one coordinate c over the triangle in the plane of N:
// its unit direction and the distance moved per unit of c.
LI_EXPORT LtStatus RlTexCoordGradient(const double positions[9], const double coords[3],
                                      const double normal[3], double direction[3], double *length);
// The derivatives of a polygon given by count vertices in ring order
// (positions 3 doubles each, texture coordinates 2 doubles each) with
// normal N, and the flip flag (1 when (dP/ds x dP/dt) . N < 0).
LI_EXPORT LtStatus RlTexDerivsFromVertices(LtNat32 count, const double *positions, const double *texture,
                                           const double normal[3], double dPds[3], double dPdt[3],
                                           double *lengthS, double *lengthT, LtNat32 *flip);
// The triangle the derivatives of a polygon of count vertices are fitted
// to: the first three vertices, the third moved on while it stays on the
// line of the first two. triangle receives the three positions, coords the
// triples (s_i, t_i, 1); constant gets bit 1 when s is the same at all
// three and bit 2 when t is. 0x2000000a for fewer than three vertices.
LI_EXPORT LtStatus RlTexTriangleGather(LtNat32 count, const double *positions, const double *texture,
                                       double triangle[9], double coords[9], LtNat32 *constant);
