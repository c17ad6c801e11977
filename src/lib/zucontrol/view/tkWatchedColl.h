// tkWatchedColl: the shared part of the collections over a kernel container
// that other collections may change and that may go away under them (the
// comments of an owner, the children of a saved-view group).
//
// Another collection over the same container may have changed it since this
// one was filled: a change first fills the items again when they no longer
// match the container, so that an index always names the element it shows
// now, and never one beyond the container. When the container goes
// (tkContainerWatch::Gone), the collection lets go of it and a change answers
// 513 from then on.
//
// A class derives as
//
//     class tkCommentsColl : public tkWatchedColl<tkCommentsColl, ItkCommentsColl> { … };
//
// gives LiveCount and LiveElement, watches its container in FillItems and
// provides ClearItems, RemoveItem and InsertItem; adding, replacing and
// removing the last item are made of those here.
#pragma once

#include <cstdint>

#include "collection/tkCollImpl.h"
#include "view/tkContainerWatch.h"
#include "wrapper/tkWrapperCore.h"

template <class Derived, class Interface>
class tkWatchedColl : public tkCollImpl<Derived, Interface>, public tkContainerWatch
{
protected:
    using Base = tkCollImpl<Derived, Interface>;

    tkWatchedColl() = default;
    ~tkWatchedColl() override = default;

    // A new collection over `container` under `lock`; null when it cannot be
    // made. `fill` receives the fill's result.
    static LcAuPtr<IDispatch> MakeOver(void *container, const LcOcomLockRef &lock, HRESULT *fill)
    {
        Derived *c = nullptr;
        if (Base::CreateInstance(&c) != S_OK)
            return {};
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<Interface *>(c));
        HRESULT hr = c->Attach(container, lock);
        if (fill)
            *fill = hr;
        return held;
    }

    // The number of elements of the container now, and the element at
    // `index` (below that number).
    virtual std::int32_t LiveCount() const = 0;
    virtual const void *LiveElement(std::int32_t index) const = 0;

    // The container of a change (513 once it went).
    void *EditContainer() const
    {
        if (!this->m_container)
            throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
        return this->m_container;
    }

    void Resync()
    {
        bool inStep = this->m_items.size() == static_cast<std::size_t>(LiveCount());
        for (std::int32_t i = 0; inStep && i < LiveCount(); ++i) {
            const LcAuVariant &item = this->m_items[static_cast<std::size_t>(i)];
            auto *listed = item.vt == VT_DISPATCH ? dynamic_cast<tkWrapperCore *>(item.pdispVal) : nullptr;
            inStep = listed && listed->GetKernelObject() == LiveElement(i);
        }
        if (!inStep) {
            this->m_items.clear();
            this->FillItems();
        }
    }

    HRESULT RemoveLastItem() override
    {
        EditContainer();
        Resync();
        if (this->m_items.empty())
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        return this->RemoveItem(static_cast<std::int32_t>(this->m_items.size()) - 1);
    }

    HRESULT ReplaceItem(std::int32_t position, IUnknown *object) override
    {
        EditContainer();
        Resync();
        if (position >= LiveCount())
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        HRESULT hr = this->InsertItem(position, object);
        if (hr < 0)
            return hr;
        return this->RemoveItem(position + 1);
    }

    HRESULT AddItem(IUnknown *object) override
    {
        EditContainer();
        Resync();
        return this->InsertItem(LiveCount(), object);
    }

    void ContainerGone() override
    {
        LcOcomLockRef keep(this->m_lock);
        this->Attach(nullptr, keep);
    }
};
