// LcLAffine2f: a 2D affine map p ↦ p · L + t, a linear 2×2 part L followed by
// a translation t.
#pragma once

#include "matrix/LcLMatrix2f.h"
#include "rotation/LcLRotation2f.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLVec2f.h"

class LcLAffine2f
{
public:
    LcLAffine2f() = default;
    LcLAffine2f(const LcLMatrix2f &l, const LcLVec2f &t) : m_l(l), m_t(t) {}

    void SetValue(const LcLAffine2f &a) { *this = a; }
    void SetLinear(const LcLMatrix2f &l) { m_l = l; }
    void SetTranslation(const LcLVec2f &t) { m_t = t; }
    const LcLMatrix2f &GetLinear() const { return m_l; }
    LcLMatrix2f &EditLinear() { return m_l; }
    const LcLVec2f &GetTranslation() const { return m_t; }
    LcLVec2f &EditTranslation() { return m_t; }

    void MakeIdentity()
    {
        m_l.MakeIdentity();
        m_t.MakeZero();
    }
    void MakeRotation(const LcLRotation2f &r)
    {
        m_l.MakeRotation(r);
        m_t.MakeZero();
    }
    void MakeScale(const LcLVec2f &s)
    {
        m_l.MakeScale(s);
        m_t.MakeZero();
    }
    void MakeTranslation(const LcLVec2f &t)
    {
        m_l.MakeIdentity();
        m_t = t;
    }
    bool IsIdentity() const { return m_l.IsIdentity() && m_t.IsZero(); }
    bool operator==(const LcLAffine2f &a) const
    {
        return m_l == a.m_l && m_t[0] == a.m_t[0] && m_t[1] == a.m_t[1];
    }
    bool operator!=(const LcLAffine2f &a) const { return !(*this == a); }
    bool Equals(const LcLAffine2f &a, double tol) const
    {
        return m_l.Equals(a.m_l, tol) && m_t.Equals(a.m_t, tol);
    }

    // This, then a: L = L · a.L, t = t · a.L + a.t.
    LcLAffine2f &operator*=(const LcLAffine2f &a)
    {
        MultRight(a);
        return *this;
    }
    void MultRight(const LcLAffine2f &a);
    // a, then this: t = a.t · L + t, L = a.L · L.
    void MultLeft(const LcLAffine2f &a);
    void MultRight(const LcLMatrix2f &n)
    {
        m_l *= n;
        m_t = m_t * n;
    }
    void MultLeft(const LcLMatrix2f &n) { m_l.MultLeft(n); }
    void RotateRight(const LcLRotation2f &r) { MultRight(LcLMatrix2f(r)); }
    void RotateLeft(const LcLRotation2f &r) { m_l.RotateLeft(r); }
    void ScaleRight(const LcLVec2f &s)
    {
        m_l.ScaleRight(s);
        m_t *= s;
    }
    void ScaleLeft(const LcLVec2f &s) { m_l.ScaleLeft(s); }

    // L' = L⁻¹, t' = (−t) · L'; a singular L gives the identity in its place.
    LcLAffine2f Inverse() const;
    void Invert() { *this = Inverse(); }
    int Factor(LcLVec2f *s, LcLMatrix2f *r, LcLMatrix2f *u, LcLVec2f *t) const;
    int Factor(LcLVec2f *s, LcLRotation2f *r, LcLRotation2f *u, LcLVec2f *t) const;

private:
    LcLMatrix2f m_l;
    LcLVec2f m_t;
};

inline LcLPos2f operator*(const LcLPos2f &p, const LcLAffine2f &a)
{
    return (p.Vec() * a.GetLinear() + a.GetTranslation()).Pos();
}
