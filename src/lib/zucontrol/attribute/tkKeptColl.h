// tkKeptColl: the shared part of the collections over a kernel vector that
// another kernel object may hold (a property or hyperlink attribute). Show
// takes a count on that holder, so the vector lives as long as the
// collection does, and watches the vector: when it is deleted first
// (tkContainerWatch::Gone), the collection becomes empty and holds no vector.
//
//     class tkURLColl : public tkKeptColl<tkURLColl, ItkURLColl> { … };
#pragma once

#include "collection/tkCollImpl.h"
#include "object/LcOaBase.h"
#include "view/tkContainerWatch.h"

template <class Derived, class Interface>
class tkKeptColl : public tkCollImpl<Derived, Interface>, public tkContainerWatch
{
protected:
    tkKeptColl() = default;
    ~tkKeptColl() override
    {
        // Stop watching first: letting go of the holder may delete the vector.
        Watch(nullptr);
        if (m_keep)
            m_keep->Unref();
    }

    // Shows `container` under `lock`, held by `keep` when given.
    HRESULT ShowKept(void *container, const LcOcomLockRef &lock, LcOaBase *keep)
    {
        Watch(nullptr);
        if (keep)
            keep->Ref();
        if (m_keep)
            m_keep->Unref();
        m_keep = keep;
        this->m_container = container;
        Watch(container);
        return this->Attach(container, lock);
    }

    void ContainerGone() override
    {
        this->m_container = nullptr;
        this->m_items.clear();
    }

private:
    LcOaBase *m_keep = nullptr;
};
