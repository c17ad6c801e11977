// 2D affine maps: composition, inverse and factorisation.
#include "matrix/LcLAffine2f.h"

void LcLAffine2f::MultRight(const LcLAffine2f &a)
{
    m_t = m_t * a.m_l + a.m_t;
    m_l *= a.m_l;
}

void LcLAffine2f::MultLeft(const LcLAffine2f &a)
{
    // Must precede the update of m_l, since a's translation passes through the old L: with scales
    // L = 2, a.L = 3 and t = 1, a.t = 5 this gives 5 · 2 + 1 = 11, not 31.
    m_t = a.m_t * m_l + m_t;
    m_l.MultLeft(a.m_l);
}

LcLAffine2f LcLAffine2f::Inverse() const
{
    LcLMatrix2f li = m_l.Inverse();
    return LcLAffine2f(li, -m_t * li);
}

int LcLAffine2f::Factor(LcLVec2f *s, LcLMatrix2f *r, LcLMatrix2f *u, LcLVec2f *t) const
{
    *t = m_t;
    return m_l.Factor(s, r, u);
}

int LcLAffine2f::Factor(LcLVec2f *s, LcLRotation2f *r, LcLRotation2f *u, LcLVec2f *t) const
{
    *t = m_t;
    return m_l.Factor(s, r, u);
}
