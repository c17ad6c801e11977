// Refinement by surface deflection: the patch, triangle and edge criteria.

#include "refine/LcOgFacetRefinement.h"

#include <cmath>

#include "curve/ZugLine2d.h"
#include "patch/LcOgPEdge.h"
#include "patch/LcOgPatch.h"
#include "patch/LcOgPatchTriangulator.h"
#include "pointdict/LcOgPointDict.h"

namespace
{

// The largest deflection kept: 89.9 degrees. The deflection tests compare
// |a . b| with its cosine, which must stay positive: at a right angle or
// more every pair of normals would pass, the zero normal of a collapsed
// patch or of an edge closed on itself included, nothing would be cut and
// the patches of a shell would no longer meet.
const double kMaxSurfaceDeflection = 1.5690509975429023;

// A trial triangulation that rejects the first triangle whose plane leaves
// the deflection of the surface normal at the triangle's parameter centroid.
class DeflectionTriangulator : public LcOgPatchTriangulator
{
public:
    DeflectionTriangulator(LcOgPointDict *dict, const LcOgFacetRefinement *refinement)
        : LcOgPatchTriangulator(dict), m_refinement(refinement)
    {
        // Judged as the tessellator makes them: a flat triangle across
        // collinear boundary points asks for the cut that keeps the final
        // triangles, made after further edge splits, within the deflection.
        SetTidyTriangles(0);
    }

    int Triangle(LcOgPatch *patch, const LcOgPatchVertex &a, const LcOgPatchVertex &b,
                 const LcOgPatchVertex &c) override
    {
        int i0 = a.Index(), i1 = b.Index(), i2 = c.Index();
        // A triangle with a repeated point has no plane of its own.
        if (i0 == i1 || i1 == i2 || i0 == i2)
            return 1;
        LcOgPointDict *dict = PointDict();
        LcLPos3f p0 = dict->Point(i0);
        LcLPos3f p1 = dict->Point(i1);
        LcLPos3f p2 = dict->Point(i2);
        LcLUnitVec3f n((p1 - p0).Cross(p2 - p0));
        double u = (a.U() + b.U() + c.U()) / 3.0;
        double v = (a.V() + b.V() + c.V()) / 3.0;
        LcLUnitVec3f m = patch->Surface()->Normal(u, v);
        return m_refinement->VectorsWithinDeflection(n, m);
    }

private:
    const LcOgFacetRefinement *m_refinement;
};

} // namespace

LcOgFacetRefinement::LcOgFacetRefinement() : m_deflection(0.0), m_cos_deflection(1.0)
{
    SetSurfaceDeflection(DefaultSurfaceDeflection());
}

void LcOgFacetRefinement::SetSurfaceDeflection(double d)
{
    if (!(d > 0.0))
        return;
    if (d > kMaxSurfaceDeflection)
        d = kMaxSurfaceDeflection;
    m_deflection = d;
    m_cos_deflection = std::cos(d);
}

int LcOgFacetRefinement::VectorsWithinDeflection(const LcLUnitVec2f &a, const LcLUnitVec2f &b) const
{
    return std::fabs(a.Dot(b)) > m_cos_deflection ? 1 : 0;
}

int LcOgFacetRefinement::VectorsWithinDeflection(const LcLUnitVec3f &a, const LcLUnitVec3f &b) const
{
    return std::fabs(a.Dot(b)) > m_cos_deflection ? 1 : 0;
}

LtOgSplitAction LcOgFacetRefinement::SplitPatch(LcOgPatch *patch, double *at, int)
{
    if (!patch || !at || !patch->Surface())
        return 0;
    LcOgSurface *surface = patch->Surface();
    if (surface->Type() == LcOgSurface::ePlane)
        return 0;
    // The trial triangulation is the expensive test: it runs only for
    // patches that the five normals find flat enough.
    if (!CheckPatchCriteria(patch) && !CheckTriangleCriteria(patch))
        return 0;
    double uMin, uMax, vMin, vMax;
    patch->Bounds(&uMin, &uMax, &vMin, &vMax);
    LtOgSplitAction answer = surface->SplitPoint(uMin, uMax, vMin, vMax, at);
    *at = patch->FindNearSplitPoint(answer, *at);
    return answer;
}

int LcOgFacetRefinement::CheckPatchCriteria(LcOgPatch *patch) const
{
    double uMin, uMax, vMin, vMax;
    patch->Bounds(&uMin, &uMax, &vMin, &vMax);
    const double corners[4][2] = {{uMin, vMin}, {uMin, vMax}, {uMax, vMax}, {uMax, vMin}};
    LcLPos3f p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = patch->Value(corners[k][0], corners[k][1]);

    // The chord normal: the sum of the area vectors of the two triangles of
    // the corner quadrilateral cut along P0-P2. A degenerate patch gives the
    // zero vector, which no normal is within.
    LcLVec3f d1 = p[1] - p[0];
    LcLVec3f d2 = p[2] - p[0];
    LcLVec3f d3 = p[3] - p[0];
    LcLVec3f area = d2.Cross(d1);
    area += d3.Cross(d2);
    LcLUnitVec3f chord(area);

    if (!VectorsWithinDeflection(patch->Normal(0.5 * (uMin + uMax), 0.5 * (vMin + vMax)), chord))
        return 1;
    int cut = 0;
    for (int k = 0; k < 4; ++k) {
        if (!VectorsWithinDeflection(patch->Normal(corners[k][0], corners[k][1]), chord))
            cut = 1;
    }
    return cut;
}

int LcOgFacetRefinement::CheckTriangleCriteria(LcOgPatch *patch) const
{
    LcOgPointDict *dict = GetPointDict();
    if (!dict)
        return 0;
    // The points the trial triangulation creates stay in the dictionary.
    DeflectionTriangulator triangulator(dict, this);
    return triangulator.Triangulate(patch) == LcOgPatchTriangulator::eREJECTED ? 1 : 0;
}

LtOgSplitAction LcOgFacetRefinement::SplitEdge(LcOgPEdge *edge, double *at, int level)
{
    if (level > GetMaxLevel())
        return 0;
    if (!edge || !at || !edge->Curve())
        return 0;
    LcOgCurve2d *curve = edge->Curve();
    if (curve->IsLinear())
        return 0;
    double t0 = edge->Start().Parameter();
    double t1 = edge->End().Parameter();
    if (edge->Start().Index() == edge->End().Index())
        return 0;
    LcLPos2f p0 = curve->Value(t0);
    LcLUnitVec2f nStart = curve->Normal(t0);
    LcLPos2f p1 = curve->Value(t1);
    LcLUnitVec2f nEnd = curve->Normal(t1);
    // The chord's normal; the zero vector when both ends are one (u, v)
    // point, which then always asks for a cut.
    ZugLine2d chord(p0, p1 - p0);
    LcLUnitVec2f c = chord.Normal(0.0);
    if (VectorsWithinDeflection(nStart, c) && VectorsWithinDeflection(nEnd, c))
        return 0;
    *at = curve->SplitPoint(t0, t1);
    return 1;
}
