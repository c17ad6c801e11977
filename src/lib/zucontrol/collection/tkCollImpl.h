// tkCollImpl: the members every automation collection shares, over a cache
// of its items (one wrapper per element of a kernel container, made when the
// collection is attached) and the lock reference it shares with its maker
// and with every wrapper it makes. A class derives as
//
//     class tkLPos3fColl : public tkCollImpl<tkLPos3fColl, ItkLPos3fColl> { … };
//
// gives `Table()` and overrides the class operations it provides; the others
// raise 506. Indices of the members are one-based, those of the class
// operations zero-based. Class operations run inside the member's guard and
// prologue and report failures by throwing LcOcomErr or by a failure HRESULT.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "ItkCollBase.h"
#include "collection/tkCollEnum.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "error/LcOcomErrorSource.h"
#include "lock/LcOcomLockRef.h"
#include "variant/LcAuVariant.h"
#include "wrapper/tkWrapper.h"

// The tkOwn of an automation wrapper (500 when it cannot be read).
inline bool tkReadOwn(IDispatch *object)
{
    constexpr DISPID kTkOwn = 1610743818;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    LcAuVariant own;
    EXCEPINFO info = {};
    HRESULT hr = object->Invoke(kTkOwn, DISPATCH_PROPERTYGET, &none, &own, &info, nullptr);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    LcAuSetErrorInfo(nullptr);
    if (hr != S_OK || own.vt != VT_BOOL)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return own.boolVal == VARIANT_TRUE;
}

template <class Derived, class Interface>
class tkCollImpl : public LcAuDispatchImpl<Interface>, protected LcOcomErrorSource
{
public:
    // A new collection with an empty cache, no container and no lock,
    // holding one reference for the caller.
    static HRESULT CreateInstance(Derived **out)
    {
        if (!out)
            return E_POINTER;
        *out = new (std::nothrow) Derived();
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // Shows `container` under `lock` (the maker's, shared from now on):
    // empties the cache and fills it again; answers the fill's result. Items
    // appended before a failing fill stay.
    HRESULT Attach(void *container, const LcOcomLockRef &lock)
    {
        m_container = container;
        m_items.clear();
        m_lock = lock;
        return Guard([&] { return FillItems(); });
    }

    const LcOcomLockRef &GetLockRef() const { return m_lock; }
    std::size_t GetCount() const { return m_items.size(); }

    // ItkCollBase.
    HRESULT get_ReadOnly(VARIANT_BOOL *result) override
    {
        if (!result)
            return E_POINTER;
        const LcOcomLock *lock = m_lock.GetLock();
        *result = lock && lock->GetType() == LcOcomLock::eREAD_ONLY ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Count(std::int32_t *result) override
    {
        return Guard([&] {
            m_lock.Check(LcOcomLock::eCHECK_READ);
            if (!result)
                return E_POINTER;
            *result = static_cast<std::int32_t>(m_items.size());
            return S_OK;
        });
    }
    HRESULT get_Item(VARIANT vIndex, VARIANT *result) override
    {
        return Guard([&] {
            m_lock.Check(LcOcomLock::eCHECK_READ);
            if (!result)
                return E_POINTER;
            VariantInit(result);
            result->vt = VT_UNKNOWN;
            result->punkVal = nullptr;
            std::size_t position = 0;
            // A key the class's lookup reports as absent answers the null
            // object rather than an error.
            if (!Resolve(vIndex, &position))
                return S_OK;
            VariantClear(result);
            VariantCopy(result, &m_items[position]);
            return S_OK;
        });
    }
    HRESULT put_Item(VARIANT vIndex, VARIANT value) override
    {
        return Guard([&] {
            LcOcomScopedLockRef write(m_lock);
            write.Check(LcOcomLock::eCHECK_WRITE);
            LcAuVariant object;
            if (VariantChangeType(&object, &value, 0, VT_UNKNOWN) != S_OK || object.vt != VT_UNKNOWN ||
                !object.punkVal)
                return E_INVALIDARG;
            std::size_t position = 0;
            if (!Resolve(vIndex, &position))
                throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
            return ReplaceItem(static_cast<std::int32_t>(position), object.punkVal);
        });
    }
    HRESULT get__NewEnum(IUnknown **result) override
    {
        return Guard([&] {
            m_lock.Check(LcOcomLock::eCHECK_READ);
            if (!result)
                return E_POINTER;
            *result = tkCollEnum::Make(m_items);
            return *result ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT Clear() override
    {
        return Write([&] { return ClearItems(); });
    }
    HRESULT Remove(std::int32_t ndx) override
    {
        return Write([&] { return RemoveItem(CheckIndex(ndx)); });
    }
    HRESULT RemoveLast() override
    {
        return Write([&] { return RemoveLastItem(); });
    }
    HRESULT Replace(std::int32_t ndx, IUnknown *p_newVal) override
    {
        return Guard([&] {
            LcOcomScopedLockRef write(m_lock);
            write.Check(LcOcomLock::eCHECK_WRITE);
            return ReplaceItem(CheckIndex(ndx), p_newVal);
        });
    }
    HRESULT Insert(std::int32_t ndx, IUnknown *p_newVal) override
    {
        return Write([&] { return InsertItem(CheckIndex(ndx), p_newVal); });
    }
    HRESULT Add(IUnknown *p_newVal) override
    {
        return Write([&] { return AddItem(p_newVal); });
    }
    HRESULT Last(VARIANT *result) override
    {
        return Guard([&] {
            m_lock.Check(LcOcomLock::eCHECK_READ);
            if (!result)
                return E_POINTER;
            VariantInit(result);
            HRESULT hr = LastItem(result);
            return hr < 0 ? hr : S_OK;
        });
    }

protected:
    tkCollImpl()
        : LcAuDispatchImpl<Interface>(Derived::Table()),
          LcOcomErrorSource(CLSID_tkOpState, Derived::Table().GetIID())
    {}
    ~tkCollImpl() override = default;

    void *QueryOtherInterface(REFIID iid) override
    {
        // Every collection interface repeats the shared members in the same
        // order, so the object's own interface serves as the shared one.
        if (iid == IID_ItkCollBase)
            return static_cast<Interface *>(this);
        return nullptr;
    }

    // The class operations. Positions are zero-based and already checked
    // against the cache where the member checks them.
    virtual HRESULT FillItems() { throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0); }
    virtual HRESULT ClearItems() { throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0); }
    virtual HRESULT RemoveItem(std::int32_t) { throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0); }
    virtual HRESULT RemoveLastItem() { throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0); }
    virtual HRESULT InsertItem(std::int32_t, IUnknown *) { throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0); }
    virtual HRESULT LastItem(VARIANT *result)
    {
        if (m_items.empty())
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        return VariantCopy(result, &m_items.back());
    }
    virtual HRESULT ReplaceItem(std::int32_t, IUnknown *) { throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0); }
    virtual HRESULT KeyToIndex(const VARIANT &, std::int32_t *index)
    {
        *index = -1;
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    }
    virtual HRESULT AddItem(IUnknown *) { throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0); }

    // The RemoveLastItem of the classes that provide one.
    HRESULT RemoveLastCommon()
    {
        if (m_items.empty())
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        return RemoveItem(static_cast<std::int32_t>(m_items.size() - 1));
    }

    // Appends (or inserts at `position`) a cached item for `wrapper`.
    void CacheItem(IDispatch *wrapper, std::size_t position)
    {
        LcAuVariant item;
        item.vt = VT_DISPATCH;
        item.pdispVal = wrapper;
        wrapper->AddRef();
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), item);
    }
    void CacheItem(IDispatch *wrapper) { CacheItem(wrapper, m_items.size()); }

    // Adopts a standalone object of the element class `Element`: it must be
    // an automation wrapper (505), own its kernel object (510) and be a
    // wrapper of `Element` of this process and thread (505). Only then is it
    // changed: it no longer owns its kernel object (the container takes it)
    // and shares the collection's lock. Answers the kernel object; `item`
    // receives the cached item to insert.
    template <class Element>
    typename Element::KernelType *Adopt(IUnknown *object, LcAuVariant *item)
    {
        IDispatch *base = nullptr;
        if (!object || object->QueryInterface(IID_ItkBase, reinterpret_cast<void **>(&base)) != S_OK || !base)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(base);
        if (!tkReadOwn(base))
            throw LcOcomErr(LcOcomErr::eOBJECT_NOT_NEW, 0);
        typename Element::KernelType *kernel = Element::Unwrap(base, true);
        auto *itf = dynamic_cast<typename Element::InterfaceType *>(base);
        Element *element = itf ? dynamic_cast<Element *>(itf) : nullptr;
        if (!kernel || !element || element->GetKernel() != kernel)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        element->AdoptUnder(m_lock);
        item->vt = VT_DISPATCH;
        item->pdispVal = static_cast<IDispatch *>(itf);
        item->pdispVal->AddRef();
        return kernel;
    }

    void *m_container = nullptr;
    std::vector<LcAuVariant> m_items;
    LcOcomLockRef m_lock;

    using LcOcomErrorSource::Guard;

private:
    // The write prologue around a class operation whose failure HRESULT is
    // the member's result; any other result becomes S_OK.
    template <class Body>
    HRESULT Write(Body &&body)
    {
        return Guard([&] {
            LcOcomScopedLockRef write(m_lock);
            write.Check(LcOcomLock::eCHECK_WRITE);
            HRESULT hr = body();
            return hr < 0 ? hr : S_OK;
        });
    }

    // A one-based member index as a zero-based position (507 outside 1..count).
    std::int32_t CheckIndex(std::int32_t ndx) const
    {
        if (ndx < 1 || static_cast<std::size_t>(ndx) > m_items.size())
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        return ndx - 1;
    }

    // The zero-based position of an Item index: a number (a numeric string
    // included) is one-based; anything else is a key of the class's lookup.
    // False (nothing raised) when the lookup answers that no element has
    // the key; a lookup that fails raises 507 unless it raised its own
    // error.
    bool Resolve(const VARIANT &index, std::size_t *out)
    {
        LcAuVariant number;
        std::int64_t position;
        if (VariantChangeType(&number, &index, 0, VT_I4) == S_OK && number.vt == VT_I4) {
            position = number.lVal;
            if (position < 1)
                throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        } else {
            std::int32_t found = -1;
            if (KeyToIndex(index, &found) < 0 || found < -1)
                throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
            if (found == -1)
                return false;
            position = static_cast<std::int64_t>(found) + 1;
        }
        if (static_cast<std::uint64_t>(position) > m_items.size())
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        *out = static_cast<std::size_t>(position - 1);
        return true;
    }
};
