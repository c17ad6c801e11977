// Refinement policy base: the settings shared by every refinement.

#include "refine/LcOgRefinement.h"

#include "vector/LcLVec.h"

LcOgRefinement::LcOgRefinement() : m_point_dict(nullptr), m_tolerance(LcLVec::GetResabs()), m_max_level(10) {}

int LcOgRefinement::PointsEqual(const LcLPos3f &a, const LcLPos3f &b) const
{
    return a.Equals(b, m_tolerance) ? 1 : 0;
}
