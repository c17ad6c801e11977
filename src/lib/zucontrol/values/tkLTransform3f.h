// tkLTransform3f: a 3D transform for scripts and hosts: the whole 4×4
// matrix (row vectors, translation in the fourth row), what kind of
// transform it is, its translation, and the ways to set it. The kernel
// transform's kind word answers the predicates.
//
// Rotations arrive as objects of the rotation value class, which registers
// its unwrap operation with SetRotationUnwrap; until one is registered every
// rotation argument is refused with 505.
#pragma once

#include "ItkLTransform3f.h"
#include "transform/LcLTransform3f.h"
#include "values/tkLVec3f.h"

class LcLRotation3f;

// {58AD7707-F06F-4FDE-8671-E656C2C77C11}: the transform's extra interface.
constexpr IID IID_ItkLTransform3f2 = {
    0x58AD7707, 0xF06F, 0x4FDE, {0x86, 0x71, 0xE6, 0x56, 0xC2, 0xC7, 0x7C, 0x11}};

class tkLTransform3f : public tkWrapper<tkLTransform3f, ItkLTransform3f, LcLTransform3f>
{
public:
    static constexpr const char16_t *kObjectName = u"tkLTransform3f";
    static constexpr const char *kKernelType = "LcLTransform3f";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkLTransform3fTable; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkLTransform3f2; }

    // The unwrap operation of rotation arguments (strict: raises 505).
    using RotationUnwrap = LcLRotation3f *(*)(IDispatch *object, bool strict);
    static void SetRotationUnwrap(RotationUnwrap unwrap);

    tkLTransform3f() : tkWrapper(Table()) {}

    HRESULT get_Matrix(VARIANT *result) override;
    HRESULT SetMatrix(VARIANT Matrix) override;
    HRESULT Equals(IDispatch *tran, VARIANT_BOOL *result) override;
    HRESULT get_IsIdentity(VARIANT_BOOL *result) override
    {
        return Predicate(&LcLTransform3f::IsIdentity, result);
    }
    HRESULT get_IsTranslation(VARIANT_BOOL *result) override
    {
        return Predicate(&LcLTransform3f::IsTranslation, result);
    }
    HRESULT get_IsRotation(VARIANT_BOOL *result) override
    {
        return Predicate(&LcLTransform3f::IsRotation, result);
    }
    HRESULT get_IsUniformScale(VARIANT_BOOL *result) override
    {
        return Predicate(&LcLTransform3f::IsUniformScale, result);
    }
    HRESULT get_IsLinear(VARIANT_BOOL *result) override
    {
        return Predicate(&LcLTransform3f::IsLinear, result);
    }
    HRESULT get_IsAffine(VARIANT_BOOL *result) override
    {
        return Predicate(&LcLTransform3f::IsAffine, result);
    }
    HRESULT get_IsVecTransformed(VARIANT_BOOL *result) override
    {
        return Predicate(&LcLTransform3f::IsVecTransformed, result);
    }
    HRESULT GetLinear(VARIANT *result) override;
    HRESULT GetTranslation(IDispatch **result) override;
    HRESULT MakeRotation(IDispatch *rot) override;
    HRESULT MakeScale(IDispatch *scale) override;
    HRESULT MakeUniformScale(double scale) override;
    HRESULT MakeTranslation(IDispatch *trans) override;
    HRESULT MakeTransRot(IDispatch *rot, IDispatch *trans) override;
    HRESULT MakeLinear(VARIANT mat) override;
    HRESULT MakeIdentity() override;

private:
    HRESULT Predicate(bool (LcLTransform3f::*test)() const, VARIANT_BOOL *result);
    static LcLRotation3f *UnwrapRotation(IDispatch *rot);
    // Runs `change` on the transform inside the write prologue.
    template <class Change>
    HRESULT Write(Change &&change)
    {
        return Guard([&] {
            LcOcomScopedLockRef write(GetLockRef());
            change(*WriteKernel(write));
            return S_OK;
        });
    }
};
