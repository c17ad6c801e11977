// LcOgIntersection: one intersection of a parameter-space curve with an
// isocurve: the model-space point (when the curve has a surface), the
// parameters on both curves and flags that the users set to mark limits.
#pragma once

#include "vector/LcLPos3f.h"

class LcOgIntersection
{
public:
    enum Flags
    {
        eCURVE_START = 1, // at the start limit of the curve
        eCURVE_END = 2,   // at its end limit
        eISO_START = 4,   // at the start limit of the isocurve
        eISO_END = 8      // at its end limit
    };

    LcOgIntersection() : m_point(0.0, 0.0, 0.0) {}
    LcOgIntersection(double curveParameter, double isoParameter)
        : m_point(0.0, 0.0, 0.0), m_curve_param(curveParameter), m_iso_param(isoParameter)
    {}
    LcOgIntersection(double curveParameter, double isoParameter, const LcLPos3f &point)
        : m_point(point), m_curve_param(curveParameter), m_iso_param(isoParameter)
    {}

    const LcLPos3f &GetPoint() const { return m_point; }
    void SetPoint(const LcLPos3f &p) { m_point = p; }
    double GetCurveParam() const { return m_curve_param; }
    double GetIsoParam() const { return m_iso_param; }
    void SetParams(double curveParameter, double isoParameter)
    {
        m_curve_param = curveParameter;
        m_iso_param = isoParameter;
    }
    int GetFlags() const { return m_flags; }
    // Sets or clears the given bits.
    void SetFlag(Flags bits, bool on)
    {
        if (on)
            m_flags |= bits;
        else
            m_flags &= ~bits;
    }
    // True when all the given bits are set.
    bool IsFlagSet(Flags bits) const { return (m_flags & bits) == bits; }

private:
    LcLPos3f m_point;
    double m_curve_param = 0.0;
    double m_iso_param = 0.0;
    int m_flags = 0;
};
