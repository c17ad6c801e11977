// LcLTransform3f: the general 3D transform, tagged with traits that say which
// kind it is (identity, translation, rotation, uniform scale, linear, affine or
// a full projective 4×4 matrix), so that every operation does only the work the
// kind needs: an identity costs nothing, a translation is an addition, a pure
// rotation inverts by transposition and affine composition never builds a 4×4
// matrix. Evaluate reduces a transform to the cheapest kind that represents it
// within a tolerance.
//
// Points are row vectors, p' = p · T, and A * B applies A first.
#pragma once

#include <cstdint>

#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "rotation/LcLRotation3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcUReadStream;
class LcUWriteStream;

class LcLTransform3f
{
public:
    // Trait bits. Any of the three lowest means a linear part is present.
    enum : uint32_t
    {
        eROTATION = 1,
        eUNIFORM_SCALE = 2,
        eLINEAR = 4,
        eTRANSLATION = 16,
        ePROJECTIVE = 32,
        eLINEAR_MASK = 7,
        eAFFINE = 23, // linear matrix and translation
        eMATRIX4 = 39 // full 4×4 matrix
    };

    // The identity; the storage stays unset.
    LcLTransform3f() : m_traits(0) {}
    LcLTransform3f(const LcLTransform3f &t) { SetValue(t); }
    explicit LcLTransform3f(const LcLRotation3f &r) { MakeRotation(r); }
    explicit LcLTransform3f(const LcLMatrix3f &l) { MakeLinear(l); }
    LcLTransform3f(const LcLRotation3f &r, const LcLVec3f &t) { SetValue(r, t); }
    LcLTransform3f(const LcLMatrix3f &l, const LcLVec3f &t) { MakeAffine(l, t); }
    explicit LcLTransform3f(const LcLAffine3f &a) { MakeAffine(a); }
    explicit LcLTransform3f(const LcLMatrix4f &m) { SetValue(m); }

    LcLTransform3f &operator=(const LcLTransform3f &t)
    {
        SetValue(t);
        return *this;
    }
    // Copies the traits and only the parts that are present.
    void SetValue(const LcLTransform3f &t);

    void MakeIdentity() { m_traits = 0; }
    void MakeRotation(const LcLRotation3f &r);
    void SetValue(const LcLRotation3f &r) { MakeRotation(r); }
    void MakeUniformScale(double d);
    // Marks a general linear map (traits 7), whatever the components.
    void MakeScale(const LcLVec3f &s);
    void MakeLinear(const LcLMatrix3f &l);
    void SetValue(const LcLMatrix3f &l) { MakeLinear(l); }
    void MakeTranslation(const LcLVec3f &t);
    void SetValue(const LcLRotation3f &r, const LcLVec3f &t);
    void MakeAffine(const LcLMatrix3f &l, const LcLVec3f &t);
    void MakeAffine(const LcLAffine3f &a) { MakeAffine(a.GetLinear(), a.GetTranslation()); }
    void SetValue(const LcLMatrix3f &l, const LcLVec3f &t) { MakeAffine(l, t); }
    void SetValue(const LcLAffine3f &a) { MakeAffine(a); }
    void SetValue(const LcLMatrix4f &m);

    uint32_t GetTraits() const { return m_traits; }
    bool IsIdentity() const { return m_traits == 0; }
    bool IsTranslation() const { return m_traits == eTRANSLATION; }
    bool IsRotation() const { return m_traits == eROTATION; }
    bool IsUniformScale() const { return m_traits == eUNIFORM_SCALE; }
    bool IsLinear() const { return m_traits < 8; }
    bool IsAffine() const { return m_traits < 256 && (m_traits & 0xE8u) == 0; }
    // Directions change: any bit other than the translation.
    bool IsVecTransformed() const { return (m_traits & ~uint32_t(eTRANSLATION)) != 0; }
    uint32_t HasLinear() const { return m_traits & eLINEAR_MASK; }
    uint32_t HasTrans() const { return m_traits & eTRANSLATION; }
    uint32_t HasProj() const { return m_traits & ePROJECTIVE; }
    uint32_t IsMat4() const { return m_traits & ePROJECTIVE; }

    // The storage as it is (meaningful only for the parts the traits name).
    LcLMatrix4f &Mat4() { return m_store.m4; }
    const LcLMatrix4f &Mat4() const { return m_store.m4; }
    LcLMatrix4f &MatrixDirect() { return m_store.m4; }
    const LcLMatrix4f &MatrixDirect() const { return m_store.m4; }
    LcLAffine3f &Affine() { return m_store.aff; }
    const LcLAffine3f &Affine() const { return m_store.aff; }
    LcLAffine3f &AffineDirect() { return m_store.aff; }
    const LcLAffine3f &AffineDirect() const { return m_store.aff; }
    LcLMatrix3f &AffineLinearDirect() { return m_store.aff.EditLinear(); }
    const LcLMatrix3f &AffineLinearDirect() const { return m_store.aff.GetLinear(); }
    LcLVec3f &AffineTransDirect() { return m_store.aff.EditTranslation(); }
    const LcLVec3f &AffineTransDirect() const { return m_store.aff.GetTranslation(); }

    // The filling accessors: storage not in use is first set to the identity
    // (linear part) or zero (translation). The value of the transform does not
    // change, so the const forms fill too.
    const LcLMatrix3f &AffineLinear() const;
    const LcLVec3f &AffineTrans() const;
    const LcLAffine3f &AffineComplete() const;

    LcLMatrix3f GetLinear() const;
    void GetLinear(LcLMatrix3f *l) const { *l = GetLinear(); }
    LcLVec3f GetTranslation() const;
    LcLAffine3f GetAffine() const;
    // The 4×4 form.
    LcLMatrix4f GetMatrix() const;

    // Same traits and the present parts exactly equal.
    bool operator==(const LcLTransform3f &t) const;
    bool operator!=(const LcLTransform3f &t) const { return !(*this == t); }
    // The GetMatrix() forms element-wise within tol.
    bool Equals(const LcLTransform3f &t, double tol) const;

    // Composition: Right applies the operand after this, Left before.
    void MultRight(const LcLTransform3f &t);
    LcLTransform3f &operator*=(const LcLTransform3f &t)
    {
        MultRight(t);
        return *this;
    }
    void MultLeft(const LcLTransform3f &t);
    void MultRight(const LcLMatrix4f &n);
    void MultLeft(const LcLMatrix4f &n);
    void MultRight(const LcLAffine3f &a) { MultRightAffine(a, eAFFINE); }
    void MultLeft(const LcLAffine3f &a) { MultLeftAffine(a, eAFFINE); }
    void MultRight(const LcLMatrix3f &l) { MultRightMat3(l, eLINEAR_MASK); }
    void MultLeft(const LcLMatrix3f &l) { MultLeftMat3(l, eLINEAR_MASK); }
    // The caller states the traits of the operand.
    void MultRightAffine(const LcLAffine3f &a, uint32_t traits);
    void MultLeftAffine(const LcLAffine3f &a, uint32_t traits);
    void MultRightMat3(const LcLMatrix3f &l, uint32_t traits);
    void MultLeftMat3(const LcLMatrix3f &l, uint32_t traits);
    void RotateRight(const LcLRotation3f &r);
    void RotateLeft(const LcLRotation3f &r);
    // diag(s); marked as a uniform scale when the three components are equal,
    // as a general linear map otherwise.
    void ScaleRight(const LcLVec3f &s);
    void ScaleLeft(const LcLVec3f &s);
    void TranslateRight(const LcLVec3f &t);
    void TranslateLeft(const LcLVec3f &t);

    // A singular part gives the identity in its place (with the matrix code's
    // "Singular Matrix" warning).
    LcLTransform3f Inverse() const;
    void Invert() { *this = Inverse(); }
    LcLTransform3f Transpose() const;
    double Determinant() const;
    LcLRotation3f ConvertRotation() const;
    // Polar factorisation of the linear part: L = rᵀ · diag(s) · r · u, and
    // the translation t. Returns 1, 0 when the eigen solver failed.
    int Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u, LcLVec3f *t) const;
    int Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u, LcLVec3f *t) const;
    int Factor(LcLVec3f *s, LcLMatrix3f *r, LcLMatrix3f *u, LcLVec3f *t, LcLMatrix4f *proj) const;
    int Factor(LcLVec3f *s, LcLRotation3f *r, LcLRotation3f *u, LcLVec3f *t, LcLMatrix4f *proj) const;
    void FactorProjection(LcLMatrix4f *proj) const;
    // Reduces the traits to what the values need within tol; non-finite parts
    // are removed with a warning.
    void Evaluate(double tol);

private:
    friend LcLPos3f operator*(const LcLPos3f &p, const LcLTransform3f &t);
    friend LcLVec3f operator*(const LcLVec3f &v, const LcLTransform3f &t);
    friend LcUReadStream &operator>>(LcUReadStream &stream, LcLTransform3f &t);

    bool IsProjective() const { return (m_traits & ePROJECTIVE) != 0; }
    // MultRight (right) or MultLeft of a transform, through the cheapest
    // product its traits allow.
    void MultTransform(const LcLTransform3f &t, bool right);

    uint32_t m_traits;
    // The filling accessors may write unused storage of a const transform.
    mutable union Store
    {
        Store() {}
        LcLMatrix4f m4;
        LcLAffine3f aff;
    } m_store;
};

// The stream form: the traits as a Bitfield, then only the parts they say
// are present, as FloatArrays row by row: the 4×4 matrix (16) for a
// projective transform; the linear part (9) for traits 1 to 7; the
// translation (3) for a translation; otherwise the linear part and the
// translation. The traits are read back as stored, and parts that are
// absent are neither written nor read.
LcUWriteStream &operator<<(LcUWriteStream &stream, const LcLTransform3f &t);
LcUReadStream &operator>>(LcUReadStream &stream, LcLTransform3f &t);

// Composition: a copy of a, then MultRight(b).
LcLTransform3f operator*(const LcLTransform3f &a, const LcLTransform3f &b);

// Application to a point: identity → p; projective → p · M with the division
// by w; linear only → p · L; translation only → p + t; otherwise p · L + t.
inline LcLPos3f operator*(const LcLPos3f &p, const LcLTransform3f &t)
{
    uint32_t traits = t.m_traits;
    if (traits == 0)
        return p;
    if (traits & LcLTransform3f::ePROJECTIVE)
        return p * t.m_store.m4;
    if (traits == LcLTransform3f::eTRANSLATION)
        return p + t.m_store.aff.GetTranslation();
    LcLVec3f v = (traits & LcLTransform3f::eLINEAR_MASK) ? p.Vec() * t.m_store.aff.GetLinear() : p.Vec();
    if (traits & LcLTransform3f::eTRANSLATION)
        v += t.m_store.aff.GetTranslation();
    return v.Pos();
}

// Application to a direction: a translation does not move it.
inline LcLVec3f operator*(const LcLVec3f &v, const LcLTransform3f &t)
{
    uint32_t traits = t.m_traits;
    if (traits & LcLTransform3f::ePROJECTIVE)
        return t.m_store.m4.multVecAffineMatrix(v);
    if (traits & LcLTransform3f::eLINEAR_MASK)
        return v * t.m_store.aff.GetLinear();
    return v;
}
