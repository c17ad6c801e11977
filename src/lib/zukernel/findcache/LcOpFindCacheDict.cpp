/*
 * Holds the sub-caches of one cache level twice: in a dictionary for lookup by name, and in a list
 * for access by index and display order. The dictionary decides what exists, since deletion and
 * sorting both start from it, and the object owns the sub-caches it holds. Enter only appends, so
 * SortContents has to follow before the list is in display order.
 */
#include "findcache/LcOpFindCacheDict.h"

#include <algorithm>

#include "find/LcOpFindText.h"
#include "name/LcOaName.h"

namespace
{

// The names that lead the display order: the item category and the user
// name property.
int IsLeading(const LcOaName *name)
{
    return name && (LcUString::Equal(name->GetInternalName(), "LcOaNode") ||
                    LcUString::Equal(name->GetInternalName(), "LcOaSceneBaseUserName"));
}

} // namespace

LcOpFindCacheDict::LcOpFindCacheDict(LcOpState *state, LcOpFindCacheBase *parent, const LcOaName *name)
    : LcOpFindCacheBase(state, parent, name)
{}

LcOpFindCacheDict::~LcOpFindCacheDict()
{
    DeleteAll();
}

void LcOpFindCacheDict::DeleteAll()
{
    // The pointers are collected first and both containers emptied before the first delete, so
    // neither ever holds a deleted cache.
    std::vector<LcOpFindCacheBase *> all;
    for (LcOaNameVoidPtrDictIt it = m_dict.Begin(); it.IsValid(); it.Next())
        all.push_back(static_cast<LcOpFindCacheBase *>(it.GetValue()));
    m_list.clear();
    m_dict.RemoveAll();
    for (LcOpFindCacheBase *c : all)
        delete c;
}

LcOpFindCacheBase *LcOpFindCacheDict::Find(const LcOaName *name) const
{
    void *value = nullptr;
    if (!name || !m_dict.Find(name, &value))
        return nullptr;
    return static_cast<LcOpFindCacheBase *>(value);
}

LcOpFindCacheBase *LcOpFindCacheDict::GetSubCache(int index) const
{
    return index >= 0 && index < (int)m_list.size() ? m_list[index] : nullptr;
}

void LcOpFindCacheDict::RemoveSubCache(int index)
{
    LcOpFindCacheBase *c = GetSubCache(index);
    if (!c)
        return;
    // Later entries move down by one, so a loop that removes by index has to run from the end. The
    // name is read from the cache before the cache is deleted.
    m_list.erase(m_list.begin() + index);
    m_dict.Remove(c->GetName());
    delete c;
}

void LcOpFindCacheDict::Invalidate()
{
    DeleteAll();
    LcOpFindCacheBase::Invalidate();
}

void LcOpFindCacheDict::InvalidatePartial()
{
    // Calls the base version directly, because this class's own Invalidate would delete the
    // sub-caches that are to be kept.
    LcOpFindCacheBase::Invalidate();
}

void LcOpFindCacheDict::Enter(LcOaName *name, LcOpFindCacheBase *cache)
{
    m_dict.Enter(name, cache);
    m_list.push_back(cache);
}

// Rebuilds the list from the dictionary, which changes indexes handed out earlier. The comparison
// reads both names without a test, so each sub-cache must have one.
void LcOpFindCacheDict::SortContents()
{
    m_list.clear();
    for (LcOaNameVoidPtrDictIt it = m_dict.Begin(); it.IsValid(); it.Next())
        m_list.push_back(static_cast<LcOpFindCacheBase *>(it.GetValue()));
    std::sort(m_list.begin(), m_list.end(), [](const LcOpFindCacheBase *a, const LcOpFindCacheBase *b) {
        int la = IsLeading(a->GetName());
        int lb = IsLeading(b->GetName());
        if (la != lb)
            return la > lb;
        int c = LcOpFindText::CollateNoCase(a->GetName()->GetUserNameA(), b->GetName()->GetUserNameA());
        if (c != 0)
            return c < 0;
        // User names that differ only in case, such as "Wall" and "WALL", collate as equal; the
        // internal name then settles the order, so it doesn't depend on how the dictionary
        // iterates.
        return LcUString::Strcmp(a->GetName()->GetInternalName(), b->GetName()->GetInternalName()) < 0;
    });
}
