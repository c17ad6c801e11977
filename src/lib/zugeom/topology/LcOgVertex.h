// LcOgVertex: a point where edges of a boundary representation end.
#pragma once

#include "mesh/LcOgBase.h"
#include "vector/LcLPos3f.h"

class LcOgVertex : public LcOgBase
{
public:
    LcOgVertex() = default;
    explicit LcOgVertex(const LcLPos3f &point) : m_point(point) {}
    // Copies the point and the user data; the copy holds no references yet.
    LcOgVertex(const LcOgVertex &other) : LcOgBase(), m_point(other.m_point)
    {
        SetUserData(other.GetUserData());
    }
    LcOgVertex &operator=(const LcOgVertex &other)
    {
        m_point = other.m_point;
        SetUserData(other.GetUserData());
        return *this;
    }

    LcLPos3f Point() const { return m_point; }
    void SetPoint(const LcLPos3f &point) { m_point = point; }

private:
    LcLPos3f m_point{0.0, 0.0, 0.0};
};
