// LcOgSurfacePoleGrid: the pole grid shared by the free-form surfaces.
#include "surface/LcOgSurfacePoleGrid.h"

#include <algorithm>
#include <new>
#include <utility>

#include "vector/LcLVec.h"

// The members start out null and zero, so the assignment has nothing old to free.
LcOgSurfacePoleGrid::LcOgSurfacePoleGrid(const LcOgSurfacePoleGrid &other)
{
    *this = other;
}

LcOgSurfacePoleGrid &LcOgSurfacePoleGrid::operator=(const LcOgSurfacePoleGrid &other)
{
    // SetNumPoles frees this grid's arrays first; on self-assignment that would destroy the source
    // before it is copied.
    if (this == &other)
        return *this;
    if (other.m_poles && SetNumPoles(other.m_nu, other.m_nv)) {
        int n = m_nu * m_nv;
        std::copy(other.m_poles, other.m_poles + n, m_poles);
        std::copy(other.m_weights, other.m_weights + n, m_weights);
        std::copy(other.m_wpoles, other.m_wpoles + n, m_wpoles);
    } else {
        Free();
    }
    return *this;
}

LcOgSurfacePoleGrid::~LcOgSurfacePoleGrid()
{
    Free();
}

// Resetting pointers and counts makes a second call harmless, which SetNumPoles and the destructor
// rely on.
void LcOgSurfacePoleGrid::Free()
{
    delete[] m_poles;
    delete[] m_weights;
    delete[] m_wpoles;
    m_poles = nullptr;
    m_weights = nullptr;
    m_wpoles = nullptr;
    m_nu = m_nv = 0;
}

int LcOgSurfacePoleGrid::SetNumPoles(int nu, int nv)
{
    // The old grid goes before the range check, so a refused size also leaves the object empty.
    Free();
    if (nu < 2 || nv < 2 || nu > MaxPoles() || nv > MaxPoles())
        return 0;
    int n = nu * nv;
    m_poles = new (std::nothrow) LcLPos3f[n];
    m_weights = new (std::nothrow) double[n];
    m_wpoles = new (std::nothrow) LcLHVec3f[n];
    // Each allocation can fail by itself; Free then releases those that succeeded.
    if (!IsPresent()) {
        Free();
        return 0;
    }
    for (int k = 0; k < n; ++k) {
        m_poles[k].SetValue(0.0, 0.0, 0.0);
        m_weights[k] = 1.0;
        m_wpoles[k].SetValue(0.0, 0.0, 0.0, 1.0);
    }
    m_nu = nu;
    m_nv = nv;
    return n;
}

// An empty grid has no weight to fail the test and gives 1.
int LcOgSurfacePoleGrid::WeightsPositive() const
{
    for (int k = 0; k < m_nu * m_nv; ++k)
        if (!(m_weights[k] > 0.0))
            return 0;
    return 1;
}

void LcOgSurfacePoleGrid::SetPole(int i, int j, const LcLPos3f &p)
{
    // With m_nu = 4, pole (1, 2) is element 1 + 2 * 4 = 9.
    int k = i + j * m_nu;
    m_poles[k] = p;
    UpdateWeighted(k);
}

void LcOgSurfacePoleGrid::SetWeight(int i, int j, double w)
{
    int k = i + j * m_nu;
    m_weights[k] = w;
    UpdateWeighted(k);
}

// Equal weights cancel in the quotient, so a grid with all weights 2.0 is not rational. The
// comparison is exact, and checking neighbours is enough to prove all weights equal.
int LcOgSurfacePoleGrid::IsRational() const
{
    int n = m_nu * m_nv;
    for (int k = 1; k < n; ++k)
        if (m_weights[k] != m_weights[k - 1])
            return 1;
    return 0;
}

// The poles keep their positions; the shape therefore changes unless the weights were already
// equal.
void LcOgSurfacePoleGrid::MakeNonRational()
{
    int n = m_nu * m_nv;
    for (int k = 0; k < n; ++k) {
        m_weights[k] = 1.0;
        UpdateWeighted(k);
    }
}

void LcOgSurfacePoleGrid::UReverse()
{
    // With four columns this swaps 0 with 3 and 1 with 2; a middle column of an odd count stays.
    // Moving all three arrays together keeps the weighted poles in step without recomputing them.
    for (int j = 0; j < m_nv; ++j)
        for (int i = 0, k = m_nu - 1; i < k; ++i, --k) {
            int a = i + j * m_nu, b = k + j * m_nu;
            std::swap(m_poles[a], m_poles[b]);
            std::swap(m_weights[a], m_weights[b]);
            std::swap(m_wpoles[a], m_wpoles[b]);
        }
}

void LcOgSurfacePoleGrid::VReverse()
{
    for (int i = 0; i < m_nu; ++i)
        for (int j = 0, k = m_nv - 1; j < k; ++j, --k) {
            int a = i + j * m_nu, b = i + k * m_nu;
            std::swap(m_poles[a], m_poles[b]);
            std::swap(m_weights[a], m_weights[b]);
            std::swap(m_wpoles[a], m_wpoles[b]);
        }
}

int LcOgSurfacePoleGrid::ComputeIsClosed(int *uClosed, int *vClosed) const
{
    if (m_nu < 2 || m_nv < 2)
        return 0;
    *uClosed = 1;
    *vClosed = 1;
    // Row 0 is compared with the last row, pole by pole within m_resabs; the first mismatch clears
    // the flag and ends the loop.
    for (int i = 0; i < m_nu && *vClosed; ++i)
        if (!Pole(i, 0).Equals(Pole(i, m_nv - 1), LcLVec::m_resabs))
            *vClosed = 0;
    for (int j = 0; j < m_nv && *uClosed; ++j)
        if (!Pole(0, j).Equals(Pole(m_nu - 1, j), LcLVec::m_resabs))
            *uClosed = 0;
    return 1;
}

LcLPos3f LcOgSurfacePoleGrid::PointOf(const LcLHVec3f &h)
{
    if (h[3] == 0.0)
        return LcLPos3f(h[0], h[1], h[2]);
    return h.Pos();
}

// Quotient rule: with S = H / w, S' = (H' - w' S) / w. For h = (2, 0, 0, 2) and hd = (4, 0, 0, 1),
// S is 1 in x and the derivative (4 - 1 * 1) / 2 = 1.5.
LcLVec3f LcOgSurfacePoleGrid::RationalDerivative(const LcLHVec3f &h, const LcLHVec3f &hd)
{
    double w = h[3];
    if (w == 0.0)
        return LcLVec3f(0.0, 0.0, 0.0);
    LcLVec3f s(h[0] / w, h[1] / w, h[2] / w);
    return LcLVec3f((hd[0] - hd[3] * s[0]) / w, (hd[1] - hd[3] * s[1]) / w, (hd[2] - hd[3] * s[2]) / w);
}
