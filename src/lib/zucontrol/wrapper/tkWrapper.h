// tkWrapper: the common shape of every automation wrapper of one kernel
// type. A class derives as
//
//     class tkLPos3f : public tkWrapper<tkLPos3f, ItkLPos3f, LcLPos3f> { … };
//
// and gives `kObjectName`, `kKernelType` (the name its identities are typed
// by) and `kCopyable`; it may hide `DeleteOwned` (how an owned kernel object
// is freed) and `PreAttach`. The base supplies the creator, `Attach`,
// `Unwrap`, the members of ItkBase and the member prologues:
//
//     return Guard([&] {
//         Kernel *k = ReadKernel();                 // 513 when invalidated
//         …
//     });
//     return Guard([&] {
//         LcOcomScopedLockRef write(GetLockRef());  // kernel lock for writes
//         Kernel *k = WriteKernel(write);           // 513, 503, 504
//         …
//     });
//
// A wrapper without a kernel object (never bound, or after tkInvalidate)
// answers 513 from every member that needs one.
#pragma once

#include <cstring>
#include <new>

#include "dispatch/LcAuDispatchImpl.h"
#include "error/LcOcomErrorSource.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"
#include "wrapper/tkWrapperCore.h"

// {0FE377C3-CD02-11D4-A060-00B0D011BBC8}: the interface every wrapper
// answers, with the identifier outside plug-ins compile against.
constexpr IID IID_ItkBase = {0x0FE377C3, 0xCD02, 0x11D4, {0xA0, 0x60, 0x00, 0xB0, 0xD0, 0x11, 0xBB, 0xC8}};

template <class Derived, class Interface, class Kernel>
class tkWrapper : public LcAuDispatchImpl<Interface>, public tkWrapperCore, protected LcOcomErrorSource
{
public:
    using KernelType = Kernel;
    using InterfaceType = Interface;

    // A new unbound wrapper with no lock, holding one reference for the
    // caller; E_OUTOFMEMORY (out null) when it cannot be made.
    static HRESULT CreateInstance(Derived **out)
    {
        if (!out)
            return E_POINTER;
        *out = new (std::nothrow) Derived();
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // Binds to `object` under `lock`. An owned previous object is deleted
    // first (and every other wrapper of it detached). Takes no lock.
    bool Attach(Kernel *object, const LcOcomLockRef &lock, bool own)
    {
        Kernel *old = GetKernel();
        if (old && old != object && GetOwn())
            FreeOwned(old);
        Bind(object);
        SetOwn(own);
        SetLockRef(lock);
        return true;
    }

    Kernel *GetKernel() const { return static_cast<Kernel *>(GetKernelObject()); }

    // A collection adopted this wrapper: its container owns the kernel
    // object from now on, and the wrapper shares the collection's lock.
    void AdoptUnder(const LcOcomLockRef &lock)
    {
        SetOwn(false);
        SetLockRef(lock);
    }

    // The kernel object behind `object` when it is a wrapper of this class
    // made (or last bound) in this process and thread; else null, or error
    // 505 when `strict`. A null `object` gives null in both modes.
    static Kernel *Unwrap(IDispatch *object, bool strict)
    {
        if (!object)
            return nullptr;
        IUnknown *itf = nullptr;
        Kernel *found = nullptr;
        // The class's interface, then the wrapper core behind it: a bound
        // wrapper of this kernel type whose lock still lets it be read.
        if (object->QueryInterface(Derived::Table().GetIID(), reinterpret_cast<void **>(&itf)) == S_OK &&
            itf) {
            const tkWrapperCore *core = Of(itf);
            if (core && core->IsUsable() && SameType(core->GetKernelType(), Derived::kKernelType) &&
                core->GetProcess() == CurrentProcess() && core->GetThread() == CurrentThread())
                found = static_cast<Kernel *>(core->GetKernelObject());
            itf->Release();
        }
        if (!found && strict)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        return found;
    }

    // Frees a kernel object the wrapper owns.
    static void DeleteOwned(Kernel *object) { delete object; }
    // A class whose kernel objects always belong to someone else (the scene
    // owns its nodes) sets this: the own flag is then kept and reported but
    // never frees anything.
    static constexpr bool kNeverOwns = false;
    // Whether the kernel object belongs to someone else (a view into
    // another object, or a node of the scene), so that a scene reset may
    // free it: such a wrapper never moves under the permanent lock.
    virtual bool ViewsOthersObject() const { return !GetOwn() || Derived::kNeverOwns; }
    // Runs before tkInit binds; nothing in the value classes.
    virtual void PreAttach(Kernel *) {}

    // ItkBase.
    HRESULT get_tkReadOnly(VARIANT_BOOL *result) override
    {
        return Guard([&] {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            *result =
                GetLockRef().GetLock()->GetType() == LcOcomLock::eREAD_ONLY ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        });
    }
    HRESULT get_tkInvalidated(VARIANT_BOOL *result) override
    {
        if (!result)
            return E_FAIL;
        LcOcomLock *lock = GetLockRef().GetLock();
        *result = !GetKernel() || !lock || !lock->IsValid() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_tkHandle(std::int32_t *result) override
    {
        return Guard([&] {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            *result = static_cast<std::int32_t>(GetObjectKey());
            return S_OK;
        });
    }
    HRESULT get_tkID(std::int32_t *result) override { return get_tkHandle(result); }
    HRESULT Xtension(VARIANT, VARIANT *) override
    {
        return Guard([&]() -> HRESULT {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
        });
    }
    HRESULT get_tkProcess(std::int32_t *result) override
    {
        return Guard([&] {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            *result = static_cast<std::int32_t>(GetProcess());
            return S_OK;
        });
    }
    HRESULT get_tkThread(std::int32_t *result) override
    {
        return Guard([&] {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            *result = static_cast<std::int32_t>(GetThread());
            return S_OK;
        });
    }
    // Binds to the object of a key another wrapper of this class handed out,
    // under the state's permanent lock, not owned. A key that finds no live
    // object of this kernel type, or a wrapper with no state, fails. So does
    // the key of an object only wrappers under renewable locks hold: bound
    // under the permanent lock, such a view would outlive the kernel object
    // a state reset deletes.
    HRESULT tkInit(std::int32_t tk_ptr, std::int32_t) override
    {
        try {
            Kernel *object = static_cast<Kernel *>(
                FindObject(static_cast<std::uint32_t>(tk_ptr), Derived::kKernelType, true));
            const LcOcomLockRef &permanent = GetLockRef().PermanentLockRef();
            if (!object || !permanent.GetLock())
                return E_FAIL;
            LcOcomLockRef keep(permanent);
            PreAttach(object);
            Attach(object, keep, false);
            return S_OK;
        } catch (...) {
            return E_FAIL;
        }
    }
    HRESULT tkInvalidate() override
    {
        return Guard([&] {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            Kernel *old = GetKernel();
            Bind(nullptr);
            if (old && GetOwn())
                FreeOwned(old);
            return S_OK;
        });
    }
    HRESULT put_tkLock(std::int32_t value) override
    {
        return Guard([&] {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            const LcOcomLockRef *other = FindLockRef(static_cast<std::uint32_t>(value));
            if (!other || !other->GetLock())
                throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
            // A view into an object that a state reset may delete keeps a
            // renewable lock: moved under a permanent one it would outlive
            // that object.
            const LcOcomLock *mine = GetLockRef().GetLock();
            if (ViewsOthersObject() && other->GetLock()->GetType() == LcOcomLock::ePERMANENT &&
                mine->GetType() != LcOcomLock::ePERMANENT)
                throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
            LcOcomLockRef copy(*other);
            SetLockRef(copy);
            return S_OK;
        });
    }
    HRESULT get_tkLock(std::int32_t *result) override
    {
        return Guard([&] {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            *result = static_cast<std::int32_t>(GetLockKey());
            return S_OK;
        });
    }
    HRESULT put_tkOwn(VARIANT_BOOL value) override
    {
        return Guard([&] {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            // Ownership is only ever given away here: a wrapper that does
            // not own its object (a view into another object, or one a
            // collection adopted) would otherwise free memory it was never
            // given.
            if (value == VARIANT_TRUE && !GetOwn() && !Derived::kNeverOwns)
                throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
            SetOwn(value == VARIANT_TRUE);
            return S_OK;
        });
    }
    HRESULT get_tkOwn(VARIANT_BOOL *result) override
    {
        return Guard([&] {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            *result = GetOwn() ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        });
    }
    HRESULT get_ObjectName(BSTR *result) override
    {
        return Guard([&] {
            GetLockRef().Check(LcOcomLock::eCHECK_READ);
            *result = SysAllocString(Derived::kObjectName);
            return S_OK;
        });
    }
    HRESULT Copy(VARIANT *result) override
    {
        return Guard([&]() -> HRESULT {
            Kernel *k = ReadKernel();
            VariantInit(result);
            if constexpr (Derived::kCopyable) {
                Derived *copy = nullptr;
                Kernel *value = new (std::nothrow) Kernel(*k);
                if (!value || CreateInstance(&copy) != S_OK) {
                    delete value;
                    throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
                }
                copy->Attach(value, GetLockRef().PermanentLockRef(), true);
                result->vt = VT_UNKNOWN;
                result->punkVal = static_cast<Interface *>(copy);
                return S_OK;
            } else {
                (void)k;
                throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
            }
        });
    }

protected:
    explicit tkWrapper(const LcAuMemberTable &table)
        : LcAuDispatchImpl<Interface>(table), tkWrapperCore(Derived::kKernelType),
          LcOcomErrorSource(CLSID_tkOpState, table.GetIID())
    {}
    ~tkWrapper() override
    {
        Kernel *old = GetKernel();
        Bind(nullptr);
        if (old && GetOwn())
            FreeOwned(old);
    }

    void *QueryOtherInterface(REFIID iid) override
    {
        if (iid == IID_ItkBase || Derived::AnswersBase(iid))
            return static_cast<Interface *>(this);
        if (iid == IID_tkWrapperCoreInternal)
            return static_cast<tkWrapperCore *>(this);
        return nullptr;
    }
    // Further interfaces a class's main interface derives from.
    static bool AnswersBase(REFIID) { return false; }

    // The read prologue: a valid lock and a bound object (513).
    Kernel *ReadKernel() const
    {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        if (!GetKernel())
            throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
        return GetKernel();
    }
    // The write prologue on a scoped write already started: validity,
    // writability and the kernel lock (513, 503, 504), then a bound object.
    Kernel *WriteKernel(const LcOcomScopedLockRef &write) const
    {
        write.Check(LcOcomLock::eCHECK_WRITE);
        if (!GetKernel())
            throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
        return GetKernel();
    }

    using LcOcomErrorSource::Guard;

private:
    static bool SameType(const char *a, const char *b) { return a == b || std::strcmp(a, b) == 0; }

    // Detaches every other wrapper of `object`, then frees it by the class's
    // rule.
    void FreeOwned(Kernel *object)
    {
        if constexpr (Derived::kNeverOwns)
            return;
        DetachAll(object, this);
        Derived::DeleteOwned(object);
    }
};
