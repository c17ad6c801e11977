// Point, plane and line intersection tests and their classification codes.
#include "intersect/LcLIntersect.h"

int LcLIntersect::Contains(const LcLPlane3f &plane, const LcLPos3f &p)
{
    return plane.DistanceFromPlane(p) >= 0.0 ? 1 : 0;
}

int LcLIntersect::ContainsTol(const LcLPlane3f &plane, const LcLPos3f &p, double tol)
{
    // A NaN distance compares false here and gives 1, where Contains gives 0.
    return plane.DistanceFromPlane(p) < -tol ? 0 : 1;
}

unsigned LcLIntersect::ClassifyTol(const LcLPos3f &p, const LcLPlane3f &plane, double tol)
{
    double s = plane.DistanceFromPlane(p);
    if (s > tol)
        return eINSIDE;
    // Both bounds count as on the plane: with tol = 0.01, s = 0.01 fails the strict test above and
    // lands here, as does s = -0.01.
    if (s >= -tol)
        return eON;
    return eAPART;
}

int LcLIntersect::Intersects(const LcLLine3f &line, const LcLPlane3f &plane)
{
    return line.Intersects(plane);
}

int LcLIntersect::Intersects(const LcLPlane3f &plane, const LcLLine3f &line)
{
    return line.Intersects(plane);
}

int LcLIntersect::Intersect(const LcLLine3f &line, const LcLPlane3f &plane, LcLPos3f *p)
{
    return line.Intersect(plane, p);
}

int LcLIntersect::Intersect(const LcLPlane3f &plane, const LcLLine3f &line, LcLPos3f *p)
{
    return line.Intersect(plane, p);
}

int LcLIntersect::IntersectsTol(const LcLLine3f &l1, const LcLLine3f &l2, double tol)
{
    LcLPos3f p, q;
    if (!l1.ClosestPoints(l2, &p, &q))
        return 0;
    // Comparing squares saves a root. The test is strict, so tol = 0 gives 0 even for lines that
    // cross exactly.
    return (p - q).Length2() < tol * tol ? 1 : 0;
}

int LcLIntersect::IntersectTol(const LcLLine3f &l1, const LcLLine3f &l2, LcLPos3f *p, double tol)
{
    LcLPos3f a, b;
    // The short circuit keeps a and b unread when there are no closest points, and the negated <
    // turns a NaN distance into a miss.
    if (!l1.ClosestPoints(l2, &a, &b) || !((a - b).Length2() < tol * tol))
        return 0;
    p->SetValue((a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5, (a[2] + b[2]) * 0.5);
    return 1;
}

unsigned LcLIntersect::ClassifyTol(const LcLLine3f &l1, const LcLLine3f &l2, double tol, double point_tol)
{
    LcLPos3f p;
    return ClassifyTol(l1, l2, &p, tol, point_tol);
}

unsigned LcLIntersect::ClassifyTol(const LcLLine3f &l1, const LcLLine3f &l2, LcLPos3f *p, double tol,
                                   double point_tol)
{
    // Tested first because coincident lines are parallel and IntersectTol returns 0 for them,
    // which would make them eAPART.
    if (l1.GetDirection().Equals(l2.GetDirection(), tol) && l1.GetPoint().Equals(l2.GetPoint(), point_tol))
        return eEQUAL;
    return IntersectTol(l1, l2, p, tol) ? eMEET : eAPART;
}
