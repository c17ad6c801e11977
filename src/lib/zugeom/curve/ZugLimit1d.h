// ZugLimit1d: an optional parameter limit of a curve segment.
#pragma once

class ZugLimit1d
{
public:
    // Not valid.
    ZugLimit1d() = default;
    // Valid.
    explicit ZugLimit1d(double t) : m_param(t), m_valid(true) {}

    bool IsValid() const { return m_valid; }
    double GetParam() const { return m_param; }
    void SetParam(double t)
    {
        m_param = t;
        m_valid = true;
    }
    void Invalidate() { m_valid = false; }

private:
    double m_param = 0.0;
    bool m_valid = false;
};
