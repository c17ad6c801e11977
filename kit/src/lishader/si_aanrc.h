// Footprints given by the caller rather than by a screen sample: a fixed
// box in s-t around the shading point (texture-map baking samples its
// grid this way), an explicit polygon of up to 20 vertices (the patch a
// displacement set-up shades), and their world-space forms, a box of two
// half-axes around the point and the explicit polygon's world points.
//
// The record is the private record of s-t samplers 3 and 4 and of the
// pixel-polygon samplers 3 and 4 beside them. Every array a call answers
// belongs to the record and stays valid until the next call on the same
// context. The world forms' area polygon is a ring of shade contexts on
// their corners (si_aaply), made at the first request.
#pragma once

#include "lisystem.h"
#include "si_aaply.h"

struct LiAAContext;
struct RlAAState;

constexpr LtInt32 kRlAAFixedSampler = 3, kRlAAExplicitSampler = 4;
constexpr int kRlAAGivenMost = 20;

struct RlAAGivenFootprint
{
    double widthS, widthT;
    double halfS, halfT;
    double normal[3];
    double halfAxisU[3], halfAxisW[3];
    double stVertices[kRlAAGivenMost][3];
    LtInt32 vertexCount;
    LtInt32 boxCapacity;
    LtInt32 boxCount;
    double *boxes;
    double pointsP[kRlAAGivenMost][3];
    double normals[kRlAAGivenMost][3];
    double pointsPw[kRlAAGivenMost][3];
    RlAAState *owner;
    // The world forms' area polygon: a ring of shade contexts over vertex
    // buffers of the current primitive, made at the first request.
    RlAAPolygonRing polygonRing;
};

LI_EXPORT LtStatus RlAAFixedSTConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAExplicitSTConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAWorldBoxConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAExplicitPPConfigure(LiAAContext *context, LtInt32 kind);
// The given-footprint record of a context, or null.
LI_EXPORT RlAAGivenFootprint *RlAAGivenFootprintOf(LiAAContext *context);
