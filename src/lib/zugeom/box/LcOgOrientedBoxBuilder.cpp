// Oriented bounding box from the covariance of triangle areas.

#include "box/LcOgOrientedBoxBuilder.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{
constinit LcUComponent s_component;
}

int LcOgOrientedBoxBuilder::Initialise()
{
    // LcUError is initialised only when the component reports a nonzero result here, and
    // terminated only when its Terminate does.
    if (s_component.Initialise("LcOgOrientedBoxBuilder", "LcOgOrientedBoxBuilder.cpp"))
        LcUError::Initialise();
    return 1;
}

int LcOgOrientedBoxBuilder::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcUError::Terminate();
    return 1;
}

int LcOgOrientedBoxBuilder::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOgOrientedBoxBuilder::GetComponent()
{
    return &s_component;
}

LcOgOrientedBoxBuilder::LcOgOrientedBoxBuilder() : m_centroid_sum(0.0, 0.0, 0.0)
{
    m_moments.SetValue(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    m_orientation.MakeIdentity();
    m_bounds.MakeEmpty();
}

void LcOgOrientedBoxBuilder::BeginPhase1()
{
    m_area = 0.0;
    m_centroid_sum.SetValue(0.0, 0.0, 0.0);
    m_moments.SetValue(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
}

void LcOgOrientedBoxBuilder::AddPhase1(const LcLPos3f &p, const LcLPos3f &q, const LcLPos3f &r)
{
    double a = 0.5 * (p - q).Cross(p - r).Length();
    LcLVec3f s = p.Vec() + q.Vec() + r.Vec();
    LcLVec3f c = s * (1.0 / 3.0);
    m_area += a;
    m_centroid_sum += a * c;
    // The products x_i * x_j integrate over a triangle to a/12 times the corner products plus the
    // product of the corner sum s. With x = 1 at all corners the bracket is 3 + 9 = 12, which
    // gives a. Only the upper half is summed; EndPhase1 mirrors it.
    double m = a * 0.08333333333333333;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            m_moments[i][j] += m * (p[i] * p[j] + q[i] * q[j] + r[i] * r[j] + s[i] * s[j]);
}

int LcOgOrientedBoxBuilder::EndPhase1()
{
    // No triangles, or only degenerate ones: there is no area to divide by, so phase 2 falls back
    // to an axis-aligned box.
    if (m_area == 0.0) {
        m_orientation.MakeIdentity();
        return 0;
    }
    LcLMatrix3f cov;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            // Moves the moments from the origin to the centroid. The result stays scaled by total
            // area, which leaves the eigenvectors unchanged.
            cov[i][j] = m_moments[i][j] - m_centroid_sum[i] * m_centroid_sum[j] / m_area;
            cov[j][i] = cov[i][j];
        }
    LcLVec3f values;
    LcLVec3f vectors[3];
    if (!cov.Jacobi(&values, vectors)) {
        m_orientation.MakeIdentity();
        return 0;
    }
    // Eigenvector k is column k of the solver's output; it becomes row k.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            m_orientation[k][i] = vectors[i][k];
    return 1;
}

void LcOgOrientedBoxBuilder::BeginPhase2()
{
    // From here m_moments holds the transposed orientation, not the phase 1 sums, so EndPhase1
    // must have run before this.
    m_moments = m_orientation.Transpose();
    m_bounds.MakeEmpty();
}

void LcOgOrientedBoxBuilder::AddPhase2(const LcLPos3f &p, const LcLPos3f &q, const LcLPos3f &r)
{
    // A row vector times the transpose gives its dot product with each orientation row, so the
    // bounds are in the box's own axes.
    m_bounds.ExtendBy((p.Vec() * m_moments).Pos());
    m_bounds.ExtendBy((q.Vec() * m_moments).Pos());
    m_bounds.ExtendBy((r.Vec() * m_moments).Pos());
}
