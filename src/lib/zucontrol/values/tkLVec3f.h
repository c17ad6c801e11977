// tkLPos3f, tkLVec3f, tkLUnitVec3f: a triple of doubles (x, y, z as data1,
// data2, data3) for scripts and hosts. A live view refers to a value inside
// another object and writes it in place under that object's lock; a
// standalone value owns its triple under the state's permanent lock.
// Positions and vectors behave alike but never stand in for each other; a
// unit vector normalises in SetValue and refuses component writes (506).
// Components must be finite (508 otherwise). Comparisons are exact.
#pragma once

#include "ItkLPos3f.h"
#include "ItkLUnitVec3f.h"
#include "ItkLVec3f.h"
#include "convert/LcOcomFinite.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"
#include "wrapper/tkWrapper.h"

// {D8D36578-D294-11D4-A061-00B0D011BBC8}: the three components.
constexpr IID IID_ItkLBaseVec3f = {
    0xD8D36578, 0xD294, 0x11D4, {0xA0, 0x61, 0x00, 0xB0, 0xD0, 0x11, 0xBB, 0xC8}};

template <class Derived, class Interface, class Kernel, bool Unit>
class tkLBaseVec3fImpl : public tkWrapper<Derived, Interface, Kernel>
{
    using Base = tkWrapper<Derived, Interface, Kernel>;

public:
    static constexpr bool kCopyable = true;
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkLBaseVec3f; }

    HRESULT get_data1(double *result) override { return Get(0, result); }
    HRESULT put_data1(double value) override { return Put(0, value); }
    HRESULT get_data2(double *result) override { return Get(1, result); }
    HRESULT put_data2(double value) override { return Put(1, value); }
    HRESULT get_data3(double *result) override { return Get(2, result); }
    HRESULT put_data3(double value) override { return Put(2, value); }

    HRESULT SetValue(double d1, double d2, double d3) override
    {
        return this->Guard([&] {
            LcOcomScopedLockRef write(this->GetLockRef());
            Kernel *k = this->WriteKernel(write);
            LcOcomCheckFinite(d1);
            LcOcomCheckFinite(d2);
            LcOcomCheckFinite(d3);
            if constexpr (Unit)
                k->SetAndNormalize(d1, d2, d3);
            else
                k->SetValue(d1, d2, d3);
            Written();
            return S_OK;
        });
    }
    HRESULT Equals(IDispatch *arg, VARIANT_BOOL *result) override
    {
        return this->Guard([&] {
            const Kernel *k = this->ReadKernel();
            const Kernel *other = Base::Unwrap(arg, true);
            if (!other)
                throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
            bool same = (*k)[0] == (*other)[0] && (*k)[1] == (*other)[1] && (*k)[2] == (*other)[2];
            *result = same ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        });
    }

    // Runs after every write of the value, under the write's lock: a live
    // view whose owner must learn that its value changed in place (a
    // material redrawn with a new colour). Null for none.
    using WriteHook = void (*)(void *data);
    void SetWriteHook(WriteHook hook, void *data)
    {
        m_hook = hook;
        m_hook_data = data;
    }

protected:
    tkLBaseVec3fImpl() : Base(Derived::Table()) {}

private:
    HRESULT Get(int i, double *result)
    {
        return this->Guard([&] {
            *result = (*this->ReadKernel())[i];
            return S_OK;
        });
    }
    HRESULT Put(int i, double value)
    {
        return this->Guard([&] {
            LcOcomScopedLockRef write(this->GetLockRef());
            Kernel *k = this->WriteKernel(write);
            if constexpr (Unit) {
                (void)k;
                (void)value;
                throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
            } else {
                LcOcomCheckFinite(value);
                k->Set(i, value);
                Written();
            }
            return S_OK;
        });
    }
    void Written()
    {
        if (m_hook)
            m_hook(m_hook_data);
    }

    WriteHook m_hook = nullptr;
    void *m_hook_data = nullptr;
};

class tkLPos3f : public tkLBaseVec3fImpl<tkLPos3f, ItkLPos3f, LcLPos3f, false>
{
public:
    static constexpr const char16_t *kObjectName = u"tkLPos3f";
    static constexpr const char *kKernelType = "LcLPos3f";
    static const LcAuMemberTable &Table() { return kItkLPos3fTable; }
};

class tkLVec3f : public tkLBaseVec3fImpl<tkLVec3f, ItkLVec3f, LcLVec3f, false>
{
public:
    static constexpr const char16_t *kObjectName = u"tkLVec3f";
    static constexpr const char *kKernelType = "LcLVec3f";
    static const LcAuMemberTable &Table() { return kItkLVec3fTable; }
};

class tkLUnitVec3f : public tkLBaseVec3fImpl<tkLUnitVec3f, ItkLUnitVec3f, LcLUnitVec3f, true>
{
public:
    static constexpr const char16_t *kObjectName = u"tkLUnitVec3f";
    static constexpr const char *kKernelType = "LcLUnitVec3f";
    static const LcAuMemberTable &Table() { return kItkLUnitVec3fTable; }
};
