// LcOgFacetRefinement: refinement by surface deflection.
//
// The deflection is an angle. A patch is cut while the surface normal at its
// centre or a corner turns by more than the angle against the plane of its
// corner chords, or while a trial triangulation of the patch yields a
// triangle whose plane turns by more than the angle against the surface
// normal at the triangle's parameter centroid. Patches on planes are never
// cut. A patch edge is cut while its parameter-space curve turns by more than
// the angle against its chord.
#pragma once

#include "refine/LcOgRefinement.h"
#include "vector/LcLUnitVec2f.h"
#include "vector/LcLUnitVec3f.h"

class LcOgFacetRefinement : public LcOgRefinement
{
public:
    // Base defaults and the default deflection.
    LcOgFacetRefinement();
    LcOgFacetRefinement(const LcOgFacetRefinement &other) = default;
    LcOgFacetRefinement &operator=(const LcOgFacetRefinement &other) = default;
    ~LcOgFacetRefinement() override = default;

    // π/10 (18 degrees).
    static double DefaultSurfaceDeflection() { return 0.3141592653589793; }
    // One degree: a floor offered to callers; the setter does not apply it.
    static double MinSurfaceDeflection() { return 0.017453292519943295; }

    // Keeps d and its cosine when d > 0; any other value changes nothing. A
    // deflection of a right angle or more is kept as 89.9 degrees, so that
    // the cosine stays positive and degenerate patches are still cut.
    void SetSurfaceDeflection(double d);
    double GetSurfaceDeflection() const { return m_deflection; }

    // 1 when |a · b| is strictly greater than the cosine of the deflection:
    // the two directions, or one and the other's opposite, are closer than
    // the deflection angle.
    int VectorsWithinDeflection(const LcLUnitVec2f &a, const LcLUnitVec2f &b) const;
    int VectorsWithinDeflection(const LcLUnitVec3f &a, const LcLUnitVec3f &b) const;

    // The level is not used: the driver stops at the maximum level itself.
    LtOgSplitAction SplitPatch(LcOgPatch *patch, double *at, int level) override;
    // Answers 0 above the maximum level, for straight parameter curves and
    // for edges whose two ends are one point.
    LtOgSplitAction SplitEdge(LcOgPEdge *edge, double *at, int level) override;

private:
    // 1 when a normal at the centre or a corner of the patch leaves the
    // deflection of the chord normal.
    int CheckPatchCriteria(LcOgPatch *patch) const;
    // 1 when a triangle of a trial triangulation leaves the deflection of the
    // surface normal; 0 without a point dictionary.
    int CheckTriangleCriteria(LcOgPatch *patch) const;

    double m_deflection;
    double m_cos_deflection;
};
