// LcOgOrientedBoxBuilder: fits an oriented bounding box to a set of
// triangles in two passes. Pass 1 accumulates the area-weighted second
// moments of the triangles and takes the box axes from the principal axes of
// their covariance; pass 2 measures the triangles' extents along those axes.
// The box is the bounds placed in the frame whose axes are the orientation's
// rows.
#pragma once

#include "box/LcLBox3f.h"
#include "matrix/LcLMatrix3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcUComponent;

class LcOgOrientedBoxBuilder
{
public:
    LcOgOrientedBoxBuilder();
    LcOgOrientedBoxBuilder(const LcOgOrientedBoxBuilder &) = default;
    LcOgOrientedBoxBuilder &operator=(const LcOgOrientedBoxBuilder &) = default;

    // Component "LcOgOrientedBoxBuilder".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    void BeginPhase1();
    void AddPhase1(const LcLPos3f &p, const LcLPos3f &q, const LcLPos3f &r);
    // 1 when axes were found; 0 when the identity orientation was used (no
    // area, or the eigen solver failed).
    int EndPhase1();

    void BeginPhase2();
    void AddPhase2(const LcLPos3f &p, const LcLPos3f &q, const LcLPos3f &r);

    const LcLMatrix3f &GetOrientation() const { return m_orientation; }
    const LcLBox3f &GetBounds() const { return m_bounds; }

private:
    double m_area = 0.0;
    LcLVec3f m_centroid_sum;
    // Phase 1: the upper triangle of the moments; phase 2: the rotation into
    // the box frame.
    LcLMatrix3f m_moments;
    LcLMatrix3f m_orientation;
    LcLBox3f m_bounds;
};
