#include "view/tkSavedViewsColl.h"

#include "view/tkOpGroupView.h"
#include "view/tkOpView.h"

namespace
{
template <class W>
LcAuPtr<IDispatch> Wrap(typename W::KernelType *view, const LcOcomLockRef &lock, bool own)
{
    W *w = nullptr;
    if (!view || W::CreateInstance(&w) != S_OK)
        return {};
    w->Attach(view, lock, own);
    return LcAuPtr<IDispatch>::Adopt(static_cast<typename W::InterfaceType *>(w));
}


// The insertable view behind `object` with its wrapper, tried as a named
// view, a folder, an animation and a cut; null when it is none of them.
template <class W>
bool Find(IDispatch *object, LcOpSavedView **view, tkWrapperCore **wrapper,
          void (**adopt)(tkWrapperCore *, const LcOcomLockRef &))
{
    typename W::KernelType *found = W::Unwrap(object, false);
    if (!found)
        return false;
    auto *itf = dynamic_cast<typename W::InterfaceType *>(object);
    W *w = itf ? dynamic_cast<W *>(itf) : nullptr;
    if (!w || w->GetKernel() != found)
        return false;
    *view = found;
    *wrapper = w;
    *adopt = [](tkWrapperCore *core, const LcOcomLockRef &lock) { static_cast<W *>(core)->AdoptUnder(lock); };
    return true;
}
} // namespace

LcAuPtr<IDispatch> tkSavedViewsColl::WrapView(LcOpSavedView *view, const LcOcomLockRef &lock, bool own)
{
    if (!view)
        return {};
    switch (view->GetType()) {
    case LcOpSavedView::eVIEW:
        if (auto *v = dynamic_cast<LcOpView *>(view))
            return Wrap<tkOpView>(v, lock, own);
        break;
    case LcOpSavedView::eANIM:
        if (auto *v = dynamic_cast<LcOpAnimView *>(view))
            return Wrap<tkOpAnimView>(v, lock, own);
        break;
    case LcOpSavedView::eCUT:
        if (auto *v = dynamic_cast<LcOpCutView *>(view))
            return Wrap<tkOpCutView>(v, lock, own);
        break;
    case LcOpSavedView::eFOLDER:
        if (auto *v = dynamic_cast<LcOpFolderView *>(view))
            return Wrap<tkOpFolderView>(v, lock, own);
        break;
    default:
        break;
    }
    // A plain group view, or a kind without a class of its own; never owned.
    return Wrap<tkOpSavedView>(view, lock, false);
}

LcAuPtr<IDispatch> tkSavedViewsColl::Make(LcOpGroupView *group, const LcOcomLockRef &lock, HRESULT *fill)
{
    return MakeOver(group, lock, fill);
}

LcOpGroupView *tkSavedViewsColl::EditGroup() const
{
    return static_cast<LcOpGroupView *>(EditContainer());
}

HRESULT tkSavedViewsColl::FillItems()
{
    Watch(Group());
    if (!Group())
        return E_FAIL;
    for (int i = 0; i < Group()->GetNumChildren(); ++i) {
        LcAuPtr<IDispatch> w = WrapView(Group()->GetChild(i), m_lock, false);
        if (!w)
            return E_FAIL;
        CacheItem(w.Get());
    }
    return S_OK;
}

HRESULT tkSavedViewsColl::ClearItems()
{
    LcOpGroupView *group = EditGroup();
    for (int i = 0; i < group->GetNumChildren(); ++i)
        DetachTree(group->GetChild(i));
    group->RemoveAllChildren();
    m_items.clear();
    return S_OK;
}

HRESULT tkSavedViewsColl::RemoveItem(std::int32_t position)
{
    EditGroup();
    Resync();
    if (position >= LiveCount())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcOpGroupView *group = EditGroup();
    DetachTree(group->GetChild(position));
    group->DeleteChild(position);
    m_items.erase(m_items.begin() + position);
    return S_OK;
}

HRESULT tkSavedViewsColl::InsertItem(std::int32_t position, IUnknown *object)
{
    EditGroup();
    Resync();
    if (position > LiveCount())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcOpGroupView *group = EditGroup();
    IDispatch *base = nullptr;
    if (!object || object->QueryInterface(IID_ItkBase, reinterpret_cast<void **>(&base)) != S_OK || !base)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(base);
    if (!tkReadOwn(base))
        throw LcOcomErr(LcOcomErr::eOBJECT_NOT_NEW, 0);
    LcOpSavedView *view = nullptr;
    tkWrapperCore *wrapper = nullptr;
    void (*adopt)(tkWrapperCore *, const LcOcomLockRef &) = nullptr;
    if (!Find<tkOpView>(base, &view, &wrapper, &adopt) &&
        !Find<tkOpFolderView>(base, &view, &wrapper, &adopt) &&
        !Find<tkOpAnimView>(base, &view, &wrapper, &adopt) &&
        !Find<tkOpCutView>(base, &view, &wrapper, &adopt))
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    // A group put into itself or below itself would own itself: refused.
    for (const LcOpSavedView *up = group; up; up = up->GetParent()) {
        if (up == view)
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
    }
    IDispatch *dispatch = nullptr;
    if (object->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch)) != S_OK || !dispatch)
        return E_FAIL;
    LcAuPtr<IDispatch> item = LcAuPtr<IDispatch>::Adopt(dispatch);
    if (!group->InsertChild(position, view))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    // The group owns the view now; the script's wrapper writes into it
    // under this collection's lock. Whatever was handed out of the view
    // before (its anonymous view, comments, children) held the standalone
    // view's permanent lock, which would outlive the tree: it lets go, and
    // the adopted wrapper hands out new objects under this lock.
    DetachTree(view, wrapper);
    adopt(wrapper, m_lock);
    CacheItem(item.Get(), static_cast<std::size_t>(position));
    return S_OK;
}

std::int32_t tkSavedViewsColl::LiveCount() const
{
    return Group()->GetNumChildren();
}

const void *tkSavedViewsColl::LiveElement(std::int32_t index) const
{
    return Group()->GetChild(index);
}
