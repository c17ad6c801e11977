// LcOpFindCacheDict: a find cache whose entries are caches of their own,
// by name (categories under the root, properties under a category), kept
// in a dictionary that owns them and in a list in display order.
#pragma once

#include <vector>

#include "findcache/LcOpFindCacheBase.h"
#include "name/LcOaNameVoidPtrDict.h"

class LcOpFindCacheDict : public LcOpFindCacheBase
{
public:
    LcOpFindCacheDict(LcOpState *state, LcOpFindCacheBase *parent, const LcOaName *name);
    ~LcOpFindCacheDict() override;
    LcOpFindCacheDict(const LcOpFindCacheDict &) = delete;
    LcOpFindCacheDict &operator=(const LcOpFindCacheDict &) = delete;

    // The sub-cache of that name (by name equality), null when none.
    LcOpFindCacheBase *Find(const LcOaName *name) const;
    int GetNumSubCaches() const { return (int)m_list.size(); }
    // In display order; null out of range.
    LcOpFindCacheBase *GetSubCache(int index) const;
    // Removes and deletes the sub-cache at that display position.
    void RemoveSubCache(int index);
    // Deletes every sub-cache, then throws the rest away.
    void Invalidate() override;
    // Keeps the sub-caches; the next validation walks again.
    void InvalidatePartial() override;

protected:
    // Enters a new sub-cache under name (the dictionary references the
    // name); the display list is rebuilt by SortContents.
    void Enter(LcOaName *name, LcOpFindCacheBase *cache);
    const LcOaNameVoidPtrDict &GetDict() const { return m_dict; }
    // The display order: the item category or the user-name property first,
    // the others by their user names collated without regard to case.
    void SortContents();

private:
    void DeleteAll();

    LcOaNameVoidPtrDict m_dict;
    std::vector<LcOpFindCacheBase *> m_list;
};
