#include "view/tkOpSelectionSet.h"

#include <ctime>
#include <new>

#include "convert/LcOcomValueConvert.h"
#include "find/tkOpFindSpec.h"
#include "find/tkOpSelection.h"
#include "selection/LcOpSelectionSetList.h"
#include "view/tkCommentsColl.h"

namespace
{
const unsigned short kEmpty[] = {0};

const unsigned short *Text(const unsigned short *value)
{
    return value ? value : kEmpty;
}

bool IsPermanent(const LcOcomLockRef &lock)
{
    const LcOcomLock *l = lock.GetLock();
    return l && l->GetType() == LcOcomLock::ePERMANENT;
}

// The paths a set holds: the explicit ones, or a search's cached result.
// The cache is mutable in the kernel; dropping it here is what the kernel
// does when the search goes stale.
LcOpSelection &HeldPaths(LcOpSelectionSet *set)
{
    return const_cast<LcOpSelection &>(set->m_content.GetExplicitSelection());
}

LcOpFindSpec &Search(LcOpSelectionSet *set)
{
    return const_cast<LcOpFindSpec &>(set->m_content.GetImplicitFindSpec());
}
} // namespace

LcOpSelectionSet *tkOpSelectionSet::NewSet()
{
    auto *set = new (std::nothrow) LcOpSelectionSet();
    if (set)
        set->m_time = static_cast<std::int64_t>(std::time(nullptr));
    return set;
}

void tkOpSelectionSet::DetachSet(LcOpSelectionSet *set, const tkWrapperCore *keep)
{
    if (!set)
        return;
    tkCommentsColl::DetachList(&set->m_comments);
    LcOpFindSpec &search = Search(set);
    tkOpFindSpec::DetachConditions(&search);
    // The set's paths begin at the set's own address (and the search's
    // selection at the search's): `keep` is kept at every one of them.
    tkWrapperCore::DetachAll(const_cast<LcOpSelection *>(&search.GetResolvedSelection()), keep);
    tkWrapperCore::DetachAll(&search, keep);
    tkWrapperCore::DetachAll(&HeldPaths(set), keep);
    tkWrapperCore::DetachAll(set, keep);
}

void tkOpSelectionSet::DeleteOwned(LcOpSelectionSet *set)
{
    DetachSet(set);
    delete set;
}

bool tkOpSelectionSet::AttachSet(LcOpSelectionSet *set, const LcOcomLockRef &lock, bool own)
{
    Attach(set, lock, own);
    m_epoch.Note(lock);
    return true;
}

LcAuPtr<IDispatch> tkOpSelectionSet::Make(LcOpSelectionSet *set, const LcOcomLockRef &lock, bool own)
{
    tkOpSelectionSet *w = nullptr;
    if (!set || CreateInstance(&w) != S_OK) {
        if (set && own)
            DeleteOwned(set);
        return {};
    }
    w->AttachSet(set, lock, own);
    return LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpSelectionSet2 *>(w));
}

void tkOpSelectionSet::TakeOver(const LcOcomLockRef &lock)
{
    SetOwn(true);
    SetLockRef(lock);
    m_epoch.Note(lock);
}

void tkOpSelectionSet::Refresh()
{
    // Only a set under the permanent lock outlives the scene its paths
    // belong to; a set of the review follows the model through its element,
    // and its wrappers answer 513 after a new scene.
    LcOpSelectionSet *set = GetKernel();
    if (!set || !m_epoch.Moved(GetLockRef()) || !IsPermanent(GetLockRef()))
        return;
    HeldPaths(set).SelectNone();
    set->m_content.InvalidateCache();
    // A search over a locator finds its paths again; one over explicit
    // paths has none left.
    LcOpFindSpec &search = Search(set);
    if (!search.IsImplicit())
        search.EditExplicitSelection()->SelectNone();
}

LcOpSelectionSet *tkOpSelectionSet::Read()
{
    LcOpSelectionSet *set = ReadKernel();
    Refresh();
    return set;
}

LcOpSelectionSet *tkOpSelectionSet::Write(const LcOcomScopedLockRef &write)
{
    LcOpSelectionSet *set = WriteKernel(write);
    Refresh();
    return set;
}

HRESULT tkOpSelectionSet::put_selection(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpSelectionSet *set = Write(write);
        // A copy first: the argument may be this set's own paths.
        LcOpSelection copy(*tkOpSelection::Argument(value));
        // The search goes: its conditions' wrappers let go first.
        tkOpFindSpec::DetachConditions(&Search(set));
        set->m_content.SetExplicitSelection(copy);
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::get_selection(IDispatch **result)
{
    return Guard([&] {
        LcOpSelectionSet *set = Read();
        *result = nullptr;
        if (set->m_content.IsImplicit()) {
            // The search's result: found now when it is stale, and read-only,
            // as the next change of the model may replace it.
            const LcOcomLockRef &readOnly = GetLockRef().ReadOnlyLockRef();
            auto &found = const_cast<LcOpSelection &>(set->m_content.GetSelection(GetLockRef().GetState()));
            if (!readOnly.GetLock() || !tkOpSelection::Make(&found, readOnly, false, result))
                return E_FAIL;
            return S_OK;
        }
        // An explicit set: what is left of a search (a search selection)
        // goes, and changes through the returned selection change the set.
        tkOpFindSpec::DetachConditions(&Search(set));
        LcOpSelection *paths = set->m_content.EditExplicitSelection();
        if (!tkOpSelection::Make(paths, GetLockRef(), false, result))
            return E_FAIL;
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::put_name(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        Write(write)->m_name.SetString(Text(value));
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::get_name(BSTR *result)
{
    return Guard([&] {
        *result = SysAllocString(Text(Read()->m_name.GetString()));
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::put_Author(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        Write(write)->m_author.SetString(Text(value));
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::get_Author(BSTR *result)
{
    return Guard([&] {
        *result = SysAllocString(Text(Read()->m_author.GetString()));
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::put_Date(VARIANT value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpSelectionSet *set = Write(write);
        std::time_t time = 0;
        if (!VariantDateToTime(value, &time))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        set->m_time = static_cast<std::int64_t>(time);
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::get_Date(VARIANT *result)
{
    return Guard([&] {
        std::time_t time = static_cast<std::time_t>(Read()->m_time);
        VariantInit(result);
        if (!TimeToVariantDate(&time, result))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::Comments(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // No set, no collection: a plain failure without error information.
    if (!GetKernel())
        return E_FAIL;
    return Guard([&]() -> HRESULT {
        LcOpSelectionSet *set = Read();
        HRESULT fill = S_OK;
        LcAuPtr<IDispatch> comments = tkCommentsColl::Make(&set->m_comments, GetLockRef(), &fill);
        if (!comments)
            return E_OUTOFMEMORY;
        *result = comments.Detach();
        return fill < 0 ? E_FAIL : S_OK;
    });
}

HRESULT tkOpSelectionSet::get_IsImplicit(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = Read()->m_content.IsImplicit() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::get_ImplicitFindSpec(IDispatch **result)
{
    return Guard([&] {
        LcOpSelectionSet *set = Read();
        *result = nullptr;
        if (!set->m_content.IsImplicit())
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // A view into the set's search: changes through it change the set,
        // so its cached result goes stale now.
        LcOpFindSpec *search = set->m_content.EditImplicitFindSpec();
        tkOpFindSpec *w = nullptr;
        if (tkOpFindSpec::CreateInstance(&w) != S_OK)
            return E_FAIL;
        w->Attach(search, GetLockRef(), false);
        *result = static_cast<ItkOpFindSpec *>(w);
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::put_ImplicitFindSpec(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpSelectionSet *set = Write(write);
        // A copy first: the argument may be this set's own search.
        LcOpFindSpec copy(*tkOpFindSpec::Argument(value));
        tkOpFindSpec::DetachConditions(&Search(set));
        set->m_content.SetImplicitFindSpec(copy);
        return S_OK;
    });
}

HRESULT tkOpSelectionSet::Copy(VARIANT *result)
{
    return Guard([&] {
        LcOpSelectionSet *set = Read();
        VariantInit(result);
        LcOpSelectionSet *copy = new (std::nothrow) LcOpSelectionSet(*set);
        LcAuPtr<IDispatch> made = Make(copy, GetLockRef().PermanentLockRef(), true);
        if (!made)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        result->vt = VT_UNKNOWN;
        result->punkVal = made.Detach();
        return S_OK;
    });
}

// The collection.

LcAuPtr<IDispatch> tkSelectionSetColl::Make(LcOpSelectionSetList *list, const LcOcomLockRef &lock,
                                            HRESULT *fill)
{
    tkSelectionSetColl *c = nullptr;
    if (CreateInstance(&c) != S_OK)
        return {};
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkSelectionSetColl *>(c));
    HRESULT hr = c->Attach(list, lock);
    if (fill)
        *fill = hr;
    return held;
}

LcOpSelectionSetList *tkSelectionSetColl::EditList() const
{
    if (!List())
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    return List();
}

HRESULT tkSelectionSetColl::FillItems()
{
    if (!List())
        return E_FAIL;
    for (int i = 0; i < List()->Size(); ++i) {
        LcAuPtr<IDispatch> w = tkOpSelectionSet::Make((*List())[i], m_lock, false);
        if (!w)
            return E_FAIL;
        CacheItem(w.Get());
    }
    return S_OK;
}

HRESULT tkSelectionSetColl::ClearItems()
{
    LcOpSelectionSetList *list = EditList();
    for (int i = 0; i < list->Size(); ++i)
        tkOpSelectionSet::DetachSet((*list)[i]);
    list->Clear();
    m_items.clear();
    return S_OK;
}

HRESULT tkSelectionSetColl::RemoveItem(std::int32_t position)
{
    LcOpSelectionSetList *list = EditList();
    Resync();
    if (position >= list->Size())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcOpSelectionSet *set = list->Remove(position);
    LcAuVariant &item = m_items[static_cast<std::size_t>(position)];
    auto *itf = item.vt == VT_DISPATCH ? dynamic_cast<ItkOpSelectionSet2 *>(item.pdispVal) : nullptr;
    auto *listed = itf ? dynamic_cast<tkOpSelectionSet *>(itf) : nullptr;
    if (listed && listed->GetKernel() == set) {
        // The set leaves the review but not memory: its listed wrapper (and
        // whoever holds it) keeps it, as a standalone set that goes with
        // the wrapper's last reference. What was handed out of it stays
        // usable until then; freeing the set detaches all of it.
        const LcOcomLockRef &permanent = m_lock.PermanentLockRef();
        listed->TakeOver(permanent.GetLock() ? permanent : m_lock);
    } else if (set) {
        // No wrapper of this collection holds it: nothing may reach it.
        tkOpSelectionSet::DeleteOwned(set);
    }
    m_items.erase(m_items.begin() + position);
    return S_OK;
}

HRESULT tkSelectionSetColl::InsertItem(std::int32_t position, IUnknown *object)
{
    LcOpSelectionSetList *list = EditList();
    Resync();
    if (position > list->Size())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    // Room first, so that a set once adopted always finds its place.
    if (!list->Reserve(list->Size() + 1))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    LcAuVariant item;
    LcOpSelectionSet *set = Adopt<tkOpSelectionSet>(object, &item);
    // Whatever was handed out of the standalone set held the permanent
    // lock, which would let it write past the review's lock: it lets go,
    // and the adopted wrapper hands out new objects under this lock.
    tkOpSelectionSet::DetachSet(set, tkWrapperCore::Of(item.pdispVal));
    list->InsertOwn(list->Begin() + position, set);
    m_items.insert(m_items.begin() + position, item);
    return S_OK;
}

HRESULT tkSelectionSetColl::ReplaceItem(std::int32_t position, IUnknown *object)
{
    EditList();
    Resync();
    if (position >= List()->Size())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    HRESULT hr = InsertItem(position, object);
    if (hr < 0)
        return hr;
    return RemoveItem(position + 1);
}

HRESULT tkSelectionSetColl::RemoveLastItem()
{
    EditList();
    Resync();
    if (m_items.empty())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    return RemoveItem(static_cast<std::int32_t>(m_items.size()) - 1);
}

HRESULT tkSelectionSetColl::AddItem(IUnknown *object)
{
    EditList();
    Resync();
    return InsertItem(List()->Size(), object);
}

void tkSelectionSetColl::Resync()
{
    const int count = List()->Size();
    bool inStep = m_items.size() == static_cast<std::size_t>(count);
    for (int i = 0; inStep && i < count; ++i) {
        const LcAuVariant &item = m_items[static_cast<std::size_t>(i)];
        const tkWrapperCore *listed = item.vt == VT_DISPATCH ? tkWrapperCore::Of(item.pdispVal) : nullptr;
        inStep = listed && listed->GetKernelObject() == static_cast<void *>((*List())[i]);
    }
    if (!inStep) {
        m_items.clear();
        FillItems();
    }
}
