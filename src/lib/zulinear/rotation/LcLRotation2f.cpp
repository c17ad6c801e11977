// 2D rotations: construction from angles and directions, composition, and
// the stream form.
#include "rotation/LcLRotation2f.h"

#include <cmath>

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vector/LcLVec.h"

void LcLRotation2f::SetValue(double angle)
{
    // The sine comes from the cosine so that cos² + sin² = 1 holds to the last bit.
    m_c = std::cos(angle);
    m_s = std::sqrt(1.0 - m_c * m_c);
    if (angle < 0.0)
        m_s = -m_s;
}

void LcLRotation2f::SetValue(const LcLUnitVec2f &u, const LcLUnitVec2f &v)
{
    double c = u.Dot(v);
    if (1.0 - c < LcLVec::m_resop) {
        m_c = 1.0;
        m_s = 0.0;
    } else if (1.0 + c < LcLVec::m_resop) {
        m_c = -1.0;
        m_s = 0.0;
    } else {
        m_c = c;
        m_s = std::sqrt(1.0 - c * c);
        if (u[0] * v[1] - v[0] * u[1] < 0.0)
            m_s = -m_s;
    }
}

double LcLRotation2f::GetValue() const
{
    // Clamped: a normalised product may carry |cos| a hair above 1.
    double c = m_c > 1.0 ? 1.0 : (m_c < -1.0 ? -1.0 : m_c);
    double a = std::acos(c);
    return m_s < -LcLVec::m_resop ? -a : a;
}

LcLRotation2f LcLRotation2f::operator*(const LcLRotation2f &r) const
{
    double c = m_c * r.m_c - m_s * r.m_s;
    double s = m_c * r.m_s + r.m_c * m_s;
    double len = std::sqrt(c * c + s * s);
    return LcLRotation2f(c / len, s / len);
}

LcUWriteStream &operator<<(LcUWriteStream &stream, const LcLRotation2f &r)
{
    stream.WriteFloat(r.GetCosAngle());
    stream.WriteFloat(r.GetSinAngle());
    return stream;
}

LcUReadStream &operator>>(LcUReadStream &stream, LcLRotation2f &r)
{
    double c = stream.ReadFloat();
    double s = stream.ReadFloat();
    r.SetValue(c, s);
    return stream;
}
