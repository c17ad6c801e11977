/*
 * Lets scripts read and edit hyperlinks, singly or as lists held by an attribute or an override.
 * Property reads go through ReadKernel, and writes take a scoped lock and go through WriteKernel.
 * A collection keeps one wrapper per hyperlink in m_items, at the same index as in the kernel
 * list, and the wrappers it fills in do not own their hyperlinks. For that reason, code that
 * deletes hyperlinks first detaches the wrappers that point at them.
 */
#include "attribute/tkURL.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "collection/tkLPos3fColl.h"
#include "attribute/tkAttrText.h"
#include "convert/LcOcomValueConvert.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "name/LcOaName.h"
#include "object/LcOaBase.h"
#include "resource/LcUResource.h"

namespace
{
// Null and empty text share one path, so a missing name and an empty one look the same to a
// script. The caller owns the returned string.
BSTR FromUtf8(const char *text)
{
    if (!text || !*text)
        return NewTextBstr(nullptr);
    BSTR b = nullptr;
    if (!LcAuUtf8ToBstr(text, std::char_traits<char>::length(text), &b))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return b;
}

} // namespace

// tkURL.

void tkURL::DetachViews(LcOaURLDef *link)
{
    if (!link)
        return;
    // Attachment points live inside the hyperlink and are wrapped by their own address, so they
    // have to be detached while `link` still exists. The cast only removes const to form that
    // address.
    for (int i = 0; i < link->GetNumAttachmentPoints(); ++i)
        tkWrapperCore::DetachAll(const_cast<LcLPos3f *>(&link->GetAttachmentPoint(i)), nullptr);
    tkWrapperCore::DetachAll(link, nullptr);
    tkLPos3fColl::DefGone(link);
}

void tkURL::DeleteOwned(LcOaURLDef *link)
{
    DetachViews(link);
    delete link;
}

HRESULT tkURL::get_name(BSTR *result)
{
    return Guard([&] {
        *result = NewTextBstr(ReadKernel()->GetName());
        return S_OK;
    });
}

HRESULT tkURL::put_name(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        // A null BSTR is a script's empty string, so it is stored as empty text.
        WriteKernel(write)->SetName(value ? value : kEmptyText);
        return S_OK;
    });
}

HRESULT tkURL::get_URL(BSTR *result)
{
    return Guard([&] {
        *result = NewTextBstr(ReadKernel()->GetURL());
        return S_OK;
    });
}

HRESULT tkURL::put_URL(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetURL(value ? value : kEmptyText);
        return S_OK;
    });
}

HRESULT tkURL::get_CategoryUserName(BSTR *result)
{
    return Guard([&] {
        const LcOaName *category = ReadKernel()->GetCategory();
        *result = NewTextBstr(category ? category->GetUserNameA() : nullptr);
        return S_OK;
    });
}

HRESULT tkURL::get_CategoryInternalName(BSTR *result)
{
    return Guard([&] {
        // A hyperlink may have no category; both category getters then answer as for missing text.
        // The internal name is UTF-8 and needs converting, unlike the user name.
        const LcOaName *category = ReadKernel()->GetCategory();
        *result = FromUtf8(category ? category->GetInternalName() : nullptr);
        return S_OK;
    });
}

HRESULT tkURL::SetCategory(BSTR user_name, BSTR internal_name)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOaURLDef *link = WriteKernel(write);
        std::string internal;
        if (internal_name && !LcAuBstrToUtf8(internal_name, &internal))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        std::u16string user;
        if (user_name)
            user.assign(reinterpret_cast<const char16_t *>(user_name), SysStringLen(user_name));
        // At least one name must be given, since each missing one is filled in from the other name
        // or from a default.
        if (user.empty() && internal.empty())
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // With no user name and the internal name "abc", the resource text for "abc" is used if
        // there is one; otherwise the user name becomes "abc" itself.
        if (user.empty()) {
            // The internal name's localised text, else the name itself.
            const unsigned short *text = LcUResource::FindString(internal.c_str());
            if (text && *text) {
                user = reinterpret_cast<const char16_t *>(text);
            } else {
                BSTR b = FromUtf8(internal.c_str());
                user.assign(reinterpret_cast<const char16_t *>(b), SysStringLen(b));
                SysFreeString(b);
            }
            if (user.empty())
                user = u"????";
        }
        // Empty here only when a user name was given, because both being empty was refused above.
        if (internal.empty())
            internal = LcOaURLDef::DefaultCategoryInternalName();
        // The category is a name object from the state's dictionary, so the hyperlink is changed
        // only after that lookup has succeeded.
        LcOaName *name =
            FindStateName(GetLockRef().GetState(), reinterpret_cast<const unsigned short *>(user.c_str()),
                          internal.c_str());
        if (!name)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        link->SetCategory(name);
        return S_OK;
    });
}

HRESULT tkURL::AttachmentPoints(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // Works on plain result codes outside Guard: a wrapper without a kernel object answers E_FAIL.
    LcOaURLDef *link = GetKernel();
    if (!link)
        return E_FAIL;
    tkLPos3fColl *coll = nullptr;
    if (tkLPos3fColl::CreateInstance(&coll) != S_OK)
        return E_FAIL;
    *result = static_cast<IDispatch *>(coll);
    // The points are shown under this hyperlink's lock. `result` is already set, so the caller
    // must release the collection even when Attach fails.
    return coll->Attach(link, GetLockRef());
}

// tkURLColl.

HRESULT tkURLColl::Show(LcOaURLDefVector *links, const LcOcomLockRef &lock, LcOaBase *keep)
{
    return ShowKept(links, lock, keep);
}

void tkURLColl::ListGone(LcOaURLDefVector *links)
{
    if (!links)
        return;
    // Walks the list to reach its hyperlinks, so it must run before the list is deleted. The
    // collections over the list are told last.
    for (int i = 0; i < links->Size(); ++i)
        tkURL::DetachViews(links->Get(i));
    tkContainerWatch::Gone(links);
}

HRESULT tkURLColl::FillItems()
{
    LcOaURLDefVector *links = Links();
    if (!links)
        return E_FAIL;
    for (int i = 0; i < links->Size(); ++i) {
        LcOaURLDef *link = links->Get(i);
        tkURL *w = nullptr;
        // A null entry or a failed wrapper stops the fill; items pushed earlier stay in m_items.
        if (!link || tkURL::CreateInstance(&w) != S_OK)
            return E_FAIL;
        // The wrapper borrows the hyperlink, which still belongs to the list, and shares the
        // collection's lock.
        w->Attach(link, m_lock, false);
        LcAuVariant item;
        item.vt = VT_DISPATCH;
        item.pdispVal = static_cast<IDispatch *>(w);
        m_items.push_back(std::move(item));
    }
    return S_OK;
}

HRESULT tkURLColl::ClearItems()
{
    LcOaURLDefVector *links = Links();
    if (!links)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    // Clear deletes the hyperlinks, so wrappers that scripts still hold are cut off first;
    // otherwise they would point at freed memory.
    for (int i = 0; i < links->Size(); ++i)
        tkURL::DetachViews(links->Get(i));
    links->Clear();
    m_items.clear();
    return S_OK;
}

HRESULT tkURLColl::InsertItem(std::int32_t position, IUnknown *object)
{
    LcOaURLDefVector *links = Links();
    if (!links)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    // `position` is zero-based and may equal the size. With three hyperlinks, 3 appends and 4 is
    // refused. Both sizes are tested because the list and the cache are indexed alike.
    if (position > links->Size() || static_cast<std::size_t>(position) > m_items.size())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcAuVariant item;
    // Done after the range check, so a refused position leaves the script's object as it was.
    LcOaURLDef *link = Adopt<tkURL>(object, &item);
    links->Insert(position, link);
    m_items.insert(m_items.begin() + position, std::move(item));
    return S_OK;
}

HRESULT tkURLColl::AddItem(IUnknown *object)
{
    return InsertItem(static_cast<std::int32_t>(m_items.size()), object);
}

// tkOaURLAttribute.

HRESULT tkOaURLAttribute::URLs(IDispatch **result)
{
    return Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        tkURLColl *coll = nullptr;
        HRESULT hr = tkURLColl::CreateInstance(&coll);
        if (hr != S_OK)
            return hr;
        // Holds the new collection while Read and Show run, so an exception from either releases
        // it.
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(coll));
        LcOaURLAttribute *a = Read();
        // The attribute is passed as the object to keep, because it holds the list and must
        // outlive the collection.
        hr = coll->Show(a->EditURLs(), GetLockRef(), a);
        *result = held.Detach();
        return hr;
    });
}

// tkURLOverride.

void tkURLOverride::DeleteOwned(LcOaURLDefVector *links)
{
    // Has to come before the delete, since it reads the list to find the wrappers to detach.
    tkURLColl::ListGone(links);
    delete links;
}

HRESULT tkURLOverride::URLs(IDispatch **result)
{
    return Guard([&] {
        LcOaURLDefVector *links = ReadKernel();
        tkURLColl *coll = nullptr;
        if (tkURLColl::CreateInstance(&coll) != S_OK)
            return E_OUTOFMEMORY;
        *result = static_cast<IDispatch *>(coll);
        // No object is passed to keep the list alive; when the override deletes it, DeleteOwned
        // empties the collection instead.
        return coll->Show(links, GetLockRef(), nullptr);
    });
}
