// 3D rotations as quaternions: construction from axes and directions,
// composition, interpolation, the action on vectors and the XML form.
#include "rotation/LcLRotation3f.h"

#include <cfloat>
#include <cmath>

#include "string/LcUWideLiteral.h"
#include "vector/LcLVec.h"
#include "xml/LcUXMLStream.h"
#include "xml/LcUXMLValueAdapter.h"

void LcLRotation3f::SetValue(const LcLUnitVec3f &axis, double angle)
{
    double s = std::sin(angle * 0.5);
    SetValue(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle * 0.5));
}

void LcLRotation3f::SetValue(const LcLUnitVec3f &from, const LcLUnitVec3f &to)
{
    double d = from.Dot(to);
    if (1.0 - d < LcLVec::m_resop) {
        MakeIdentity();
    } else if (1.0 + d < LcLVec::m_resop) {
        // Opposite directions: a half turn about any axis normal to from.
        LcLVec3f axis = from.Cross(LcLVec3f(1.0, 0.0, 0.0));
        if (axis.Length() < LcLVec::m_resop)
            axis = from.Cross(LcLVec3f(0.0, 1.0, 0.0));
        axis.Normalize();
        SetValue(axis[0], axis[1], axis[2], 0.0);
    } else {
        LcLVec3f axis = from.Cross(to);
        axis.Normalize();
        double h = std::sqrt((1.0 - d) * 0.5);
        SetValue(axis[0] * h, axis[1] * h, axis[2] * h, std::sqrt((1.0 + d) * 0.5));
    }
}

void LcLRotation3f::SetValue(const LcLUnitVec3f &axis, const LcLUnitVec3f &from, const LcLUnitVec3f &to)
{
    const double res = LcLVec::m_resop;
    double fa = from.Dot(axis), ta = to.Dot(axis);
    if (1.0 - fa < res || 1.0 + fa < res || 1.0 - ta < res || 1.0 + ta < res) {
        MakeIdentity();
        return;
    }
    LcLVec3f fv = from.Vec() - fa * axis.Vec();
    LcLVec3f gv = to.Vec() - ta * axis.Vec();
    LcLUnitVec3f f(fv), g(gv);
    double d = f.Dot(g);
    if (1.0 - d < res) {
        MakeIdentity();
    } else if (1.0 + d < res) {
        SetValue(axis[0], axis[1], axis[2], 0.0);
    } else {
        double h = std::sqrt((1.0 - d) * 0.5);
        if (f.Cross(g).Dot(axis) < 0.0)
            h = -h;
        SetValue(axis[0] * h, axis[1] * h, axis[2] * h, std::sqrt((1.0 + d) * 0.5));
    }
}

double LcLRotation3f::GetValue(LcLUnitVec3f *axis) const
{
    double len = std::sqrt(m_q[0] * m_q[0] + m_q[1] * m_q[1] + m_q[2] * m_q[2]);
    if (len > LcLVec::m_resop) {
        axis->SetUnitValue(m_q[0] / len, m_q[1] / len, m_q[2] / len);
        // Clamped: a quaternion of nearly unit length may carry |w| a hair above 1.
        double w = m_q[3] > 1.0 ? 1.0 : (m_q[3] < -1.0 ? -1.0 : m_q[3]);
        return 2.0 * std::acos(w);
    }
    axis->SetUnitValue(0.0, 0.0, 1.0);
    return 0.0;
}

LcLRotation3f LcLRotation3f::operator*(const LcLRotation3f &r) const
{
    const double x1 = m_q[0], y1 = m_q[1], z1 = m_q[2], w1 = m_q[3];
    const double x2 = r.m_q[0], y2 = r.m_q[1], z2 = r.m_q[2], w2 = r.m_q[3];
    LcLRotation3f q(w1 * x2 + x1 * w2 + z1 * y2 - y1 * z2, w1 * y2 + w2 * y1 + x1 * z2 - x2 * z1,
                    w1 * z2 + w2 * z1 + x2 * y1 - x1 * y2, w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2);
    q.Normalize();
    return q;
}

bool LcLRotation3f::EqualsAbs(const LcLRotation3f &r, double tol) const
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(m_q[i] - r.m_q[i]) <= tol))
            return false;
    return true;
}

bool LcLRotation3f::EqualsNor(const LcLRotation3f &r, double tol) const
{
    double d = m_q[0] * r.m_q[0] + m_q[1] * r.m_q[1] + m_q[2] * r.m_q[2] + m_q[3] * r.m_q[3];
    return d > 1.0 - tol;
}

void LcLRotation3f::Normalize()
{
    double len = std::sqrt(Length2());
    for (double &c : m_q)
        c /= len;
}

LcLRotation3f LcLRotation3f::Slerp(const LcLRotation3f &r, double t) const
{
    double q1[4] = {r.m_q[0], r.m_q[1], r.m_q[2], r.m_q[3]};
    double dot = m_q[0] * q1[0] + m_q[1] * q1[1] + m_q[2] * q1[2] + m_q[3] * q1[3];
    if (dot < 0.0) {
        for (double &c : q1)
            c = -c;
        dot = -dot;
    }
    double a, b;
    if (1.0 - dot > 1e-5) {
        double theta = std::acos(dot);
        double st = std::sin(theta);
        a = std::sin((1.0 - t) * theta) / st;
        b = std::sin(t * theta) / st;
    } else {
        a = 1.0 - t;
        b = t;
    }
    LcLRotation3f q(a * m_q[0] + b * q1[0], a * m_q[1] + b * q1[1], a * m_q[2] + b * q1[2],
                    a * m_q[3] + b * q1[3]);
    q.Normalize();
    return q;
}

// The rotation matrix of a quaternion, row by row (points rotate as p · M).
static void QuaternionMatrix(const double *q, double m[3][3])
{
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    m[0][0] = 1.0 - 2.0 * y * y - 2.0 * z * z;
    m[0][1] = 2.0 * x * y + 2.0 * z * w;
    m[0][2] = 2.0 * x * z - 2.0 * y * w;
    m[1][0] = 2.0 * x * y - 2.0 * z * w;
    m[1][1] = 1.0 - 2.0 * z * z - 2.0 * x * x;
    m[1][2] = 2.0 * y * z + 2.0 * x * w;
    m[2][0] = 2.0 * x * z + 2.0 * y * w;
    m[2][1] = 2.0 * y * z - 2.0 * x * w;
    m[2][2] = 1.0 - 2.0 * x * x - 2.0 * y * y;
}

LcLVec3f LcLRotation3f::MultVecRot(const LcLVec3f &v, const LcLRotation3f &r)
{
    double m[3][3];
    QuaternionMatrix(r.m_q, m);
    return LcLVec3f(v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0],
                    v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1],
                    v[0] * m[0][2] + v[1] * m[1][2] + v[2] * m[2][2]);
}

LcLVec3f LcLRotation3f::MultRotVec(const LcLRotation3f &r, const LcLVec3f &v)
{
    double m[3][3];
    QuaternionMatrix(r.m_q, m);
    return LcLVec3f(m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
                    m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
                    m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]);
}

// ---------------------------------------------------------------------------
// XML form
// ---------------------------------------------------------------------------

namespace
{
constexpr LcUWideLiteral kRotation(u"rotation");
constexpr LcUWideLiteral kQuaternion(u"quaternion");
constexpr LcUWideLiteral kA(u"a");
constexpr LcUWideLiteral kB(u"b");
constexpr LcUWideLiteral kC(u"c");
constexpr LcUWideLiteral kD(u"d");

// Holds the components in their XML form; once a reader has filled them,
// Apply puts them back into the rotation as a unit quaternion.
class RotationAdapter : public LcUXMLValueAdapter
{
public:
    explicit RotationAdapter(LcLRotation3f *rotation) : m_rotation(rotation)
    {
        for (int i = 0; i < 4; ++i)
            m_q[i] = (*rotation)[i];
    }

    void Apply() override
    {
        double q[4] = {m_q[0], m_q[1], m_q[2], m_q[3]};
        double length2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        if (!(length2 >= DBL_MIN) || !std::isfinite(length2)) {
            // Too small or too large to square: scale by the largest
            // component first. A zero or non-finite quaternion has no
            // direction to keep; the identity is the unit quaternion that
            // says nothing.
            double largest = 0.0;
            for (double c : q)
                largest = std::fmax(largest, std::fabs(c));
            if (!(largest > 0.0) || !std::isfinite(largest) || std::isnan(length2)) {
                m_rotation->MakeIdentity();
                return;
            }
            for (double &c : q)
                c /= largest;
        }
        m_rotation->SetValue(q);
        m_rotation->Normalize();
    }

    static void QuaternionCallback(LcUXMLStream *stream, const unsigned short *, void *data)
    {
        RotationAdapter *adapter = static_cast<RotationAdapter *>(data);
        stream->BeginValueElement(kQuaternion);
        stream->ValueDouble(kA, &adapter->m_q[0]);
        stream->ValueDouble(kB, &adapter->m_q[1]);
        stream->ValueDouble(kC, &adapter->m_q[2]);
        stream->ValueDouble(kD, &adapter->m_q[3]);
        stream->EndElement();
    }

private:
    LcLRotation3f *m_rotation;
    double m_q[4];
};
} // namespace

void LcLRotation3f::SerialiseXML(LcUXMLStream *stream)
{
    RotationAdapter *adapter = new RotationAdapter(this);
    // The stream owns the adapter from here on.
    stream->AddValueAdapter(adapter);
    stream->BeginElement(kRotation);
    stream->ChildElement(kQuaternion, RotationAdapter::QuaternionCallback, adapter);
    stream->EndElement();
}

void LcLRotation3f::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    static_cast<LcLRotation3f *>(data)->SerialiseXML(stream);
}
