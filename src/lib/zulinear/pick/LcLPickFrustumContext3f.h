// LcLPickFrustumContext3f: the options of one frustum pick going in and its
// result coming out.
//
// The request bits of m_flags and the result bits of m_result_bits are shared
// with the drawing and traversal libraries, which set and read them directly:
// their values never change. For the three snapping groups only whether any
// bit of the group is set matters.
#pragma once

#include "vector/LcLPos3f.h"

class LcLPickFrustumContext3f
{
public:
    // Request bits (m_flags).
    enum
    {
        PICK_SNAP_EDGES = 0x0007,        // triangles: prefer a point on an own edge
        PICK_SNAP_VERTICES = 0x0070,     // triangles: prefer an own vertex
        PICK_WANT_POINT = 0x0100,        // fill m_point
        PICK_WANT_DISTANCE = 0x0200,     // fill m_distance
        PICK_DEPTH_LIMIT = 0x1000,       // apply m_depth_limit
        PICK_NEAREST_TO_CENTER = 0x2000, // nearest to the centre line, not least depth
        PICK_CENTER_MUST_HIT = 0x4000,   // centre mode without snapping: the centre line must pass through
        PICK_SNAP_ENDS = 0x30000         // line segments: prefer an end point
    };

    // Result bits (m_result_bits).
    enum
    {
        PICK_RESULT_INSIDE = 0x80,  // the primitive lies wholly inside the volume
        PICK_RESULT_SEGMENT = 0x01, // line segment hit
        PICK_RESULT_EDGE_AB = 0x01, // triangle: the point lies on edge A–B
        PICK_RESULT_EDGE_BC = 0x02, // … on edge B–C
        PICK_RESULT_EDGE_CA = 0x04, // … on edge C–A
        PICK_RESULT_EDGES = 0x07,
        PICK_RESULT_VERTEX_A = 0x10, // triangle: the point is vertex A
        PICK_RESULT_VERTEX_B = 0x20, // … vertex B
        PICK_RESULT_VERTEX_C = 0x40, // … vertex C
        PICK_RESULT_VERTICES = 0x70,
        PICK_RESULT_START = 0x10000, // line segment: the point is the start
        PICK_RESULT_END = 0x20000    // line segment: the point is the end
    };

    // Outputs are set to zero so that a context read after a miss holds no
    // stray values.
    explicit LcLPickFrustumContext3f(int back_cull = 1, int plane_mask = 63, int flags = 0x300)
        : m_back_cull(back_cull), m_plane_mask(plane_mask), m_flags(flags), m_depth_limit(0.0),
          m_result_bits(0), m_point(0.0, 0.0, 0.0), m_distance(0.0)
    {}
    LcLPickFrustumContext3f(const LcLPickFrustumContext3f &) = default;
    LcLPickFrustumContext3f &operator=(const LcLPickFrustumContext3f &) = default;

    int m_back_cull;      // in: triangles facing away from the viewer are not hit
    int m_plane_mask;     // in: bit i set, plane i is tested
    int m_flags;          // in: request bits
    double m_depth_limit; // in: used with PICK_DEPTH_LIMIT
    int m_result_bits;    // out: result bits
    LcLPos3f m_point;     // out: the chosen point, when asked for
    double m_distance;    // out: the depth of the chosen point, when asked for
};
