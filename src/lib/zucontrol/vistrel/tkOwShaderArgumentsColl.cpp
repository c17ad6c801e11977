/*
 * Builds the list of one shader's arguments and finds positions in it by name. Make stores the
 * shader and its holder and then attaches, which leads to FillItems caching one argument object
 * per position. KeyToIndex reads the names from the live entity again rather than from the cache,
 * so both the fill and a lookup raise eOBJECT_INVALIDATED once the shader has no entity.
 */
#include "vistrel/tkOwShaderArgumentsColl.h"

#include <new>
#include <string>

#include "vistrel/LcOwShaderDescription.h"
#include "vistrel/tkOwShaderArgument.h"

HRESULT tkOwShaderArgumentsColl::Make(IUnknown *holder, tkOwShaderCore *shader, const LcOcomLockRef &lock,
                                      IDispatch **result)
{
    tkOwShaderArgumentsColl *coll = nullptr;
    if (!result || !shader || CreateInstance(&coll) != S_OK)
        return E_FAIL;
    *result = static_cast<ItkOwShaderArgumentsColl *>(coll);
    // Holder and shader are set before Attach because FillItems, whose result Attach passes on,
    // reads both.
    coll->m_holder = LcAuPtr<IUnknown>(holder);
    coll->m_shader = shader;
    return coll->Attach(shader, lock);
}

HRESULT tkOwShaderArgumentsColl::FillItems()
{
    _LtEntity *entity = m_shader ? m_shader->GetShaderEntity() : nullptr;
    if (!entity)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    LcOwShaderDescription description(entity);
    for (std::uint32_t position = 0; position < description.count; ++position) {
        auto *record = new (std::nothrow) tkOwShaderArgumentRef;
        tkOwShaderArgument *w = nullptr;
        if (!record || tkOwShaderArgument::CreateInstance(&w) != S_OK) {
            delete record;
            return E_FAIL;
        }
        // The record takes its own hold on the shader object, so the raw shader pointer beside it
        // stays valid after this collection is released.
        record->holder = m_holder;
        record->shader = m_shader;
        record->position = position;
        w->Attach(record, m_lock, true);
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOwShaderArgument *>(w));
        CacheItem(held.Get());
    }
    return S_OK;
}

HRESULT tkOwShaderArgumentsColl::KeyToIndex(const VARIANT &key, std::int32_t *index)
{
    *index = -1;
    if (key.vt != VT_BSTR)
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    _LtEntity *entity = m_shader ? m_shader->GetShaderEntity() : nullptr;
    if (!entity)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    LcOwShaderDescription description(entity);
    std::string name;
    if (!key.bstrVal || !LcAuBstrToUtf8(key.bstrVal, &name) || name.empty())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    // The second bound keeps the index inside the cache should the entity list more arguments than
    // were cached. The index counts from 0, so a match on the first argument gives 0.
    for (std::uint32_t position = 0; position < description.count && position < m_items.size(); ++position)
        if (name == description.Name(position)) {
            *index = static_cast<std::int32_t>(position);
            return S_OK;
        }
    throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
}
