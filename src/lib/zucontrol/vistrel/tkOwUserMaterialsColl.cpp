/*
 * Keeps a cache of material objects in step with the materials of the vistrel element. The fill
 * copies each material of the element into an item; an edit goes to the element first, through a
 * Delta call on the state, and reaches the cache once the element has taken it. Positions in
 * m_items and in the element must therefore stay the same, since names are looked up in the
 * element and the index found is used on the cache. The element is fetched from the state again
 * after an edit, because the edit may have replaced it.
 */
#include "vistrel/tkOwUserMaterialsColl.h"

#include <set>
#include <string>

#include "lock/LcOcomLockSet.h"
#include "vistrel/LcOwScriptModule.h"
#include "vistrel/tkOwMaterial.h"

namespace
{

// The material's name, UTF-8 ("" without one).
std::string NameOf(const LcOwScriptCalls &calls, LcOwMaterial *material)
{
    // The kit's string is copied before StringFree gives it back; a null name also passes through
    // StringFree and reads as "".
    char *name = calls.MaterialName(material);
    std::string text = name ? name : "";
    calls.StringFree(name);
    return text;
}

std::string Narrow(BSTR text)
{
    // A null BSTR gives "", while text that cannot be converted raises eUNSPECIFIC.
    std::string out;
    if (text && !LcAuBstrToUtf8(text, &out))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return out;
}

} // namespace

HRESULT tkOwUserMaterialsColl::Make(LcOwVistrelElement *element, const LcOcomLockRef &lock,
                                    IDispatch **result)
{
    tkOwUserMaterialsColl *coll = nullptr;
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // The interface is stored in *result before Attach runs, so a fill that fails returns its
    // error with the object already handed out.
    HRESULT hr = CreateInstance(&coll);
    if (hr != S_OK)
        return hr;
    *result = static_cast<ItkOwUserMaterialsColl *>(coll);
    return coll->Attach(element, lock);
}

LcOpState *tkOwUserMaterialsColl::State() const
{
    return m_lock.GetState();
}

LcOwVistrelElement *tkOwUserMaterialsColl::Element() const
{
    // No element pointer is stored in the collection. Callers must not carry one across a Delta
    // call but ask here again.
    LcOwVistrelElement *element = LcOwScriptModule::Require().Element(State(), 1);
    if (!element)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    return element;
}

bool tkOwUserMaterialsColl::CacheCopy(LcOwMaterial *material, std::size_t position)
{
    // The item gets its own copy, so the material passed in need not outlive this call. The copy
    // is made under the permanent lock, and none is made when that lock is missing. A position
    // equal to m_items.size() appends; a smaller one inserts there.
    const LcOwScriptCalls &calls = LcOwScriptModule::Require();
    const LcOcomLockRef &permanent = m_lock.PermanentLockRef();
    LcOwMaterial *copy = permanent.GetLock() ? calls.MaterialCopy(material) : nullptr;
    IDispatch *made = nullptr;
    if (!copy || tkOwMaterial::Make(copy, permanent, &made) != S_OK)
        return false;
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(made);
    CacheItem(held.Get(), position);
    return true;
}

HRESULT tkOwUserMaterialsColl::FillItems()
{
    const LcOwScriptCalls &calls = LcOwScriptModule::Require();
    LcOwVistrelElement *element = Element();
    const int count = calls.ElementMaterialCount(element);
    for (int i = 0; i < count; ++i)
        if (!CacheCopy(calls.ElementMaterial(element, i), m_items.size()))
            return E_FAIL;
    return S_OK;
}

HRESULT tkOwUserMaterialsColl::KeyToIndex(const VARIANT &key, std::int32_t *index)
{
    *index = -1;
    if (key.vt != VT_BSTR)
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    const std::string name = Narrow(key.bstrVal);
    const LcOwScriptCalls &calls = LcOwScriptModule::Require();
    LcOwVistrelElement *element = Element();
    const int count = calls.ElementMaterialCount(element);
    // The search runs over the element's names, not those of the cached copies, and the first
    // match wins: with "Oak", "Pine", "Oak" the key "Oak" gives 0. The comparison is exact,
    // including case.
    for (int i = 0; i < count; ++i)
        if (NameOf(calls, calls.ElementMaterial(element, i)) == name) {
            *index = i;
            return S_OK;
        }
    throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
}

HRESULT tkOwUserMaterialsColl::RemoveItem(std::int32_t position)
{
    const LcOwScriptCalls &calls = LcOwScriptModule::Require();
    LcOwVistrelElement *element = Element();
    // The count is taken before the edit so that its effect can be checked afterwards.
    const int before = calls.ElementMaterialCount(element);
    _LtEntity *entity = calls.MaterialEntity(calls.ElementMaterial(element, position));
    if (!entity)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    {
        // The block ends the own-write scope before the element is looked up again below.
        LcOcomOwnWrite own(State());
        if (!calls.DeltaRemoveMaterial(State(), entity))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    // The element must now be shorter by exactly one, 3 materials becoming 2, or the cache is left
    // as it was.
    if (calls.ElementMaterialCount(Element()) != before - 1)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    m_items.erase(m_items.begin() + position);
    return S_OK;
}

LcOwMaterial *tkOwUserMaterialsColl::Given(IUnknown *value) const
{
    // The reference from QueryInterface is dropped on return, so the material handed back is good
    // for as long as the caller holds the given object.
    IDispatch *base = nullptr;
    if (!value || value->QueryInterface(IID_ItkBase, reinterpret_cast<void **>(&base)) != S_OK || !base)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(base);
    if (!tkReadOwn(base))
        throw LcOcomErr(LcOcomErr::eOBJECT_NOT_NEW, 0);
    return tkOwMaterial::Unwrap(base, true);
}

HRESULT tkOwUserMaterialsColl::AddItem(IUnknown *value)
{
    LcOwMaterial *material = Given(value);
    const LcOwScriptCalls &calls = LcOwScriptModule::Require();
    const int before = calls.ElementMaterialCount(Element());
    _LtEntity *entity = calls.MaterialEntity(material);
    if (!entity)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    {
        LcOcomOwnWrite own(State());
        if (!calls.DeltaAddMaterial(State(), entity))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    // The new material is expected at the end: with 2 before, the count must be 3 and the new one
    // is read at index 2. The item is made from the element's material, not from the one the
    // script gave.
    LcOwVistrelElement *element = Element();
    if (calls.ElementMaterialCount(element) != before + 1)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return CacheCopy(calls.ElementMaterial(element, before), m_items.size()) ? S_OK : E_FAIL;
}

HRESULT tkOwUserMaterialsColl::ReplaceItem(std::int32_t position, IUnknown *value)
{
    LcOwMaterial *material = Given(value);
    const LcOwScriptCalls &calls = LcOwScriptModule::Require();
    LcOwVistrelElement *element = Element();
    LcOwMaterial *present = calls.ElementMaterial(element, position);
    if (!present)
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    // Both names are read before the edit because the edit addresses the material by name.
    // Replacing "Oak" with "Pine" first renames "Oak" to "Pine", then edits "Pine" with the new
    // entity; with equal names the rename is skipped.
    const std::string oldName = NameOf(calls, present), newName = NameOf(calls, material);
    _LtEntity *entity = calls.MaterialEntity(material);
    if (!entity)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    {
        LcOcomOwnWrite own(State());
        if (oldName != newName && !calls.DeltaRenameMaterial(State(), oldName.c_str(), newName.c_str()))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        if (!calls.DeltaEditMaterial(State(), newName.c_str(), entity))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    // The old item is taken out and the new one put at the same position, so the items after it
    // keep their indexes.
    m_items.erase(m_items.begin() + position);
    if (!CacheCopy(material, static_cast<std::size_t>(position)))
        return E_FAIL;
    return S_OK;
}

HRESULT tkOwUserMaterialsColl::AddFromArchive(BSTR requested_name)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(m_lock);
        // The write check comes before the repository is searched, so a lock that does not allow
        // writing fails first.
        write.Check(LcOcomLock::eCHECK_WRITE);
        const LcOwScriptCalls &calls = LcOwScriptModule::Require();
        _LtEntity *repository = calls.Repository();
        if (!repository)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        const std::string requested = Narrow(requested_name);
        _LtEntity *found = calls.RepositoryFind(repository, requested.c_str());
        if (!found)
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        // The new name starts from the name the found entity bears, not from the text the script
        // asked for.
        char *baseText = calls.EntityName(found);
        const std::string base = baseText ? baseText : "";
        calls.StringFree(baseText);

        // The names the element's materials bear, looked up once.
        LcOwVistrelElement *element = Element();
        const int before = calls.ElementMaterialCount(element);
        std::set<std::string> taken;
        for (int i = 0; i < before; ++i)
            taken.insert(NameOf(calls, calls.ElementMaterial(element, i)));
        std::string name = base;
        // With "Oak" and "Oak (1)" taken, the first turn tries "Oak (1)" and the second settles on
        // "Oak (2)". Once the name ending in (199) is taken too, n is 200 and the call fails with
        // eINVALID_INDEX.
        for (int n = 1; taken.count(name); ++n) {
            if (n > kMaxNameSuffix)
                throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
            name = base + " (" + std::to_string(n) + ")";
        }

        _LtEntity *copy = calls.EntityCopy(found, name.c_str());
        if (!copy)
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        // The result is kept rather than tested at once, so that the copy is destroyed whether or
        // not the element took it. The add must have kept what it needs, as the copy is gone
        // before the element is read again.
        int added = 0;
        {
            LcOcomOwnWrite own(State());
            added = calls.DeltaAddMaterial(State(), copy);
        }
        calls.EntityDestroy(copy);
        element = Element();
        if (!added || calls.ElementMaterialCount(element) != before + 1)
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        return CacheCopy(calls.ElementMaterial(element, before), m_items.size()) ? S_OK : E_FAIL;
    });
}

HRESULT tkOwUserMaterialsColl::SaveToFile(BSTR)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(m_lock);
        // Access is checked first, so a script without write access gets the lock's error rather
        // than eNOT_IMPLEMENTED. Loading and appending share this path.
        write.Check(LcOcomLock::eCHECK_WRITE);
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkOwUserMaterialsColl::LoadFromFile(BSTR filename)
{
    return SaveToFile(filename);
}

HRESULT tkOwUserMaterialsColl::AppendFromFile(BSTR filename, VARIANT_BOOL)
{
    return SaveToFile(filename);
}
