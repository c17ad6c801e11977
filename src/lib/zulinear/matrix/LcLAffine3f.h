// LcLAffine3f: a 3D affine map p ↦ p · L + t, a linear 3×3 part L followed by
// a translation t. It equals the 4×4 matrix with L in the upper left and t in
// the last row.
#pragma once

#include "matrix/LcLMatrix3f.h"
#include "rotation/LcLRotation3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcLAffine3f
{
public:
    LcLAffine3f() = default;
    LcLAffine3f(const LcLMatrix3f &l, const LcLVec3f &t) : m_l(l), m_t(t) {}

    void SetValue(const LcLAffine3f &a) { *this = a; }
    void SetLinear(const LcLMatrix3f &l) { m_l = l; }
    void SetTranslation(const LcLVec3f &t) { m_t = t; }
    const LcLMatrix3f &GetLinear() const { return m_l; }
    LcLMatrix3f &EditLinear() { return m_l; }
    const LcLVec3f &GetTranslation() const { return m_t; }
    LcLVec3f &EditTranslation() { return m_t; }

    void MakeIdentity()
    {
        m_l.MakeIdentity();
        m_t.MakeZero();
    }
    void MakeRotation(const LcLRotation3f &r)
    {
        m_l.MakeRotation(r);
        m_t.MakeZero();
    }
    void MakeScale(const LcLVec3f &s)
    {
        m_l.MakeScale(s);
        m_t.MakeZero();
    }
    void MakeTranslation(const LcLVec3f &t)
    {
        m_l.MakeIdentity();
        m_t = t;
    }
    bool IsIdentity() const { return m_l.IsIdentity() && m_t.IsZero(); }
    bool operator==(const LcLAffine3f &a) const
    {
        return m_l == a.m_l && m_t[0] == a.m_t[0] && m_t[1] == a.m_t[1] && m_t[2] == a.m_t[2];
    }
    bool operator!=(const LcLAffine3f &a) const { return !(*this == a); }
    bool Equals(const LcLAffine3f &a, double tol) const
    {
        return m_l.Equals(a.m_l, tol) && m_t.Equals(a.m_t, tol);
    }

    // This, then a: L = L · a.L, t = t · a.L + a.t.
    LcLAffine3f &operator*=(const LcLAffine3f &a)
    {
        MultRight(a);
        return *this;
    }
    void MultRight(const LcLAffine3f &a);
    // a, then this: t = a.t · L + t, L = a.L · L.
    void MultLeft(const LcLAffine3f &a);
    // L = L · n, t = t · n.
    void MultRight(const LcLMatrix3f &n)
    {
        m_l *= n;
        m_t = m_t * n;
    }
    // L = n · L; t unchanged.
    void MultLeft(const LcLMatrix3f &n) { m_l.MultLeft(n); }
    void RotateRight(const LcLRotation3f &r) { MultRight(LcLMatrix3f(r)); }
    void RotateLeft(const LcLRotation3f &r) { m_l.RotateLeft(r); }
    void ScaleRight(const LcLVec3f &s)
    {
        m_l.ScaleRight(s);
        m_t *= s;
    }
    void ScaleLeft(const LcLVec3f &s) { m_l.ScaleLeft(s); }
    // t = t + v.
    void TranslateRight(const LcLVec3f &v) { m_t += v; }
    // t = t + v · L.
    void TranslateLeft(const LcLVec3f &v) { m_t += v * m_l; }

    // L' = L⁻¹, t' = (−t) · L'; a singular L gives the identity in its place
    // (with the 3×3 "Singular Matrix" warning).
    LcLAffine3f Inverse() const;
    void Invert() { *this = Inverse(); }
    // Factors L (polar factorisation) and copies the translation.
    int Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u, LcLVec3f *t) const;
    int Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u, LcLVec3f *t) const;

private:
    LcLMatrix3f m_l;
    LcLVec3f m_t;
};

// p · L + t.
inline LcLPos3f operator*(const LcLPos3f &p, const LcLAffine3f &a)
{
    const LcLMatrix3f &l = a.GetLinear();
    const LcLVec3f &t = a.GetTranslation();
    return LcLPos3f(p[0] * l[0][0] + p[1] * l[1][0] + p[2] * l[2][0] + t[0],
                    p[0] * l[0][1] + p[1] * l[1][1] + p[2] * l[2][1] + t[1],
                    p[0] * l[0][2] + p[1] * l[1][2] + p[2] * l[2][2] + t[2]);
}
// A direction: v · L, the translation ignored.
inline LcLVec3f operator*(const LcLVec3f &v, const LcLAffine3f &a)
{
    return v * a.GetLinear();
}
