// LcOgRefinement: the policy that the boundary-representation faceting driver
// asks, patch by patch and edge by edge, whether to cut further and where.
//
// The base carries the settings the driver reads: the distance up to which
// two points count as one (tolerance), the deepest subdivision level it may
// reach, and the point dictionary of the shell being faceted. The dictionary
// is not owned; the driver sets it for each run and clears it otherwise.
//
// A refinement is handed around by pointer and never deleted through this
// base, so its destructor is protected.
#pragma once

#include "surface/LcOgSurface.h"
#include "vector/LcLPos3f.h"

class LcOgPatch;
class LcOgPEdge;
class LcOgPointDict;

class LcOgRefinement
{
public:
    // No dictionary, tolerance LcLVec::m_resabs (1e-6), maximum level 10.
    LcOgRefinement();
    LcOgRefinement(const LcOgRefinement &other) = default;
    LcOgRefinement &operator=(const LcOgRefinement &other) = default;

    // Whether and where to cut a patch: 0 keep, 2 cut at u = *at, 3 cut at
    // v = *at. The level is the driver's recursion depth.
    virtual LtOgSplitAction SplitPatch(LcOgPatch *patch, double *at, int level) = 0;
    // Whether and where to cut a patch edge: 0 keep, 1 cut at parameter *at.
    virtual LtOgSplitAction SplitEdge(LcOgPEdge *edge, double *at, int level) = 0;

    // Plain access; nothing is validated.
    void SetTolerance(double tolerance) { m_tolerance = tolerance; }
    double GetTolerance() const { return m_tolerance; }
    void SetMaxLevel(int level) { m_max_level = level; }
    int GetMaxLevel() const { return m_max_level; }
    void SetPointDict(LcOgPointDict *dict) { m_point_dict = dict; }
    LcOgPointDict *GetPointDict() const { return m_point_dict; }

    // 1 when a and b are at most the tolerance apart, else 0.
    int PointsEqual(const LcLPos3f &a, const LcLPos3f &b) const;

protected:
    virtual ~LcOgRefinement() = default;

private:
    LcOgPointDict *m_point_dict;
    double m_tolerance;
    int m_max_level;
};
