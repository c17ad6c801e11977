/*
 * Keeps two sequences in step: the kernel list and m_items, which caches one wrapper per comment
 * at the same index. A fill registers with the container watch first, then wraps the comments in
 * list order. Each change begins with EditList; inserting and removing also call Resync before
 * they test the position, then alter both sequences. Ownership of a comment passes between the
 * list and its wrapper along the way.
 */
#include "view/tkCommentsColl.h"

#include "view/tkOpComment.h"

LcAuPtr<IDispatch> tkCommentsColl::Make(LcOpCommentList *list, const LcOcomLockRef &lock, HRESULT *fill)
{
    return MakeOver(list, lock, fill);
}

void tkCommentsColl::DetachList(LcOpCommentList *list)
{
    if (!list)
        return;
    tkContainerWatch::Gone(list);
    for (int i = 0; i < list->Size(); ++i)
        tkWrapperCore::DetachAll((*list)[i], nullptr);
}

LcOpCommentList *tkCommentsColl::EditList() const
{
    return static_cast<LcOpCommentList *>(EditContainer());
}

HRESULT tkCommentsColl::FillItems()
{
    // Comes before the null test, so that a fill without a list still drops an earlier
    // registration.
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
    // Positions count from zero: with three comments, 2 is the last one accepted here, while
    // InsertItem also takes 3, which appends.
    if (position >= LiveCount())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcOpComment *comment = EditList()->Remove(position);
    LcAuVariant &item = m_items[static_cast<std::size_t>(position)];
    auto *listed = item.vt == VT_DISPATCH ? dynamic_cast<tkOpComment *>(item.pdispVal) : nullptr;
    // The cached item may hold something else, so the wrapper takes ownership only when it refers
    // to the very comment just removed.
    if (listed && listed->GetKernel() == comment) {
        // Without a permanent lock the comment stays under the collection's own lock.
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

std::int32_t tkCommentsColl::LiveCount() const
{
    return List()->Size();
}

const void *tkCommentsColl::LiveElement(std::int32_t index) const
{
    return (*List())[index];
}
