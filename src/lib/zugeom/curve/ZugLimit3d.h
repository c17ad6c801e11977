// ZugLimit3d: an optional end point of a curve segment.
#pragma once

#include "vector/LcLPos3f.h"

class ZugLimit3d
{
public:
    // Not valid.
    ZugLimit3d() : m_point(0.0, 0.0, 0.0) {}
    // Valid.
    explicit ZugLimit3d(const LcLPos3f &p) : m_point(p), m_valid(1) {}

    const LcLPos3f &GetPoint() const { return m_point; }
    void SetPoint(const LcLPos3f &p)
    {
        m_point = p;
        m_valid = 1;
    }
    void Invalidate() { m_valid = 0; }
    int IsValid() const { return m_valid; }

private:
    LcLPos3f m_point;
    int m_valid = 0;
};
