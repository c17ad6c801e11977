// LcOpFindCacheElement: the review element that holds a state's root find
// cache. It is not persistent: it writes nothing, and reading or appending
// contents, or a validation of the model, throws the cache away (the next
// LcOpFindCache::GetFindCache makes a new one). The cache is changed
// without locks, as a cache attached to a read-only element.
#pragma once

#include "element/LcOpElementT.h"

class LcOpFindCache;

class LcOpFindCacheElement : public LcOpElementT<LcOpFindCacheElement>
{
public:
    static constexpr const char *kClassName = "LcOpFindCacheElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0;
    static constexpr Part kClassPart = ePART_NONE;
    static constexpr LockType kClassLockType = eLOCK_ELEMENT;

    LcOpFindCacheElement() = default;
    ~LcOpFindCacheElement() override;
    LcOpFindCacheElement(const LcOpFindCacheElement &) = delete;
    LcOpFindCacheElement &operator=(const LcOpFindCacheElement &) = delete;

    LcOpFindCache *GetCache() const { return m_cache; }
    // Takes the cache over.
    void SetCache(LcOpFindCache *cache) const;
    void DeleteCache() const;

    void AppendContents(LcOpElement *other, const unsigned short *name) override;
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;
    unsigned EstimateWriteSize(LcOpElementWriteContext *context, void *detail) const override;
    void UpdateModel(LcOpModelAction *action) override;

private:
    mutable LcOpFindCache *m_cache = nullptr;
};
