/*
 * Carries a property's value and names between scripts and the kernel, and keeps wrappers,
 * collections and property vectors consistent as properties are added, cleared or deleted. Writers
 * prepare the new value or name completely before giving it to the property, so a failed
 * conversion changes nothing. A collection keeps its wrappers in m_items beside the kernel vector.
 * Before properties are deleted, their wrappers are detached while the vector can still be walked
 * to find them.
 */
#include "attribute/tkOaProperty.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "attribute/tkAttrText.h"
#include "convert/LcOcomValueConvert.h"
#include "name/LcOaName.h"
#include "object/LcOaBase.h"

namespace
{
// The property's name object; 500 when it has none.
LcOaName *NameOf(const LcOaProperty *p)
{
    LcOaName *name = p->GetName();
    if (!name)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return name;
}

// Gives `p` a new name object of its own with the given names; the name it
// had (which other properties and the dictionary may share) is left as it
// is.
void Rename(LcOaProperty *p, const unsigned short *userName, const char *internalName)
{
    LcOaName *fresh = new LcOaName();
    if (!fresh)
        throw std::bad_alloc();
    fresh->SetUserName(userName);
    fresh->Init(internalName);
    // Must come last: `userName` may point into the old name, which the property holds until this
    // call.
    p->SetName(fresh);
}
} // namespace

// tkOaProperty.

LcOaProperty *tkOaProperty::NewProperty()
{
    LcOaName *name = new LcOaName();
    if (!name)
        return nullptr;
    // Even a new property gets a name object, because NameOf throws for a property without one and
    // its names could then be neither read nor set.
    LcOaProperty *p = new LcOaProperty(name);
    if (!p) {
        name->Ref();
        name->Unref();
    }
    return p;
}

HRESULT tkOaProperty::put_value(VARIANT value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOaProperty *p = WriteKernel(write);
        // Converted aside first: a value that does not convert leaves the
        // property's value as it was.
        LcOaData converted;
        if (!VariantToData(value, &converted))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        p->SetValue(converted);
        return S_OK;
    });
}

HRESULT tkOaProperty::get_value(VARIANT *result)
{
    return Guard([&] {
        const LcOaProperty *p = ReadKernel();
        // Cleared only after ReadKernel has passed, so a lock error leaves the caller's value as
        // it was.
        VariantClear(result);
        if (!DataToVariant(p->GetValue(), result)) {
            VariantInit(result);
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        return S_OK;
    });
}

HRESULT tkOaProperty::put_name(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOaProperty *p = WriteKernel(write);
        const LcOaName *old = NameOf(p);
        // A null value reaches Init as null and an empty one as an empty string; get_name answers
        // an empty text for either.
        std::string internal;
        if (value && !LcAuBstrToUtf8(value, &internal))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // Only the internal name changes; the user name is carried over from the old name object.
        Rename(p, old->GetUserNameA(), value ? internal.c_str() : nullptr);
        return S_OK;
    });
}

HRESULT tkOaProperty::get_name(BSTR *result)
{
    return Guard([&] {
        const char *internal = NameOf(ReadKernel())->GetInternalName();
        if (!internal || !*internal) {
            *result = NewTextBstr(nullptr);
            return S_OK;
        }
        // Held in a local until the conversion has succeeded, so a failure does not write to the
        // caller's result.
        BSTR b = nullptr;
        if (!LcAuUtf8ToBstr(internal, std::char_traits<char>::length(internal), &b))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = b;
        return S_OK;
    });
}

HRESULT tkOaProperty::put_UserName(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOaProperty *p = WriteKernel(write);
        const LcOaName *old = NameOf(p);
        // A localised internal name keeps its text, as the name itself does.
        std::string internal = old->GetInternalName() ? old->GetInternalName() : "";
        // A std::string cannot tell a null name from an empty one, so this flag remembers it and a
        // missing internal name stays missing.
        const bool hasInternal = old->GetInternalName() != nullptr;
        LcOaName *fresh = new LcOaName();
        if (!fresh)
            throw std::bad_alloc();
        fresh->Init(hasInternal ? internal.c_str() : nullptr);
        fresh->SetUserName(value ? value : kEmptyText);
        p->SetName(fresh);
        return S_OK;
    });
}

HRESULT tkOaProperty::get_UserName(BSTR *result)
{
    return Guard([&] {
        *result = NewTextBstr(NameOf(ReadKernel())->GetUserNameA());
        return S_OK;
    });
}

HRESULT tkOaProperty::Copy(VARIANT *result)
{
    return Guard([&] {
        const LcOaProperty *p = ReadKernel();
        VariantInit(result);
        LcOaProperty *copy = new LcOaProperty(*p);
        tkOaProperty *w = nullptr;
        if (!copy || CreateInstance(&w) != S_OK) {
            // No wrapper owns the copy yet, so it has to be deleted here.
            delete copy;
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        // From here on the wrapper owns the copy (`true`) and deletes it; the copy is in no vector
        // that would.
        w->Attach(copy, GetLockRef().PermanentLockRef(), true);
        result->vt = VT_UNKNOWN;
        result->punkVal = static_cast<ItkOaProperty *>(w);
        return S_OK;
    });
}

// tkOaPropertyVec.

void tkOaPropertyVec::DeleteOwned(LcOaPropertyVector *vector)
{
    // Must precede the delete: it walks the vector to find the properties whose wrappers it
    // detaches.
    tkOaPropertyColl::VectorGone(vector);
    delete vector;
}

HRESULT tkOaPropertyVec::Properties(IDispatch **result)
{
    return Guard([&] {
        LcOaPropertyVector *vector = ReadKernel();
        tkOaPropertyColl *coll = nullptr;
        if (tkOaPropertyColl::CreateInstance(&coll) != S_OK)
            return E_OUTOFMEMORY;
        *result = static_cast<IDispatch *>(coll);
        // No holder is passed, so the collection does not keep the vector alive; if this wrapper
        // deletes it first, DeleteOwned empties the collection.
        return coll->Show(vector, GetLockRef(), nullptr);
    });
}

// tkOaPropertyColl.

HRESULT tkOaPropertyColl::Show(LcOaPropertyVector *vector, const LcOcomLockRef &lock, LcOaBase *keep)
{
    return ShowKept(vector, lock, keep);
}

void tkOaPropertyColl::DetachProperties(LcOaPropertyVector *vector)
{
    // Changes wrappers only; the vector still holds its properties afterwards.
    for (int i = 0; i < vector->Size(); ++i)
        tkWrapperCore::DetachAll((*vector)[i], nullptr);
}

void tkOaPropertyColl::VectorGone(LcOaPropertyVector *vector)
{
    if (!vector)
        return;
    DetachProperties(vector);
    // Clears m_container in each collection watching the vector, after which their Clear, insert
    // and Sort throw eOBJECT_INVALIDATED.
    tkContainerWatch::Gone(vector);
}

LcOaPropertyVector *tkOaPropertyColl::Vector() const
{
    return static_cast<LcOaPropertyVector *>(m_container);
}

HRESULT tkOaPropertyColl::FillItems()
{
    LcOaPropertyVector *vector = Vector();
    if (!vector)
        return E_FAIL;
    // Entry i of m_items wraps property i of the vector, and InsertItem relies on this match. A
    // null entry in the vector fails the whole fill.
    for (int i = 0; i < vector->Size(); ++i) {
        LcOaProperty *p = (*vector)[i];
        tkOaProperty *w = nullptr;
        if (!p || tkOaProperty::CreateInstance(&w) != S_OK)
            return E_FAIL;
        w->Attach(p, m_lock, false);
        LcAuVariant item;
        item.vt = VT_DISPATCH;
        // The variant takes over the reference that CreateInstance handed out, so there is no
        // AddRef.
        item.pdispVal = static_cast<IDispatch *>(w);
        m_items.push_back(std::move(item));
    }
    return S_OK;
}

HRESULT tkOaPropertyColl::ClearItems()
{
    LcOaPropertyVector *vector = Vector();
    if (!vector)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    // Detached before Clear deletes the properties; afterwards the vector no longer leads to them.
    DetachProperties(vector);
    vector->Clear();
    m_items.clear();
    return S_OK;
}

// `position` counts from 0 and may equal the size: with two items, 0 inserts in front, 2 appends
// and 3 is refused.
HRESULT tkOaPropertyColl::InsertItem(std::int32_t position, IUnknown *object)
{
    LcOaPropertyVector *vector = Vector();
    if (!vector)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    // A vector shortened behind the collection's back has no such place.
    if (position > vector->Size() || static_cast<std::size_t>(position) > m_items.size())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    LcAuVariant item;
    // Adopted only once the position is known to be good, so a bad index leaves the caller's
    // object as it was.
    LcOaProperty *p = Adopt<tkOaProperty>(object, &item);
    if (!vector->InsertOwn(vector->Begin() + position, p)) {
        // The vector has no room: the property goes and its wrapper answers
        // 513 rather than pointing at it.
        tkWrapperCore::DetachAll(p, nullptr);
        delete p;
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    // Inserted at the same position as in the vector, to keep the two in step.
    m_items.insert(m_items.begin() + position, std::move(item));
    return S_OK;
}

HRESULT tkOaPropertyColl::AddItem(IUnknown *object)
{
    // Appends after the last item shown. With three items that is position 3; if the vector has
    // meanwhile shrunk to two, InsertItem refuses it because 3 > 2.
    return InsertItem(static_cast<std::int32_t>(m_items.size()), object);
}

HRESULT tkOaPropertyColl::Sort()
{
    return Guard([&] {
        LcOcomScopedLockRef write(m_lock);
        // Checked before the vector is looked at, so a lock error is reported ahead of an emptied
        // collection.
        write.Check(LcOcomLock::eCHECK_WRITE);
        LcOaPropertyVector *vector = Vector();
        if (!vector)
            throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
        vector->Sort();
        return S_OK;
    });
}
