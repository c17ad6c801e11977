#include "view/tkCommentsColl.h"

#include "view/tkOpComment.h"

LcAuPtr<IDispatch> tkCommentsColl::Make(LcOpCommentList *list, const LcOcomLockRef &lock, HRESULT *fill)
{
    tkCommentsColl *c = nullptr;
    if (CreateInstance(&c) != S_OK)
        return {};
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkCommentsColl *>(c));
    HRESULT hr = c->Attach(list, lock);
    if (fill)
        *fill = hr;
    return held;
}

void tkCommentsColl::DetachList(LcOpCommentList *list)
{
    if (!list)
        return;
    tkContainerWatch::Gone(list);
    for (int i = 0; i < list->Size(); ++i)
        tkWrapperCore::DetachAll((*list)[i], nullptr);
}

void tkCommentsColl::ContainerGone()
{
    LcOcomLockRef keep(m_lock);
    Attach(nullptr, keep);
}

LcOpCommentList *tkCommentsColl::EditList() const
{
    if (!List())
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    return List();
}

HRESULT tkCommentsColl::FillItems()
{
    Watch(List());
    if (!List())
        return E_FAIL;
    for (int i = 0; i < List()->Size(); ++i) {
        LcOpComment *comment = (*List())[i];
        tkOpComment *w = nullptr;
        if (!comment || tkOpComment::CreateInstance(&w) != S_OK)
            return E_FAIL;
        w->Attach(comment, m_lock, false);
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpComment *>(w));
        CacheItem(held.Get());
    }
    return S_OK;
}

HRESULT tkCommentsColl::ClearItems()
{
    EditList();
    for (int i = 0; i < List()->Size(); ++i)
        tkWrapperCore::DetachAll((*List())[i], nullptr);
    List()->Clear();
    m_items.clear();
    return S_OK;
}

HRESULT tkCommentsColl::RemoveItem(std::int32_t position)
{
    EditList();
    Resync();
    if (position >= LiveCount())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcOpComment *comment = EditList()->Remove(position);
    LcAuVariant &item = m_items[static_cast<std::size_t>(position)];
    auto *listed = item.vt == VT_DISPATCH ? dynamic_cast<tkOpComment *>(item.pdispVal) : nullptr;
    if (listed && listed->GetKernel() == comment) {
        const LcOcomLockRef &permanent = m_lock.PermanentLockRef();
        listed->TakeOver(permanent.GetLock() ? permanent : m_lock);
    } else {
        // No wrapper of this list holds it: nothing may reach it any more.
        tkWrapperCore::DetachAll(comment, nullptr);
        delete comment;
    }
    m_items.erase(m_items.begin() + position);
    return S_OK;
}

HRESULT tkCommentsColl::InsertItem(std::int32_t position, IUnknown *object)
{
    EditList();
    Resync();
    if (position > LiveCount())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    // Room first, so that a comment once adopted always finds its place.
    if (!EditList()->Reserve(List()->Size() + 1))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    LcAuVariant item;
    LcOpComment *comment = Adopt<tkOpComment>(object, &item);
    List()->InsertOwn(List()->Begin() + position, comment);
    m_items.insert(m_items.begin() + position, item);
    return S_OK;
}

HRESULT tkCommentsColl::ReplaceItem(std::int32_t position, IUnknown *object)
{
    EditList();
    Resync();
    if (position >= LiveCount())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    HRESULT hr = InsertItem(position, object);
    if (hr < 0)
        return hr;
    return RemoveItem(position + 1);
}

std::int32_t tkCommentsColl::LiveCount() const
{
    return List()->Size();
}

void tkCommentsColl::Resync()
{
    bool inStep = m_items.size() == static_cast<std::size_t>(LiveCount());
    for (std::int32_t i = 0; inStep && i < LiveCount(); ++i) {
        const LcAuVariant &item = m_items[static_cast<std::size_t>(i)];
        auto *listed = item.vt == VT_DISPATCH ? dynamic_cast<tkWrapperCore *>(item.pdispVal) : nullptr;
        inStep = listed && listed->GetKernelObject() == static_cast<void *>((*List())[i]);
    }
    if (!inStep) {
        m_items.clear();
        FillItems();
    }
}

HRESULT tkCommentsColl::RemoveLastItem()
{
    EditList();
    Resync();
    if (m_items.empty())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    return RemoveItem(static_cast<std::int32_t>(m_items.size()) - 1);
}

HRESULT tkCommentsColl::AddItem(IUnknown *object)
{
    EditList();
    Resync();
    return InsertItem(LiveCount(), object);
}
