// LcOpFindPropertyCache: the properties one category has in the model, one
// value cache (LcOpFindValueCache) per property name.
#pragma once

#include <unordered_set>

#include "findcache/LcOpFindCacheDict.h"
#include "findcache/LcOpFindValueCache.h"

class LcOaNode;
class LcOpUserPropertyData;

class LcOpFindPropertyCache : public LcOpFindCacheDict
{
public:
    LcOpFindPropertyCache(LcOpState *state, LcOpFindCacheBase *parent, const LcOaName *name);
    ~LcOpFindPropertyCache() override;

    LcOpFindValueCache *GetSubCache(int index) const
    {
        return static_cast<LcOpFindValueCache *>(LcOpFindCacheDict::GetSubCache(index));
    }
    LcOpFindValueCache *Find(const LcOaName *name) const
    {
        return static_cast<LcOpFindValueCache *>(LcOpFindCacheDict::Find(name));
    }

    // A change of user-defined properties: see LcOpFindCache::Notify.
    void Notify(const LcOpUserPropertyData &data);

protected:
    void BeginValidate(LcOpFindContext *context) override;
    int ValidateStep(LcOpFindContext *context) override;
    void EndValidate(LcOpFindContext *context) override;

private:
    friend class LcOpFindValueCache;
    int Step(LcOpFindContext *context);

    std::unordered_set<const LcOaNode *> m_visited;
};
