// ZuglBox2f: an axis-aligned 2D box of single-precision floats. A box is
// empty when min.x > max.x; MakeEmpty gives min (1, 1) and max (0, 0).
#pragma once

#include "value/ZuglVec2f.h"

class LcLBox2f;

class ZuglBox2f
{
public:
    // The empty box, as MakeEmpty makes it.
    ZuglBox2f() : m_min(1.0f, 1.0f), m_max(0.0f, 0.0f) {}
    ZuglBox2f(const ZuglVec2f &min, const ZuglVec2f &max) : m_min(min), m_max(max) {}

    void SetValue(const ZuglVec2f &min, const ZuglVec2f &max)
    {
        m_min = min;
        m_max = max;
    }
    void SetValue(const ZuglBox2f &box) { *this = box; }
    // Rounds each coordinate to float.
    void SetValue(const LcLBox2f &box);
    // min = max = the point.
    void SetValue(const ZuglVec2f &point) { m_min = m_max = point; }
    void SetMin(const ZuglVec2f &min) { m_min = min; }
    void SetMax(const ZuglVec2f &max) { m_max = max; }
    const ZuglVec2f &GetMin() const { return m_min; }
    const ZuglVec2f &GetMax() const { return m_max; }
    ZuglVec2f &EditMin() { return m_min; }
    ZuglVec2f &EditMax() { return m_max; }

    void MakeEmpty()
    {
        m_min.SetValue(1.0f, 1.0f);
        m_max.SetValue(0.0f, 0.0f);
    }
    int IsEmpty() const { return m_min.x > m_max.x; }

    void ExtendBy(const ZuglVec2f &point);
    void ExtendBy(const ZuglBox2f &box);
    // Adds in float; does not look at emptiness.
    void Translate(const ZuglVec2f &v)
    {
        m_min += v;
        m_max += v;
    }
    // Adds in double and rounds back.
    void Translate(const LcLVec2f &v);

    bool operator==(const ZuglBox2f &b) const { return m_min == b.m_min && m_max == b.m_max; }
    bool operator!=(const ZuglBox2f &b) const { return !(*this == b); }

    // Widens min and max; does not look at emptiness.
    operator LcLBox2f() const;

    // min then max, four singles.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

private:
    ZuglVec2f m_min, m_max;
};
