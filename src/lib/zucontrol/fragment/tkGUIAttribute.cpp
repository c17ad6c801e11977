/*
 * Answers scripts' questions about one attribute by passing the record's index to the shared
 * property node. The collection's Make stores the node and attaches, which runs FillItems; that
 * creates one record per attribute, stamped with the current scene generation. Each getter, and
 * Properties, then starts with ReadRecord, which compares that stamp before the node is touched,
 * and runs inside Guard because failures are thrown as LcOcomErr.
 */
#include "fragment/tkGUIAttribute.h"

#include <cstring>

#include "attribute/tkOaProperty.h"
#include "find/tkSceneEpoch.h"
#include "property/LcOpPropertyNode.h"
#include "string/LcUWideStringBuffer.h"

namespace
{
// A BSTR of a wide text; "" for none.
BSTR Wide(const LcUWideStringBuffer &text)
{
    // SysAllocString returns null for a null source, so a real empty string is passed to get a
    // zero-length BSTR.
    static const OLECHAR kEmpty[] = {0};
    const unsigned short *s = text.GetString();
    return SysAllocString(s ? reinterpret_cast<const OLECHAR *>(s) : kEmpty);
}
} // namespace

// VectorGone takes the address of a member of the record, so it has to run before the delete; the
// null check guards that member access.
void tkGUIAttribute::DeleteOwned(LcOcomGUIAttribute *record)
{
    if (record)
        tkOaPropertyColl::VectorGone(&record->properties);
    delete record;
}

// Stamp and generation must be equal: a record filled at generation 3 throws once Current gives 4.
// Without a lock set both are 0 and the check passes.
LcOcomGUIAttribute *tkGUIAttribute::ReadRecord() const
{
    LcOcomGUIAttribute *record = ReadKernel();
    if (!record->node || tkSceneEpoch::Current(GetLockRef()) != record->scene)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    return record;
}

HRESULT tkGUIAttribute::Properties(IDispatch **result)
{
    return Guard([&] {
        LcOcomGUIAttribute *record = ReadRecord();
        *result = nullptr;
        // What an earlier call handed out lets go of the properties the
        // refill is about to free.
        tkOaPropertyColl::VectorGone(&record->properties);
        record->node->GetAttribProps(record->index, &record->properties, 0);
        tkOaPropertyColl *coll = nullptr;
        HRESULT hr = tkOaPropertyColl::CreateInstance(&coll);
        if (hr != S_OK)
            return hr;
        *result = static_cast<IDispatch *>(coll);
        return coll->Show(&record->properties, GetLockRef(), nullptr);
    });
}

HRESULT tkGUIAttribute::get_name(BSTR *result)
{
    return Guard([&] {
        LcOcomGUIAttribute *record = ReadRecord();
        LcUWideStringBuffer name;
        record->node->GetAttribName(record->index, &name);
        *result = Wide(name);
        return S_OK;
    });
}

HRESULT tkGUIAttribute::get_ClassName(BSTR *result)
{
    return Guard([&] {
        LcOcomGUIAttribute *record = ReadRecord();
        const char *name = record->node->GetAttribClassName(record->index);
        // std::strlen below must not get a null pointer, so a missing class name becomes an empty
        // one.
        if (!name)
            name = "";
        if (!LcAuUtf8ToBstr(name, std::strlen(name), result))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkGUIAttribute::get_ClassUserName(BSTR *result)
{
    return Guard([&] {
        LcOcomGUIAttribute *record = ReadRecord();
        LcUWideStringBuffer name;
        record->node->GetAttribClassUserName(record->index, &name);
        *result = Wide(name);
        return S_OK;
    });
}

HRESULT tkGUIAttribute::get_UserDefined(VARIANT_BOOL *result)
{
    return Guard([&] {
        LcOcomGUIAttribute *record = ReadRecord();
        *result = record->node->CanEdit(record->index) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkGUIAttributesColl::Make(std::shared_ptr<LcOpPropertyNode> node, const LcOcomLockRef &lock,
                                  IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    tkGUIAttributesColl *coll = nullptr;
    if (!node || CreateInstance(&coll) != S_OK)
        return E_FAIL;
    // Has to precede Attach, whose fill returns E_FAIL on an empty m_node. The move empties the
    // parameter, hence coll->m_node.get() below.
    coll->m_node = std::move(node);
    *result = static_cast<IDispatch *>(coll);
    return coll->Attach(coll->m_node.get(), lock);
}

HRESULT tkGUIAttributesColl::FillItems()
{
    if (!m_node)
        return E_FAIL;
    const LcOcomLockRef &permanent = m_lock.PermanentLockRef();
    if (!permanent.GetLock())
        return E_FAIL;
    // Read once before the loop, so all records of one fill carry the same stamp.
    const unsigned long long scene = tkSceneEpoch::Current(m_lock);
    const int count = m_node->GetNumAttribs();
    for (int i = 0; i < count; ++i) {
        auto *record = new (std::nothrow) LcOcomGUIAttribute;
        tkGUIAttribute *w = nullptr;
        if (!record || tkGUIAttribute::CreateInstance(&w) != S_OK) {
            delete record;
            return E_FAIL;
        }
        record->index = i;
        record->node = m_node;
        record->scene = scene;
        // From here the wrapper owns the record (true); until then a failure has to delete it, as
        // above.
        w->Attach(record, permanent, true);
        LcAuVariant item;
        item.vt = VT_DISPATCH;
        item.pdispVal = static_cast<IDispatch *>(w);
        m_items.push_back(std::move(item));
    }
    return S_OK;
}
