#pragma once
// ZurenderExtentPrimitives: a primitive sink that measures how far a
// geometry reaches along one direction: the smallest and largest projection
// of its triangles' vertices, each moved by the offset of the fragment
// being measured (geometry stores its vertices relative to it). Lines and
// points do not count, so a geometry of lines alone has no extent.
#include "geometry/ZuglSimplePrimitives.h"
#include "vector/LcLVec3f.h"

#include <cfloat>

class LcOaNode;

class ZurenderExtentPrimitives : public ZuglSimplePrimitives
{
public:
    explicit ZurenderExtentPrimitives(const LcLVec3f &direction) : m_direction(direction) {}

    void SetOffset(const LcLVec3f &offset) { m_offset = offset; }
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override;

    // The extent so far; both stay at their starting values (the largest
    // and the most negative finite double) until a triangle was measured.
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    int HasExtent() const { return m_minimum <= m_maximum; }

    // Measures every triangle of every fragment of every instance of node;
    // 1 with the extent when there was a triangle, else 0 and the outputs
    // untouched.
    static int Measure(const LcOaNode *node, const LcLVec3f &direction, double *minimum, double *maximum);

private:
    void Take(const ZuglSimpleVertex &v);

    LcLVec3f m_direction;
    LcLVec3f m_offset{0.0, 0.0, 0.0};
    double m_minimum = DBL_MAX;
    double m_maximum = -DBL_MAX;
};
