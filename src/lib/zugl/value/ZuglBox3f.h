// ZuglBox3f: an axis-aligned 3D box of single-precision floats. A box is
// empty when min.x > max.x; MakeEmpty gives min (1, 1, 1) and max (0, 0, 0).
#pragma once

#include "value/ZuglVec3f.h"

class LcLBox3f;

class ZuglBox3f
{
public:
    // The empty box, as MakeEmpty makes it.
    ZuglBox3f() : m_min(1.0f, 1.0f, 1.0f), m_max(0.0f, 0.0f, 0.0f) {}
    ZuglBox3f(const ZuglVec3f &min, const ZuglVec3f &max) : m_min(min), m_max(max) {}

    void SetValue(const ZuglVec3f &min, const ZuglVec3f &max)
    {
        m_min = min;
        m_max = max;
    }
    void SetValue(const ZuglBox3f &box) { *this = box; }
    // Rounds each coordinate to float.
    void SetValue(const LcLBox3f &box);
    // min = max = the point.
    void SetValue(const ZuglVec3f &point) { m_min = m_max = point; }
    void SetMin(const ZuglVec3f &min) { m_min = min; }
    void SetMax(const ZuglVec3f &max) { m_max = max; }
    const ZuglVec3f &GetMin() const { return m_min; }
    const ZuglVec3f &GetMax() const { return m_max; }
    ZuglVec3f &EditMin() { return m_min; }
    ZuglVec3f &EditMax() { return m_max; }

    void MakeEmpty()
    {
        m_min.SetValue(1.0f, 1.0f, 1.0f);
        m_max.SetValue(0.0f, 0.0f, 0.0f);
    }
    int IsEmpty() const { return m_min.x > m_max.x; }

    void ExtendBy(const ZuglVec3f &point);
    void ExtendBy(const ZuglBox3f &box);
    // Adds in float; does not look at emptiness.
    void Translate(const ZuglVec3f &v)
    {
        m_min += v;
        m_max += v;
    }
    // Adds in double and rounds back.
    void Translate(const LcLVec3f &v);

    bool operator==(const ZuglBox3f &b) const { return m_min == b.m_min && m_max == b.m_max; }
    bool operator!=(const ZuglBox3f &b) const { return !(*this == b); }

    // Widens min and max; does not look at emptiness.
    operator LcLBox3f() const;

    // min then max, six singles.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

private:
    ZuglVec3f m_min, m_max;
};
