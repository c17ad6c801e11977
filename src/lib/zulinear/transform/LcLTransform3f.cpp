// Composite transforms: every operation dispatches on the traits so that it
// does only the work the kind of transform needs.
#include "transform/LcLTransform3f.h"

#include <cmath>

#include "error/LcUError.h"
#include "matrix/LcLMatrixInternal.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Mask for the bits that name the kind of transform. Code that changes the kind to a 4×4 matrix or
// to affine clears these and keeps the bits above them.
const uint32_t kLowBits = 0xFFu;

LcLMatrix3f Identity3()
{
    LcLMatrix3f m;
    m.MakeIdentity();
    return m;
}

} // namespace

// The copy constructor calls this before m_traits has a value, so nothing here may read the old
// traits. Parts absent from t keep whatever the storage held, which is harmless as long as readers
// go by the traits.
void LcLTransform3f::SetValue(const LcLTransform3f &t)
{
    if (&t == this)
        return;
    m_traits = t.m_traits;
    // This test has to come first: eMATRIX4 (39) also contains the linear bits, so HasLinear() is
    // true for a full matrix whose storage holds m4 and not aff.
    if (t.IsProjective()) {
        m_store.m4 = t.m_store.m4;
        return;
    }
    if (t.HasLinear())
        m_store.aff.SetLinear(t.m_store.aff.GetLinear());
    if (t.HasTrans())
        m_store.aff.SetTranslation(t.m_store.aff.GetTranslation());
}

void LcLTransform3f::MakeRotation(const LcLRotation3f &r)
{
    m_traits = eROTATION;
    m_store.aff.EditLinear().MakeRotation(r);
}

// Factor relies on this trait to read the scale from element [0][0] alone, so the diagonal must
// hold one value.
void LcLTransform3f::MakeUniformScale(double d)
{
    m_traits = eUNIFORM_SCALE;
    m_store.aff.EditLinear().MakeScale(LcLVec3f(d, d, d));
}

void LcLTransform3f::MakeScale(const LcLVec3f &s)
{
    m_traits = eLINEAR_MASK;
    m_store.aff.EditLinear().MakeScale(s);
}

void LcLTransform3f::MakeLinear(const LcLMatrix3f &l)
{
    m_traits = eLINEAR_MASK;
    m_store.aff.SetLinear(l);
}

void LcLTransform3f::MakeTranslation(const LcLVec3f &t)
{
    m_traits = eTRANSLATION;
    m_store.aff.SetTranslation(t);
}

// The traits become 17, without eUNIFORM_SCALE or eLINEAR, which lets Inverse transpose the linear
// part instead of inverting it.
void LcLTransform3f::SetValue(const LcLRotation3f &r, const LcLVec3f &t)
{
    m_traits = eROTATION | eTRANSLATION;
    m_store.aff.EditLinear().MakeRotation(r);
    m_store.aff.SetTranslation(t);
}

void LcLTransform3f::MakeAffine(const LcLMatrix3f &l, const LcLVec3f &t)
{
    m_traits = eAFFINE;
    m_store.aff.SetLinear(l);
    m_store.aff.SetTranslation(t);
}

void LcLTransform3f::SetValue(const LcLMatrix4f &m)
{
    m_traits = eMATRIX4;
    m_store.m4 = m;
}

// Although const, this can write the mutable storage, so a call is not a pure read. GetLinear and
// GetMatrix deal with the projective case before they come here, because the linear part shares
// its memory with the 4×4 matrix.
const LcLMatrix3f &LcLTransform3f::AffineLinear() const
{
    if (!HasLinear())
        m_store.aff.EditLinear().MakeIdentity();
    return m_store.aff.GetLinear();
}

const LcLVec3f &LcLTransform3f::AffineTrans() const
{
    // A projective transform keeps its matrix in the same storage.
    if (!HasTrans() && !IsProjective())
        m_store.aff.EditTranslation().MakeZero();
    return m_store.aff.GetTranslation();
}

// Fills the absent parts before the whole affine is handed out. For a pure translation (traits 16)
// the linear part becomes the identity and the translation is kept; without this the caller would
// read unset values.
const LcLAffine3f &LcLTransform3f::AffineComplete() const
{
    AffineLinear();
    AffineTrans();
    return m_store.aff;
}

LcLMatrix3f LcLTransform3f::GetLinear() const
{
    if (IsProjective())
        return m_store.m4.GetLinear();
    return AffineLinear();
}

LcLVec3f LcLTransform3f::GetTranslation() const
{
    if (IsProjective())
        return m_store.m4.GetTranslation();
    return AffineTrans();
}

LcLAffine3f LcLTransform3f::GetAffine() const
{
    if (IsProjective())
        return m_store.m4.GetAffine();
    return AffineComplete();
}

LcLMatrix4f LcLTransform3f::GetMatrix() const
{
    if (IsProjective())
        return m_store.m4;
    return LcLMatrix4f(AffineLinear(), AffineTrans());
}

// Compares the representation, not the effect: MakeIdentity() gives traits 0 and MakeLinear of an
// identity matrix gives 7, so the two differ here, while Equals finds them the same. Storage that
// the traits do not name is not looked at.
bool LcLTransform3f::operator==(const LcLTransform3f &t) const
{
    if (m_traits != t.m_traits)
        return false;
    if (IsProjective())
        return m_store.m4 == t.m_store.m4;
    if (HasLinear() && m_store.aff.GetLinear() != t.m_store.aff.GetLinear())
        return false;
    if (HasTrans()) {
        const LcLVec3f &a = m_store.aff.GetTranslation();
        const LcLVec3f &b = t.m_store.aff.GetTranslation();
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])
            return false;
    }
    return true;
}

bool LcLTransform3f::Equals(const LcLTransform3f &t, double tol) const
{
    return GetMatrix().Equals(t.GetMatrix(), tol);
}

LcLTransform3f operator*(const LcLTransform3f &a, const LcLTransform3f &b)
{
    LcLTransform3f r(a);
    r.MultRight(b);
    return r;
}

void LcLTransform3f::MultRight(const LcLTransform3f &t)
{
    MultTransform(t, true);
}

void LcLTransform3f::MultLeft(const LcLTransform3f &t)
{
    MultTransform(t, false);
}

// Picks the product from the operand's traits, after two shortcuts: an identity operand changes
// nothing, and an identity target just becomes a copy of the operand. The operand's traits are
// passed on so that the result keeps the narrowest kind known.
void LcLTransform3f::MultTransform(const LcLTransform3f &t, bool right)
{
    // The products write this object's storage while they still read the operand, so multiplying a
    // transform by itself needs a separate copy.
    if (&t == this) {
        LcLTransform3f copy(t);
        MultTransform(copy, right);
        return;
    }
    uint32_t a = t.m_traits;
    if (a == 0)
        return;
    if (m_traits == 0) {
        SetValue(t);
        return;
    }
    // Projective is tested before the linear range, and a < 8 then means that no translation is
    // present. What is left after the pure translation test takes the affine route.
    if (a & ePROJECTIVE) {
        if (right)
            MultRight(t.m_store.m4);
        else
            MultLeft(t.m_store.m4);
    } else if (a < 8) {
        if (right)
            MultRightMat3(t.m_store.aff.GetLinear(), a);
        else
            MultLeftMat3(t.m_store.aff.GetLinear(), a);
    } else if (a == eTRANSLATION) {
        if (right)
            TranslateRight(t.m_store.aff.GetTranslation());
        else
            TranslateLeft(t.m_store.aff.GetTranslation());
    } else if (right) {
        MultRightAffine(t.AffineComplete(), a);
    } else {
        MultLeftAffine(t.AffineComplete(), a);
    }
}

void LcLTransform3f::MultRight(const LcLMatrix4f &n)
{
    // The product is finished in a local before the traits or m4 change. GetMatrix() chooses its
    // source by the traits, and an affine source lies in the same union memory that m4 is about to
    // overwrite.
    LcLMatrix4f m = GetMatrix() * n;
    if (!IsProjective())
        m_traits = (m_traits & ~kLowBits) | eMATRIX4;
    m_store.m4 = m;
}

void LcLTransform3f::MultLeft(const LcLMatrix4f &n)
{
    LcLMatrix4f m = n * GetMatrix();
    if (!IsProjective())
        m_traits = (m_traits & ~kLowBits) | eMATRIX4;
    m_store.m4 = m;
}

// From (p · L + t) · N = p · LN + t · N, the translation has to be multiplied as well. Translating
// by (1,0,0) and then scaling by 2 gives the linear part 2I, the translation (2,0,0) and the
// traits 16 | 2 = 18.
void LcLTransform3f::MultRightMat3(const LcLMatrix3f &n, uint32_t traits)
{
    if (m_traits == 0) {
        m_traits = traits;
        m_store.aff.SetLinear(n);
        return;
    }
    if (IsProjective()) {
        m_store.m4.MultRight(n);
        return;
    }
    LcLAffine3f &aff = m_store.aff;
    if (HasLinear())
        aff.EditLinear() *= n;
    else
        aff.SetLinear(n);
    if (HasTrans())
        aff.SetTranslation(aff.GetTranslation() * n);
    // Combining the bits keeps pure kinds pure and mixes the others: rotation with rotation stays
    // 1, while rotation with uniform scale gives 3 and no longer passes the test for a pure
    // rotation in Inverse.
    m_traits |= traits;
}

// The operand acts before this transform, p · N · L + t, so an existing translation stays as it
// is, unlike in MultRightMat3.
void LcLTransform3f::MultLeftMat3(const LcLMatrix3f &n, uint32_t traits)
{
    if (m_traits == 0) {
        m_traits = traits;
        m_store.aff.SetLinear(n);
        return;
    }
    if (IsProjective()) {
        m_store.m4.MultLeft(n);
        return;
    }
    if (HasLinear())
        m_store.aff.EditLinear().MultLeft(n);
    else
        m_store.aff.SetLinear(n);
    m_traits |= traits;
}

// Uses (p · L + t) · A + a = p · LA + (t · A + a). With t = (1,0,0), A = 2I and a = (0,3,0) the
// new translation is (2,3,0). The traits passed in must name the parts of a that matter, since
// later operations ignore a part without its bit.
void LcLTransform3f::MultRightAffine(const LcLAffine3f &a, uint32_t traits)
{
    if (m_traits == 0) {
        m_traits = traits;
        m_store.aff = a;
        return;
    }
    if (IsProjective()) {
        m_store.m4 *= LcLMatrix4f(a);
        return;
    }
    LcLAffine3f &aff = m_store.aff;
    LcLVec3f t = HasTrans() ? aff.GetTranslation() * a.GetLinear() + a.GetTranslation() : a.GetTranslation();
    if (HasLinear())
        aff.EditLinear() *= a.GetLinear();
    else
        aff.SetLinear(a.GetLinear());
    aff.SetTranslation(t);
    m_traits |= traits;
}

void LcLTransform3f::MultLeftAffine(const LcLAffine3f &a, uint32_t traits)
{
    if (m_traits == 0) {
        m_traits = traits;
        m_store.aff = a;
        return;
    }
    if (IsProjective()) {
        m_store.m4.MultLeft(LcLMatrix4f(a));
        return;
    }
    LcLAffine3f &aff = m_store.aff;
    // From (p · A + a) · L + t, the operand's translation passes through the old linear part, so
    // this must be computed before L is replaced below. With a = (1,0,0), L = 2I and t = (0,5,0)
    // the result is (2,5,0).
    LcLVec3f t = HasLinear() ? a.GetTranslation() * aff.GetLinear() : a.GetTranslation();
    if (HasTrans())
        t += aff.GetTranslation();
    if (HasLinear())
        aff.EditLinear().MultLeft(a.GetLinear());
    else
        aff.SetLinear(a.GetLinear());
    aff.SetTranslation(t);
    m_traits |= traits;
}

// Stating eROTATION, and not the general linear mask, lets a chain of rotations stay a pure
// rotation that inverts by transposition.
void LcLTransform3f::RotateRight(const LcLRotation3f &r)
{
    MultRightMat3(LcLMatrix3f(r), eROTATION);
}

void LcLTransform3f::RotateLeft(const LcLRotation3f &r)
{
    MultLeftMat3(LcLMatrix3f(r), eROTATION);
}

// A scale is a uniform scale only when its three components are equal: marking
// a non-uniform one as uniform would make Factor report the wrong scales.
static uint32_t ScaleTraits(const LcLVec3f &s)
{
    // The comparison is exact, so (2,2,2) is uniform, while a component that differs by rounding,
    // or is NaN, gives the general kind. That choice costs speed but not correctness.
    return s[0] == s[1] && s[1] == s[2] ? LcLTransform3f::eUNIFORM_SCALE : LcLTransform3f::eLINEAR_MASK;
}

// The translation is scaled too, because the work goes through MultRightMat3; ScaleLeft leaves it
// alone. A scale of (1,1,1) still sets eUNIFORM_SCALE, and Evaluate can remove it later.
void LcLTransform3f::ScaleRight(const LcLVec3f &s)
{
    LcLMatrix3f m;
    m.MakeScale(s);
    MultRightMat3(m, ScaleTraits(s));
}

void LcLTransform3f::ScaleLeft(const LcLVec3f &s)
{
    LcLMatrix3f m;
    m.MakeScale(s);
    MultLeftMat3(m, ScaleTraits(s));
}

void LcLTransform3f::TranslateRight(const LcLVec3f &v)
{
    // A full matrix takes the translation into its own elements, and its traits stay unchanged
    // because eTRANSLATION describes the affine storage.
    if (IsProjective()) {
        m_store.m4.TranslateRight(v);
        return;
    }
    if (HasTrans())
        m_store.aff.EditTranslation() += v;
    else
        m_store.aff.SetTranslation(v);
    m_traits |= eTRANSLATION;
}

void LcLTransform3f::TranslateLeft(const LcLVec3f &v)
{
    if (IsProjective()) {
        m_store.m4.TranslateLeft(v);
        return;
    }
    // From (p + v) · L + t = p · L + v · L + t, the offset goes through the linear part first.
    // With a uniform scale of 3, v = (1,0,0) adds (3,0,0).
    LcLVec3f d = HasLinear() ? v * m_store.aff.GetLinear() : v;
    if (HasTrans())
        m_store.aff.EditTranslation() += d;
    else
        m_store.aff.SetTranslation(d);
    m_traits |= eTRANSLATION;
}

LcLTransform3f LcLTransform3f::Inverse() const
{
    LcLTransform3f r;
    if (m_traits == 0)
        return r;
    if (IsProjective()) {
        r.m_traits = (m_traits & ~kLowBits) | eMATRIX4;
        r.m_store.m4 = m_store.m4.Inverse();
        return r;
    }
    // The inverse of an affine transform has the same kinds of parts, so the traits carry over
    // unchanged.
    r.m_traits = m_traits;
    if (HasLinear()) {
        const LcLMatrix3f &l = m_store.aff.GetLinear();
        // A pure rotation is orthogonal: its inverse is its transpose.
        r.m_store.aff.SetLinear(HasLinear() == eROTATION ? l.Transpose() : l.Inverse());
    }
    if (HasTrans()) {
        LcLVec3f t = -m_store.aff.GetTranslation();
        // Solving q = p · L + t for p gives q · L⁻¹ - t · L⁻¹, so the inverted linear part must
        // already be in r. A scale of 2 with translation (4,0,0) inverts to a scale of 0.5 with
        // translation (-2,0,0).
        r.m_store.aff.SetTranslation(HasLinear() ? t * r.m_store.aff.GetLinear() : t);
    }
    return r;
}

LcLTransform3f LcLTransform3f::Transpose() const
{
    LcLTransform3f r;
    if (m_traits == 0)
        return r;
    // A linear part alone keeps its kind when transposed. A translation does not: it moves from
    // the fourth row into the fourth column, where it affects w, so the result must be stored as a
    // full matrix.
    if (!IsProjective() && !HasTrans() && HasLinear()) {
        r.m_traits = m_traits;
        r.m_store.aff.SetLinear(m_store.aff.GetLinear().Transpose());
        return r;
    }
    r.m_traits = (m_traits & ~kLowBits) | eMATRIX4;
    r.m_store.m4 = GetMatrix().Transpose();
    return r;
}

// A translation does not affect the determinant, so an affine transform needs just its 3×3 part,
// and without one the answer is 1.
double LcLTransform3f::Determinant() const
{
    if (IsProjective())
        return m_store.m4.Determinant();
    if (!HasLinear())
        return 1.0;
    return m_store.aff.GetLinear().Determinant();
}

LcLRotation3f LcLTransform3f::ConvertRotation() const
{
    if (IsProjective())
        return m_store.m4.GetLinear().ConvertRotation();
    if (!HasLinear())
        return LcLRotation3f(0.0, 0.0, 0.0, 1.0);
    return m_store.aff.GetLinear().ConvertRotation();
}

// Pure kinds are answered without the eigen solver: a rotation goes wholly into u, and a uniform
// scale of 3 gives s = (3,3,3) with r and u the identity. Mixed kinds such as 3 use the matrix
// factorisation. For non-projective transforms t is filled in even when that fails.
int LcLTransform3f::Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u, LcLVec3f *t) const
{
    if (IsProjective())
        return m_store.m4.Factor(s, r, u, t);
    int ok = 1;
    uint32_t lin = HasLinear();
    if (lin == 0) {
        r->MakeIdentity();
        u->MakeIdentity();
        s->SetValue(1.0, 1.0, 1.0);
    } else if (lin == eROTATION) {
        r->MakeIdentity();
        *u = m_store.aff.GetLinear();
        s->SetValue(1.0, 1.0, 1.0);
    } else if (lin == eUNIFORM_SCALE) {
        r->MakeIdentity();
        u->MakeIdentity();
        double d = m_store.aff.GetLinear()[0][0];
        s->SetValue(d, d, d);
    } else {
        ok = m_store.aff.GetLinear().Factor(s, r, u);
    }
    if (HasTrans())
        *t = m_store.aff.GetTranslation();
    else
        t->MakeZero();
    return ok;
}

// The conversions to rotations run whether or not the factorisation succeeded, so callers should
// check the result before they use r and u.
int LcLTransform3f::Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u, LcLVec3f *t) const
{
    LcLMatrix3f rm, um;
    int ok = Factor(s, &rm, &um, t);
    *r = rm.ConvertRotation();
    *u = um.ConvertRotation();
    return ok;
}

// The projection is taken out separately, and the return value reports just the factorisation of
// the remaining parts.
int LcLTransform3f::Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u, LcLVec3f *t, LcLMatrix4f *proj) const
{
    FactorProjection(proj);
    return Factor(s, r, u, t);
}

int LcLTransform3f::Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u, LcLVec3f *t,
                           LcLMatrix4f *proj) const
{
    FactorProjection(proj);
    return Factor(s, r, u, t);
}

void LcLTransform3f::FactorProjection(LcLMatrix4f *proj) const
{
    if (IsProjective())
        m_store.m4.FactorProjection(proj);
    else
        proj->MakeIdentity();
}

// Works in a fixed order: projective to affine, then the translation, then the linear part. A
// matrix reduced in the first step therefore passes through the other two as well.
void LcLTransform3f::Evaluate(double tol)
{
    const LcUComponent *component = LcLMatrixInternal::PostComponent();
    if (IsProjective()) {
        const LcLMatrix4f &m = m_store.m4;
        // For a row vector, w = x·c[0] + y·c[1] + z·c[2] + c[3], so the matrix is affine when this
        // column is (0,0,0,1). A finite column further from that than tol leaves the transform
        // untouched.
        double c[4] = {m[0][3], m[1][3], m[2][3], m[3][3]};
        bool finite =
            std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]) && std::isfinite(c[3]);
        if (finite && (std::fabs(c[0]) > tol || std::fabs(c[1]) > tol || std::fabs(c[2]) > tol ||
                       std::fabs(c[3] - 1.0) > tol))
            return;
        if (!finite)
            LcUError::Post(LcUError::eWARNING, component, -1, this,
                           "Fourth column in LcLTransform3f contained non-finite numbers %f %f %f "
                           "%f. Matrix set to affine.",
                           c[0], c[1], c[2], c[3]);
        // The affine part is copied out first because m refers to the same union memory that the
        // assignment to aff overwrites.
        LcLAffine3f a = m.GetAffine();
        m_store.aff = a;
        m_traits = (m_traits & ~kLowBits) | eAFFINE;
    }
    if (HasTrans()) {
        LcLVec3f &t = m_store.aff.EditTranslation();
        // One non-finite component discards the whole translation, since the other two would not
        // describe a meaningful offset on their own.
        if (!std::isfinite(t[0]) || !std::isfinite(t[1]) || !std::isfinite(t[2])) {
            LcUError::Post(LcUError::eWARNING, component, -1, this,
                           "Translation in LcLTransform3f contained non-finite numbers %f %f %f. "
                           "Translation component removed.",
                           t[0], t[1], t[2]);
            t.MakeZero();
            m_traits &= ~uint32_t(eTRANSLATION);
        } else if (t.Equals(LcLVec3f(0.0, 0.0, 0.0), tol)) {
            t.MakeZero();
            m_traits &= ~uint32_t(eTRANSLATION);
        }
    }
    if (!HasLinear())
        return;
    LcLMatrix3f &l = m_store.aff.EditLinear();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // A single bad element resets the linear part and ends the work here, so the
            // factorisation below sees finite numbers. A translation that was kept above remains.
            if (!std::isfinite(l[i][j])) {
                LcUError::Post(LcUError::eWARNING, component, -1, this,
                               "Linear matrix in LcLTransform3f contained non-finite numbers. "
                               "Matrix reset to identity");
                l.MakeIdentity();
                m_traits &= ~uint32_t(eLINEAR_MASK);
                return;
            }
        }
    }
    if (l.Equals(Identity3(), tol)) {
        l.MakeIdentity();
        m_traits &= ~uint32_t(eLINEAR_MASK);
        return;
    }
    LcLVec3f s;
    LcLMatrix3f r, u;
    // If the factorisation fails, the linear part and its traits stay as they were, which is still
    // a correct though more costly description.
    if (!l.Factor(&s, &r, &u))
        return;
    if (std::fabs(s[0] - s[1]) > tol || std::fabs(s[1] - s[2]) > tol)
        return; // a non-uniform scale stays a general linear map
    // With equal scales, rᵀ · diag(s) · r is just s times the identity, so the map is a rotation u
    // and one factor. For 2I with traits 7, clearing eLINEAR leaves 3, clearing eROTATION leaves
    // 2, and the scale test keeps eUNIFORM_SCALE.
    m_traits &= ~uint32_t(eLINEAR);
    LcLRotation3f q = u.ConvertRotation();
    if (q.EqualsAbs(LcLRotation3f(0.0, 0.0, 0.0, 1.0), tol)) {
        q.MakeIdentity();
        m_traits &= ~uint32_t(eROTATION);
    } else {
        m_traits |= eROTATION;
    }
    // The matrix is rebuilt from the parts that were kept so that it agrees with the new traits.
    // Inverse transposes when eROTATION stands alone, so a scale dropped within tol must also
    // vanish from the elements.
    l.MakeRotation(q);
    if (std::fabs(s[0] - 1.0) > tol) {
        m_traits |= eUNIFORM_SCALE;
        l.ScaleRight(LcLVec3f(s[0], s[0], s[0]));
    } else {
        m_traits &= ~uint32_t(eUNIFORM_SCALE);
    }
}

// ---------------------------------------------------------------------------
// Stream form
// ---------------------------------------------------------------------------

namespace
{

// Which parts the stream form holds for a set of traits.
enum StreamParts
{
    eNONE,
    eMATRIX4_PART,
    eLINEAR_PART,
    eTRANSLATION_PART,
    eAFFINE_PARTS
};

// The reader and the writer both choose their parts here, so the two stay in step. The order
// matters: 39 must be caught as projective first, and 17 falls through to the affine case with 12
// numbers.
StreamParts PartsOf(uint32_t traits)
{
    if (traits == 0)
        return eNONE;
    if (traits & LcLTransform3f::ePROJECTIVE)
        return eMATRIX4_PART;
    if (traits <= LcLTransform3f::eLINEAR_MASK)
        return eLINEAR_PART;
    if (traits == LcLTransform3f::eTRANSLATION)
        return eTRANSLATION_PART;
    return eAFFINE_PARTS;
}

} // namespace

LcUWriteStream &operator<<(LcUWriteStream &stream, const LcLTransform3f &t)
{
    uint32_t traits = t.GetTraits();
    // The traits go first because the reader needs them to know which arrays follow.
    stream.WriteBitfield(traits);
    switch (PartsOf(traits)) {
    case eNONE:
        break;
    case eMATRIX4_PART:
        // Passing the first element with a count of 16 relies on the rows lying one after another
        // in memory, as the arrays of 9 do for the linear part.
        stream.WriteFloatArray(&t.Mat4().GetValue()[0][0], 16);
        break;
    case eLINEAR_PART:
        stream.WriteFloatArray(&t.AffineLinearDirect().GetValue()[0][0], 9);
        break;
    case eTRANSLATION_PART:
        stream.WriteFloatArray(t.AffineTransDirect().GetValue(), 3);
        break;
    case eAFFINE_PARTS:
        stream.WriteFloatArray(&t.AffineLinearDirect().GetValue()[0][0], 9);
        stream.WriteFloatArray(t.AffineTransDirect().GetValue(), 3);
        break;
    }
    return stream;
}

LcUReadStream &operator>>(LcUReadStream &stream, LcLTransform3f &t)
{
    uint32_t traits = stream.ReadBitfield();
    // Parts that the new traits do not name keep their earlier contents, and the filling accessors
    // reset them when they are asked for.
    t.m_traits = traits;
    switch (PartsOf(traits)) {
    case eNONE:
        break;
    case eMATRIX4_PART:
        stream.ReadFloatArray(&t.Mat4().GetValue()[0][0], 16);
        break;
    case eLINEAR_PART:
        stream.ReadFloatArray(&t.AffineLinearDirect().GetValue()[0][0], 9);
        break;
    case eTRANSLATION_PART:
        stream.ReadFloatArray(t.AffineTransDirect().EditValue(), 3);
        break;
    case eAFFINE_PARTS:
        // The linear part must be read before the translation, in the order in which they were
        // written, because the stream form carries no other marker between them.
        stream.ReadFloatArray(&t.AffineLinearDirect().GetValue()[0][0], 9);
        stream.ReadFloatArray(t.AffineTransDirect().EditValue(), 3);
        break;
    }
    return stream;
}
