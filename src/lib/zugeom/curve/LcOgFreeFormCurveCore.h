// LcOgFreeFormCurveCore: the arrays and the work of the free-form curves that
// do not depend on the dimension, shared by the model-space curves (LcLPos3f
// poles) and their parameter-plane twins (LcLPos2f poles).
//
// Internal to LcOgBSplineCurve, LcOgBSplineCurve2d, LcOgBezierCurve and
// LcOgBezierCurve2d: each holds one core and answers through it, so that the
// two dimensions cannot drift apart. Poles are read as packed doubles by the
// B-spline basis, hence the layout check.
#pragma once

#include <new>
#include <utility>

#include "bspline/LcOgBSplineLib.h"

// Poles and weights (1.0 unless set) owned together, and what is done to them
// alike by every free-form curve.
template <class Pos>
class LcOgCurvePoleArrays
{
public:
    static constexpr int kDimension = static_cast<int>(sizeof(Pos) / sizeof(double));
    static_assert(sizeof(Pos) == kDimension * sizeof(double), "poles are read as packed doubles");

    int IsRational() const
    {
        for (int i = 1; i < m_num_poles; ++i)
            if (m_weights[i] != m_weights[i - 1])
                return 1;
        return 0;
    }

    void MakeNonRational()
    {
        for (int i = 0; i < m_num_poles; ++i)
            m_weights[i] = 1.0;
    }

    // Every pole moved as a point.
    template <class Affine>
    void Transform(const Affine &a)
    {
        for (int i = 0; i < m_num_poles; ++i)
            m_poles[i] = m_poles[i] * a;
    }

    // 1 when every weight is > 0 (a NaN weight is not).
    int WeightsPositive() const
    {
        for (int i = 0; i < m_num_poles; ++i)
            if (!(m_weights[i] > 0.0))
                return 0;
        return 1;
    }

    // The point of the curve through the basis of degree p over the knots;
    // 0 when CurvePoint refuses t.
    int Evaluate(int p, const double *knots, double t, Pos *point, double *deriv) const
    {
        return LcOgBSplineLib::CurvePoint(p, m_num_poles, knots, kDimension, m_poles[0].GetValue(), m_weights,
                                          t, point->EditValue(), deriv);
    }

    int m_num_poles = 0;
    Pos *m_poles = nullptr;
    double *m_weights = nullptr;

protected:
    LcOgCurvePoleArrays() = default;
    ~LcOgCurvePoleArrays() { FreePoles(); }
    LcOgCurvePoleArrays(const LcOgCurvePoleArrays &) = delete;
    LcOgCurvePoleArrays &operator=(const LcOgCurvePoleArrays &) = delete;

    void FreePoles()
    {
        delete[] m_poles;
        delete[] m_weights;
        m_poles = nullptr;
        m_weights = nullptr;
        m_num_poles = 0;
    }

    // n poles (unset) and n weights of 1.0; 0 (and nothing held) when either
    // allocation fails. Does not free what is held.
    int AllocatePoles(int n)
    {
        m_poles = new (std::nothrow) Pos[n];
        m_weights = new (std::nothrow) double[n];
        if (!m_poles || !m_weights) {
            FreePoles();
            return 0;
        }
        for (int i = 0; i < n; ++i)
            m_weights[i] = 1.0;
        m_num_poles = n;
        return n;
    }

    // Poles and weights of other, whose count this one already has.
    void CopyPoles(const LcOgCurvePoleArrays &other)
    {
        for (int i = 0; i < m_num_poles; ++i) {
            m_poles[i] = other.m_poles[i];
            m_weights[i] = other.m_weights[i];
        }
    }

    void ReversePoles()
    {
        for (int i = 0, j = m_num_poles - 1; i < j; ++i, --j) {
            std::swap(m_poles[i], m_poles[j]);
            std::swap(m_weights[i], m_weights[j]);
        }
    }
};

// A (possibly rational) B-spline curve of degree 1 to 25: poles, weights and
// a flat knot vector (number of knots = number of poles + degree + 1).
template <class Pos>
class LcOgBSplineCurveCore : public LcOgCurvePoleArrays<Pos>
{
    using Base = LcOgCurvePoleArrays<Pos>;

public:
    LcOgBSplineCurveCore() = default;
    LcOgBSplineCurveCore(const LcOgBSplineCurveCore &other) { CopyFrom(other); }
    LcOgBSplineCurveCore &operator=(const LcOgBSplineCurveCore &other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~LcOgBSplineCurveCore() { FreeKnots(); }

    int SetNumPoles(int n)
    {
        this->FreePoles();
        if (n <= 1)
            return 0;
        return this->AllocatePoles(n);
    }

    int SetNumKnots(int n)
    {
        FreeKnots();
        if (n <= 0)
            return 0;
        m_knots = new (std::nothrow) double[n];
        if (!m_knots)
            return 0;
        m_num_knots = n;
        return n;
    }

    int SetDegree(int d)
    {
        m_degree = (d >= 1 && d <= 25) ? d : 0;
        return m_degree;
    }

    int ConstructFromArrays(int numPoles, const Pos *poles, const double *weights, int numKnots,
                            const double *knots, int degree)
    {
        if (SetNumPoles(numPoles) == 0)
            return 0;
        if (weights)
            for (int i = 0; i < numPoles; ++i)
                this->m_weights[i] = weights[i];
        if (SetNumKnots(numKnots) == 0)
            return 0;
        for (int i = 0; i < numKnots; ++i)
            m_knots[i] = knots[i];
        if (SetDegree(degree) == 0)
            return 0;
        if (!IsValid())
            return 0;
        for (int i = 0; i < numPoles; ++i)
            this->m_poles[i] = poles[i];
        return 1;
    }

    // The point and first derivative at t; 0 for an incomplete curve or a t
    // outside the knot range.
    int D1(double t, Pos *p, double *d) const
    {
        if (!this->m_poles || !m_knots || m_degree < 1 || m_num_knots != this->m_num_poles + m_degree + 1)
            return 0;
        return this->Evaluate(m_degree, m_knots, t, p, d);
    }

    // Poles, weights and knots reversed (knots mirrored in the range), so
    // that the value at t becomes the value at lo + hi − t.
    void Reverse()
    {
        if (!IsValid())
            return;
        double lo = m_knots[m_degree], hi = m_knots[m_num_knots - m_degree - 1];
        this->ReversePoles();
        for (int i = 0, j = m_num_knots - 1; i <= j; ++i, --j) {
            double a = m_knots[i], b = m_knots[j];
            m_knots[i] = lo + hi - b;
            m_knots[j] = lo + hi - a;
        }
    }

    // The knot range [knot(degree), knot(number of knots − degree − 1)], or
    // [0, 0] without knots; the result is always 0 (the range is not closed).
    int Bounds(double *t0, double *t1) const
    {
        if (!m_knots || m_degree >= m_num_knots) {
            *t0 = *t1 = 0.0;
            return 0;
        }
        *t0 = m_knots[m_degree];
        *t1 = m_knots[m_num_knots - m_degree - 1];
        return 0;
    }

    // At least 2 poles, every weight > 0, knots present, 1 ≤ degree ≤ 25,
    // knots − degree = poles + 1, knots non-decreasing.
    int IsValid() const
    {
        if (this->m_num_poles < 2 || !this->m_poles || !this->m_weights || !m_knots)
            return 0;
        if (!this->WeightsPositive())
            return 0;
        if (m_degree < 1 || m_degree > 25 || m_num_knots - m_degree != this->m_num_poles + 1)
            return 0;
        for (int i = 0; i + 1 < m_num_knots; ++i)
            if (!(m_knots[i] <= m_knots[i + 1]))
                return 0;
        return 1;
    }

    int m_degree = 0;
    int m_num_knots = 0;
    double *m_knots = nullptr;

private:
    void FreeKnots()
    {
        delete[] m_knots;
        m_knots = nullptr;
        m_num_knots = 0;
    }

    void CopyFrom(const LcOgBSplineCurveCore &other)
    {
        this->FreePoles();
        FreeKnots();
        m_degree = other.m_degree;
        if (other.m_poles && SetNumPoles(other.m_num_poles))
            this->CopyPoles(other);
        if (other.m_knots && SetNumKnots(other.m_num_knots))
            for (int i = 0; i < m_num_knots; ++i)
                m_knots[i] = other.m_knots[i];
    }
};

// A (possibly rational) Bezier curve of 2 to 26 poles over [0, 1], evaluated
// through the B-spline basis over the knot vector of its degree (degree + 1
// zeros, then degree + 1 ones).
template <class Pos>
class LcOgBezierCurveCore : public LcOgCurvePoleArrays<Pos>
{
public:
    static int MaxDegree() { return 25; }

    LcOgBezierCurveCore() = default;
    LcOgBezierCurveCore(const LcOgBezierCurveCore &other) { CopyFrom(other); }
    LcOgBezierCurveCore &operator=(const LcOgBezierCurveCore &other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~LcOgBezierCurveCore() { Free(); }

    int SetNumPoles(int n)
    {
        Free();
        if (n < 2 || n > MaxDegree() + 1)
            return 0;
        m_knots = new (std::nothrow) double[2 * n];
        if (!m_knots || !this->AllocatePoles(n)) {
            Free();
            return 0;
        }
        for (int i = 0; i < n; ++i) {
            m_knots[i] = 0.0;
            m_knots[n + i] = 1.0;
        }
        return n;
    }

    int ConstructFromArrays(int n, const Pos *poles, const double *weights)
    {
        if (SetNumPoles(n) == 0)
            return 0;
        for (int i = 0; i < n; ++i)
            this->m_poles[i] = poles[i];
        if (weights)
            for (int i = 0; i < n; ++i)
                this->m_weights[i] = weights[i];
        return 1;
    }

    int D1(double t, Pos *p, double *d) const
    {
        if (this->m_num_poles < 2 || !this->m_poles)
            return 0;
        return this->Evaluate(this->m_num_poles - 1, m_knots, t, p, d);
    }

    void Reverse() { this->ReversePoles(); }

    // 2 ≤ poles ≤ 25, arrays present, every weight > 0.
    int IsValid() const
    {
        if (this->m_num_poles < 2 || this->m_num_poles > MaxDegree() || !this->m_poles || !this->m_weights)
            return 0;
        return this->WeightsPositive();
    }

    double *m_knots = nullptr;

private:
    void Free()
    {
        this->FreePoles();
        delete[] m_knots;
        m_knots = nullptr;
    }

    void CopyFrom(const LcOgBezierCurveCore &other)
    {
        if (other.m_num_poles == 0 || !other.m_poles) {
            Free();
            return;
        }
        if (SetNumPoles(other.m_num_poles) == 0)
            return;
        this->CopyPoles(other);
    }
};
