/*
 * Exposes the materials element's mapping table to scripts as a cached list of items that each own
 * a record. FillItems reads the records from the element, and CacheRecord wraps them under a
 * read-only lock. AddMapping and RemoveItem edit the element first and then bring m_items into
 * line, so the cache follows the table without being read again. ClearItems edits the element
 * under its own auto lock and then drops the items. Element edits are made inside an
 * LcOcomOwnWrite scope, which keeps this collection's lock valid through its own changes.
 */
#include "attribute/tkOwMaterialMappings.h"

#include <new>
#include <string>

#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "find/tkOpFindSpec.h"
#include "lock/LcOcomLockSet.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"
#include "scene/tkOaPath.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "vistrel/LcOwScriptModule.h"
#include "vistrel/tkOwMaterial.h"

// ---------------------------------------------------------------------------
// One mapping

HRESULT tkOwMaterialMapping::GetMaterial(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return Guard([&]() -> HRESULT {
        const LcOwMaterialMapping *m = ReadKernel();
        // Every call makes its own copy: neither the mapping nor the
        // review changes through it.
        LcOwMaterial *copy =
            m->m_material ? LcOwScriptModule::Require().MaterialCopy(m->m_material) : nullptr;
        // A mapping with no material and a copy that could not be made both end here.
        if (!copy)
            return E_FAIL;
        // The copy goes out under the permanent lock, not this wrapper's own, because it no longer
        // depends on the mapping it came from.
        return tkOwMaterial::Make(copy, GetLockRef().PermanentLockRef(), result);
    });
}

HRESULT tkOwMaterialMapping::get_path(IDispatch **result)
{
    return Guard([&] {
        const LcOwMaterialMapping *m = ReadKernel();
        *result = nullptr;
        // A mapping of every instance shows the node's first instance.
        const LcOaPathLink *link = m->m_link   ? m->m_link
                                   : m->m_node ? m->m_node->GetFirstInstance()
                                               : nullptr;
        // `result` was set to null above, so a path that cannot be made raises an error and leaves
        // no stale pointer with the caller.
        if (!tkMakePathObject(link, GetLockRef(), result))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

// A record holding a node maps all instances of it; one holding only a link maps that single
// instance. AddMapping fills exactly one of the two.
HRESULT tkOwMaterialMapping::get_AllInstances(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_node ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// The collection

HRESULT tkOwMaterialMappingsColl::Make(LcOwMaterialMappingElement *element, const LcOcomLockRef &lock,
                                       IDispatch **result)
{
    tkOwMaterialMappingsColl *coll = nullptr;
    // CreateInstance runs last, so a null argument creates no object that would have to be
    // released.
    if (!result || !element || CreateInstance(&coll) != S_OK)
        return E_FAIL;
    *result = static_cast<ItkOwMaterialMappingsColl *>(coll);
    // The interface is already in `result` when the fill runs, so the caller holds a reference to
    // release even if Attach returns a failure.
    return coll->Attach(element, lock);
}

// Takes ownership of `record` on entry, whatever the outcome: it is either attached to a new item
// or deleted here. Callers must not touch or free it after a false answer.
bool tkOwMaterialMappingsColl::CacheRecord(LcOwMaterialMapping *record)
{
    tkOwMaterialMapping *w = nullptr;
    // Items get the read-only form of the collection's lock, even when the collection itself may
    // write.
    const LcOcomLockRef &readOnly = m_lock.ReadOnlyLockRef();
    if (!record || !readOnly.GetLock() || tkOwMaterialMapping::CreateInstance(&w) != S_OK) {
        delete record;
        return false;
    }
    // The last argument makes the wrapper the owner of the record.
    w->Attach(record, readOnly, true);
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOwMaterialMapping *>(w));
    CacheItem(held.Get());
    return true;
}

HRESULT tkOwMaterialMappingsColl::FillItems()
{
    LcOwMaterialMappingElement *element = Element();
    if (!element)
        return E_FAIL;
    // Suppose the third of five records fails: CacheRecord deletes the third, the vector frees the
    // fourth and fifth, and the first two stay in m_items as items.
    std::vector<std::unique_ptr<LcOwMaterialMapping>> records;
    element->GetMappings(&records);
    // Records not handed to an item are freed with the vector.
    for (std::unique_ptr<LcOwMaterialMapping> &record : records)
        if (!record || !CacheRecord(record.release()))
            return E_FAIL;
    return S_OK;
}

HRESULT tkOwMaterialMappingsColl::ClearItems()
{
    LcOwMaterialMappingElement *element = Element();
    LcOpState *state = m_lock.GetState();
    if (!element || !state)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    // The class gives both the target of the lock and the index by which EditElement finds the
    // element.
    const LcOpElementClass *elementClass = element->GetMappingElement()->GetTypeData();
    {
        // The change is the automation's own: this collection's lock stays
        // valid (the own-write mark is made before the lock whose release
        // posts the change).
        LcOcomOwnWrite own(state);
        LcOpAutoLock lock(elementClass, state, 0);
        if (!lock.IsLocked())
            throw LcOcomErr(LcOcomErr::eLOCK_FAILED, 0);
        // The element to change is the one EditElement returns, which need not be the object
        // `element` points to, so its type is checked again before use.
        LcOpElement *edited = state->EditElement(elementClass->GetIndex(), lock);
        auto *mappings = dynamic_cast<LcOwMaterialMappingElement *>(edited);
        if (!mappings)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        mappings->RemoveAllMappings();
        // Element() reads m_container, so later calls must be pointed at the element that was just
        // edited.
        m_container = mappings;
    }
    // Reached only once the table is empty; an error thrown above leaves the cached items as they
    // were.
    m_items.clear();
    return S_OK;
}

// `position` is a zero-based index into m_items and is not checked here, so the caller must pass
// one below m_items.size().
HRESULT tkOwMaterialMappingsColl::RemoveItem(std::int32_t position)
{
    LcOwMaterialMappingElement *element = Element();
    if (!element)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    const VARIANT &item = m_items[static_cast<std::size_t>(position)];
    const LcOwMaterialMapping *record =
        item.vt == VT_DISPATCH && item.pdispVal ? tkOwMaterialMapping::Unwrap(item.pdispVal, false) : nullptr;
    if (!record)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    // The element's removal edit wants the material's name beside the record, so it is looked up
    // from the record's material handle.
    LcUStringBuffer name;
    element->GetMaterialName(record->m_material, &name);
    // The element's delta is the automation's own change.
    LcOcomOwnWrite own(m_lock.GetState());
    if (!element->DeltaRemoveMapping(m_lock.GetState(), name.GetString() ? name.GetString() : "", *record))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    // The item owns `record`, so it is erased only after the edit has used the record. Erasing it
    // first could free the record too early, and a refused edit would leave the cache short of an
    // entry.
    m_items.erase(m_items.begin() + position);
    return S_OK;
}

HRESULT tkOwMaterialMappingsColl::AddMapping(BSTR user_material, IDispatch *path, VARIANT_BOOL all_instances,
                                             VARIANT_BOOL *result)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(m_lock);
        write.Check(LcOcomLock::eCHECK_WRITE);
        LcOwMaterialMappingElement *element = Element();
        if (!element)
            throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
        *result = VARIANT_FALSE;
        // Taken before the edit, to tell a new entry from a target that was already mapped.
        const int before = element->GetNumMappings();

        LcOaBasePath *given = tkOaPath::Unwrap(path, true);
        if (!given)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // A path of a scene that was replaced since is empty by now.
        given = tkOaPath::Live(given, tkWrapperCore::Of(path)->GetLockRef());
        const LcOaPathLink *link = given->FindLink();
        if (!link)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);

        std::string name;
        if (user_material && !LcAuBstrToUtf8(user_material, &name))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // A null `user_material` is looked up as the empty name. The handle is needed for the
        // cached record, and an unknown name is refused before anything changes.
        LcOwMaterial *material = element->FindMaterialHandle(name.c_str());
        if (!material)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);

        // Any nonzero flag maps every instance of the path's item.
        const LcOaNode *node = all_instances != 0 ? link->GetNode() : nullptr;
        // Exactly one of `instance` and `node` is set. If the link yields no node, the mapping
        // falls back to the single instance.
        const LcOaPathLink *instance = node ? nullptr : link;
        // The element's delta is the automation's own change: this
        // collection's lock stays valid.
        LcOcomOwnWrite own(m_lock.GetState());
        // With three entries before, a count of three afterwards returns S_OK with VARIANT_FALSE
        // and leaves the cache alone; a count of four returns VARIANT_TRUE and appends one item.
        if (!element->DeltaAddMappingImpl(m_lock.GetState(), name.c_str(), instance, node))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);

        // A target mapped before keeps its one entry: the table did not
        // grow, and the cached item still shows what was listed.
        if (element->GetNumMappings() <= before)
            return S_OK;
        *result = VARIANT_TRUE;
        // The record repeats what was just written to the table, which saves a refill. A failed
        // allocation reaches CacheRecord as null and comes back as E_FAIL.
        auto *record = new (std::nothrow) LcOwMaterialMapping{material, instance, node};
        return CacheRecord(record) ? S_OK : E_FAIL;
    });
}

HRESULT tkOwMaterialMappingsColl::FindExactMapping(IDispatch *, VARIANT_BOOL, VARIANT *result)
{
    return Guard([&]() -> HRESULT {
        m_lock.Check(LcOcomLock::eCHECK_READ);
        if (result)
            VariantInit(result);
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}
