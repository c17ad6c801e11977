// 3D affine maps: composition, inverse and factorisation.
#include "matrix/LcLAffine3f.h"

void LcLAffine3f::MultRight(const LcLAffine3f &a)
{
    // m_t goes first so that a may be this object: afterwards a.m_l would already be the squared
    // matrix.
    m_t = m_t * a.m_l + a.m_t;
    m_l *= a.m_l;
}

void LcLAffine3f::MultLeft(const LcLAffine3f &a)
{
    m_t = a.m_t * m_l + m_t;
    m_l.MultLeft(a.m_l);
}

LcLAffine3f LcLAffine3f::Inverse() const
{
    LcLMatrix3f li = m_l.Inverse();
    // Solving q = p · L + t for p gives q · L⁻¹ − t · L⁻¹; with a singular L this leaves a
    // translation by −t.
    return LcLAffine3f(li, -m_t * li);
}

int LcLAffine3f::Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u, LcLVec3f *t) const
{
    *t = m_t;
    return m_l.Factor(s, r, u);
}

int LcLAffine3f::Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u, LcLVec3f *t) const
{
    *t = m_t;
    return m_l.Factor(s, r, u);
}
