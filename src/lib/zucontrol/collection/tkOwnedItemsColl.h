// tkOwnedItemsColl: a one-based collection over a vector that owns its
// kernel objects (an LcUOwnPtrVector), each shown through a wrapper of the
// class `Item`.
//
// Clear deletes the objects after detaching every wrapper of them (and of
// their parts, through Derived::DetachParts), so those wrappers answer 513
// instead of reaching freed memory. Remove hands an object it takes out to
// the collection's wrapper of it, which owns it from then on as a
// standalone object under the permanent lock. Insert, Replace and Add adopt
// standalone wrappers only. The collection holds the wrapper whose object
// holds the vector: a change after that object went (released or
// invalidated) answers 513, and the cache is brought back in step when
// another collection over the same vector changed it.
#pragma once

#include "collection/tkCollImpl.h"

template <class Derived, class Interface, class Item, class Vector>
class tkOwnedItemsColl : public tkCollImpl<Derived, Interface>
{
public:
    using KernelItem = typename Item::KernelType;
    using ItemInterface = typename Item::InterfaceType;

    // Makes a collection over `vector` for the owner `ownerWrapper` (whose
    // kernel object `ownerObject` holds the vector; both may be null for a
    // vector of no wrapper's object) under `lock`, hands its interface to
    // `result` and answers the fill's result.
    template <class Owner>
    static HRESULT Make(Owner *ownerWrapper, void *ownerObject, Vector *vector, const LcOcomLockRef &lock,
                        IDispatch **result)
    {
        Derived *coll = nullptr;
        if (!result || Derived::CreateInstance(&coll) != S_OK)
            return E_FAIL;
        IUnknown *hold = nullptr;
        if (ownerWrapper)
            hold = static_cast<typename Owner::InterfaceType *>(ownerWrapper);
        coll->SetOwner(ownerWrapper, hold, ownerObject);
        *result = static_cast<Interface *>(coll);
        return coll->Attach(vector, lock);
    }

    // The wrapper whose kernel object holds the vector, and that object:
    // held while the collection lives and checked before every change.
    void SetOwner(tkWrapperCore *owner, IUnknown *hold, void *ownerObject)
    {
        if (hold)
            hold->AddRef();
        if (m_hold)
            m_hold->Release();
        m_owner = owner;
        m_hold = hold;
        m_owner_object = ownerObject;
    }

    // Detaches the wrappers of an object's parts before the object goes;
    // a collection whose objects have parts with wrappers hides this.
    static void DetachParts(KernelItem *) {}

protected:
    ~tkOwnedItemsColl() override
    {
        this->m_items.clear();
        if (m_hold)
            m_hold->Release();
    }

    HRESULT FillItems() override
    {
        Vector *v = Items();
        if (!v)
            return E_FAIL;
        for (int i = 0; i < v->Size(); ++i) {
            KernelItem *object = (*v)[i];
            Item *w = nullptr;
            if (!object || Item::CreateInstance(&w) != S_OK)
                return E_FAIL;
            w->Attach(object, this->m_lock, false);
            LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItemInterface *>(w));
            this->CacheItem(held.Get());
        }
        return S_OK;
    }

    HRESULT ClearItems() override
    {
        Vector *v = Live();
        // Every wrapper of an object that goes, or of one of its parts,
        // answers 513 from now on.
        for (int i = 0; i < v->Size(); ++i) {
            Derived::DetachParts((*v)[i]);
            tkWrapperCore::DetachAll((*v)[i], nullptr);
        }
        v->Clear();
        this->m_items.clear();
        return S_OK;
    }

    HRESULT RemoveItem(std::int32_t position) override
    {
        Vector *v = Live();
        if (position < 0 || position >= v->Size())
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        Item *w = CachedAt(static_cast<std::size_t>(position));
        KernelItem *object = v->Remove(position);
        if (!w) {
            Derived::DetachParts(object);
            tkWrapperCore::DetachAll(object, nullptr);
            delete object;
            this->m_items.erase(this->m_items.begin() + position);
            return S_OK;
        }
        // The object leaves the vector alive: the collection's wrapper of it
        // owns it from now on, as a standalone object. The cached item goes
        // only afterwards, since it may hold the last reference to that
        // wrapper, which then deletes the object with it.
        const LcOcomLockRef &permanent = this->m_lock.PermanentLockRef();
        LcOcomLockRef keep(permanent.GetLock() ? permanent : this->m_lock);
        w->Attach(object, keep, true);
        this->m_items.erase(this->m_items.begin() + position);
        return S_OK;
    }

    HRESULT RemoveLastItem() override { return this->RemoveLastCommon(); }

    HRESULT InsertItem(std::int32_t position, IUnknown *object) override
    {
        Vector *v = Live();
        if (position < 0 || position > v->Size())
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        LcAuVariant item;
        KernelItem *kernel = this->template Adopt<Item>(object, &item);
        if (!v->InsertOwn(v->Begin() + position, kernel)) {
            // Not taken: the wrapper keeps its object.
            auto *w = dynamic_cast<Item *>(static_cast<ItemInterface *>(item.pdispVal));
            LcOcomLockRef keep(this->m_lock.PermanentLockRef());
            if (w)
                w->Attach(kernel, keep, true);
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        this->m_items.insert(this->m_items.begin() + position, item);
        return S_OK;
    }

    HRESULT ReplaceItem(std::int32_t position, IUnknown *object) override
    {
        InsertItem(position, object);
        return RemoveItem(position + 1);
    }

    HRESULT AddItem(IUnknown *object) override { return InsertItem(Live()->Size(), object); }

    Vector *Items() const { return static_cast<Vector *>(this->m_container); }

    // The vector, once its owner is known to still hold it (513 otherwise);
    // the cache is brought back in step with it when another collection
    // changed it meanwhile.
    Vector *Live()
    {
        if (!Items() || (m_owner && m_owner->GetKernelObject() != m_owner_object))
            throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
        Vector *v = Items();
        bool inStep = this->m_items.size() == static_cast<std::size_t>(v->Size());
        for (std::size_t i = 0; inStep && i < this->m_items.size(); ++i) {
            Item *w = CachedAt(i);
            inStep = w && w->GetKernel() == (*v)[static_cast<int>(i)];
        }
        if (!inStep) {
            this->m_items.clear();
            if (FillItems() != S_OK)
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        return v;
    }

    Item *CachedAt(std::size_t i) const
    {
        const VARIANT &item = this->m_items[i];
        if (item.vt != VT_DISPATCH || !item.pdispVal)
            return nullptr;
        return dynamic_cast<Item *>(static_cast<ItemInterface *>(item.pdispVal));
    }

private:
    tkWrapperCore *m_owner = nullptr;
    IUnknown *m_hold = nullptr;
    void *m_owner_object = nullptr;
};
