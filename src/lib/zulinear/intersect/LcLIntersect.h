// LcLIntersect: static tests of whether points, planes and lines meet and how.
//
// Some tests return a classification code, a few bits that describe how the
// two arguments relate; the predicates below read such a code. The tests
// produce five codes:
//   10 (eAPART)     apart: a point outside the half-space beyond the
//                   tolerance, or lines that neither coincide nor come within
//                   the tolerance (distinct parallel lines included);
//   13 (eINSIDE)    a point inside the half-space, beyond the tolerance;
//   28 (eON)        a point within the tolerance of the plane;
//   15 (eMEET)      lines whose closest points are closer than the tolerance;
//   53 (eEQUAL)     lines equal within the tolerances.
#pragma once

#include "plane/LcLLine3f.h"
#include "plane/LcLPlane3f.h"
#include "vector/LcLPos3f.h"

class LcLIntersect
{
public:
    enum : unsigned
    {
        eAPART = 10,
        eINSIDE = 13,
        eMEET = 15,
        eON = 28,
        eEQUAL = 53
    };

    // 1 when p lies in the plane's half-space (signed distance ≥ 0).
    static int Contains(const LcLPlane3f &plane, const LcLPos3f &p);
    // 1 unless p lies further than tol outside the half-space.
    static int ContainsTol(const LcLPlane3f &plane, const LcLPos3f &p, double tol);
    // eINSIDE, eON or eAPART by the signed distance against ±tol (inclusive for eON).
    static unsigned ClassifyTol(const LcLPos3f &p, const LcLPlane3f &plane, double tol);

    // 1 when the line is not exactly parallel to the plane.
    static int Intersects(const LcLLine3f &line, const LcLPlane3f &plane);
    static int Intersects(const LcLPlane3f &plane, const LcLLine3f &line);
    // The meeting point of line and plane; 0 (p untouched) when parallel.
    static int Intersect(const LcLLine3f &line, const LcLPlane3f &plane, LcLPos3f *p);
    static int Intersect(const LcLPlane3f &plane, const LcLLine3f &line, LcLPos3f *p);

    // 1 when the closest points of the two lines exist and are strictly closer
    // than tol. Parallel lines give 0, even coincident ones.
    static int IntersectsTol(const LcLLine3f &l1, const LcLLine3f &l2, double tol);
    // The same; on success p = the midpoint of the two closest points.
    static int IntersectTol(const LcLLine3f &l1, const LcLLine3f &l2, LcLPos3f *p, double tol);
    // eEQUAL when the directions are equal within tol and the lines' points
    // within point_tol; else eMEET when the closest points are closer than
    // tol; else eAPART.
    static unsigned ClassifyTol(const LcLLine3f &l1, const LcLLine3f &l2, double tol, double point_tol);
    // The same; with eMEET, p = the midpoint of the closest points (untouched otherwise).
    static unsigned ClassifyTol(const LcLLine3f &l1, const LcLLine3f &l2, LcLPos3f *p, double tol,
                                double point_tol);

    // Predicates on a classification code.
    static int Intersects(unsigned code) { return (code & 0xFu) == 0xFu; }
    static int Equals(unsigned code) { return (code & 0xAu) == 0; }
    static int Contains(unsigned code) { return (code & 0x8u) == 0; }
    static int Inside(unsigned code) { return (code & 0x2u) == 0; }
    // The touching bits themselves (non-zero means true).
    static unsigned Touches(unsigned code) { return code & 0x30u; }
    static int OutsidesTouch(unsigned code) { return (code & 0x30u) != 0 && (code & 0x5u) == 0; }
    static int Separate(unsigned code) { return code == 10u; }

private:
    LcLIntersect() = delete;
};
