/*
 * Owns a single find cache through a raw pointer and drops it when the contents it was built from
 * may have changed. Each path that gives the cache up ends in DeleteCache.
 */
#include "findcache/LcOpFindCacheElement.h"

#include "action/LcOpModelAction.h"
#include "findcache/LcOpFindCache.h"
#include "string/LcUWideLiteral.h"

const unsigned short *LcOpFindCacheElement::ClassUserName()
{
    static constexpr LcUWideLiteral kUserName(u"LcOpFindCacheElement");
    return kUserName;
}

LcOpFindCacheElement::~LcOpFindCacheElement()
{
    DeleteCache();
}

void LcOpFindCacheElement::SetCache(LcOpFindCache *cache) const
{
    // Without this test, setting the cache already held would delete it and then store the
    // dangling pointer.
    if (cache == m_cache)
        return;
    DeleteCache();
    m_cache = cache;
}

void LcOpFindCacheElement::DeleteCache() const
{
    LcOpFindCache *cache = m_cache;
    // Cleared first, so m_cache never points at a cache being destroyed.
    m_cache = nullptr;
    delete cache;
}

void LcOpFindCacheElement::AppendContents(LcOpElement *, const unsigned short *)
{
    DeleteCache();
}

void LcOpFindCacheElement::WriteContents(LcOpElementWriteContext *, void *) const {}

void LcOpFindCacheElement::ReadContents(LcOpElementReadContext *, void *)
{
    DeleteCache();
}

unsigned LcOpFindCacheElement::EstimateWriteSize(LcOpElementWriteContext *, void *) const
{
    return 0;
}

void LcOpFindCacheElement::UpdateModel(LcOpModelAction *action)
{
    if (action && action->GetType() == LcOpModelAction::eVALIDATE)
        DeleteCache();
}
