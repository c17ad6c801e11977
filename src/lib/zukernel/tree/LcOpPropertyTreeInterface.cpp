/*
 * Presents the find caches as a tree of categories, properties and values, building each level
 * when it is first needed. Caches with the same user name share one item, and values that write
 * the same text appear once. Handles are items owned by their parent item, with m_root above them
 * all, so a reset or a collapse frees those below. Methods that read a handle first check that the
 * root cache is still the one the tree was built from. An item can also be turned into a search,
 * whose result GetSelection keeps in the item.
 */
#include "tree/LcOpPropertyTreeInterface.h"

#include <string>
#include <unordered_map>

#include "find/LcOpFindCondition.h"
#include "find/LcOpFindSpec.h"
#include "findcache/LcOpFindCache.h"
#include "findcache/LcOpFindPropertyCache.h"
#include "findcache/LcOpFindValueCache.h"
#include "name/LcOaName.h"
#include "options/LcOpGlobalProps.h"
#include "search/LcOpFind.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpPropertyTreeHandle.h"
#include "tree/LcOpSelectionTreeOwner.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "unit/LcOaGlobalProps.h"
#include "value/LcOaData.h"

namespace
{

std::u16string Key(const unsigned short *text)
{
    // Null text gives the same key as empty text, so names without user text fall together in one
    // item.
    std::u16string out;
    for (; text && *text; ++text)
        out.push_back((char16_t)*text);
    return out;
}

LcOaName *NameOf(const LcOpFindCacheBase *cache)
{
    return cache ? const_cast<LcOaName *>(cache->GetName()) : nullptr;
}

// Condition flags: the category and the property found by user name only.
constexpr unsigned kByUserNames = LcOpFindCondition::eATTRIB_USER | LcOpFindCondition::ePROP_USER;
// The search mode of an item's own search: everything.
constexpr unsigned kSearchAll = 3;

} // namespace

LcOpPropertyTreeInterface::LcOpPropertyTreeInterface(LcOpState *state, unsigned parts)
    : LcOpSelectionTreeInterface(state, parts | kWatchedParts)
{
    SetSyncWithSelection(0);
    LcOpFindCache *cache = state ? LcOpFindCache::GetFindCache(state) : nullptr;
    m_root = new LcOpPropertyTreeHandle(cache);
    m_root_serial = cache ? cache->GetSerial() : 0;
    // Raises the count from 0 to 1, which the Release in the destructor takes back, deleting the
    // root and all items below it.
    m_root->Ref();
    AddWatch(LcOpFindCache::GetElementClass());
}

LcOpPropertyTreeInterface::~LcOpPropertyTreeInterface()
{
    // The watch ends before the root goes, so no notification can run Reset on a deleted root.
    EndWatch();
    if (m_root)
        m_root->Release();
}

// The serial, not the address, tells that the root cache was replaced: a
// new cache may be allocated where the deleted one was.
int LcOpPropertyTreeInterface::IsCurrent() const
{
    LcOpState *state = GetState();
    // The empty test guards m_caches[0], since Reset leaves the list empty when it runs without a
    // state.
    if (!state || !m_root || m_root->m_caches.empty())
        return 0;
    const LcOpFindCache *cache = LcOpFindCache::GetFindCache(state);
    return m_root->m_caches[0] == cache && (cache ? cache->GetSerial() : 0) == m_root_serial;
}

// Only the root cache is compared, not the handle itself. A handle must not be used after Reset,
// or after an item above it was collapsed, because the item it points to is then deleted.
LcOpPropertyTreeHandle *LcOpPropertyTreeInterface::GetHandle(void *handle) const
{
    return handle && IsCurrent() ? static_cast<LcOpPropertyTreeHandle *>(handle) : nullptr;
}

void LcOpPropertyTreeInterface::Reset()
{
    if (!m_root)
        return;
    // All handles given out so far die here, while m_root itself stays. Cache and serial are then
    // taken anew together, which makes IsCurrent hold again.
    m_root->DropChildren();
    m_root->m_caches.clear();
    m_root_serial = 0;
    if (GetState()) {
        LcOpFindCache *cache = LcOpFindCache::GetFindCache(GetState());
        m_root->m_caches.push_back(cache);
        m_root_serial = cache ? cache->GetSerial() : 0;
    }
}

int LcOpPropertyTreeInterface::BuildLevel(LcOpPropertyTreeHandle *handle, int depth)
{
    // depth is the level of handle itself: 0 for the root, 1 for a category, 2 for a property.
    // Refusing 3 matters, because a value item keeps its value index in m_children_built, and an
    // index of 4 would otherwise read as "already built".
    if (depth < 0 || depth > 2 || !handle)
        return 0;
    if (handle->m_children_built)
        return 1;
    // The map spans all caches of the item, so equal texts are merged across caches and not just
    // within one.
    std::unordered_map<std::u16string, LcOpPropertyTreeHandle *> byText;
    LcUWideStringBuffer text;
    for (LcOpFindCacheBase *cache : handle->m_caches) {
        if (!cache)
            continue;
        // A cancelled validation leaves a partial cache; the level is built
        // from what it holds.
        cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
        // The casts are unchecked and rest on depth: items at 0 and 1 hold dictionaries, items at
        // 2 hold value caches. A wrong depth from a caller would cast to the wrong class.
        if (depth < 2) {
            LcOpFindCacheDict *dict = static_cast<LcOpFindCacheDict *>(cache);
            for (int i = 0; i < dict->GetNumSubCaches(); ++i) {
                LcOpFindCacheBase *sub = dict->GetSubCache(i);
                const LcOaName *name = sub ? sub->GetName() : nullptr;
                if (!name)
                    continue;
                const std::u16string key = Key(name->GetUserNameA());
                auto found = byText.find(key);
                if (found != byText.end()) {
                    // Two categories with the same user name become one item with two caches, and
                    // building that item's level later merges the properties of both.
                    found->second->m_caches.push_back(sub);
                    continue;
                }
                LcOpPropertyTreeHandle *child = new LcOpPropertyTreeHandle(sub);
                handle->m_children.push_back(child);
                byText.emplace(key, child);
            }
        } else {
            LcOpFindValueCache *values = static_cast<LcOpFindValueCache *>(cache);
            for (int i = 0; i < values->GetNumData(); ++i) {
                LcOaData value;
                values->GetData(i, &value);
                value.Write(&text);
                const std::u16string key = Key(text.GetString());
                if (byText.count(key))
                    continue;
                LcOpPropertyTreeHandle *child = new LcOpPropertyTreeHandle(values);
                // The index counts within this child's own cache. If one cache holds 3, 5 and the
                // next 5, 8, the children are 3 (first cache, 0), 5 (first cache, 1) and 8 (second
                // cache, 1).
                child->m_children_built = i;
                handle->m_children.push_back(child);
                byText.emplace(key, child);
            }
        }
    }
    // Set even when no child was found, so an empty level is not validated again on each call.
    handle->m_children_built = 1;
    return 1;
}

int LcOpPropertyTreeInterface::GetNumRootChildren()
{
    if (!IsCurrent() || !BuildLevel(m_root, 0))
        return 0;
    return (int)m_root->m_children.size();
}

void *LcOpPropertyTreeInterface::CreateHandle(const LcUInt32Vector &path)
{
    const int length = path.Size();
    if (!IsCurrent() || length < 1 || length > 3)
        return nullptr;
    LcOpPropertyTreeHandle *handle = m_root;
    // Levels are built on the way down. For path {2, 0, 1} the loop builds the categories, then
    // the properties of the third category, then the values of its first property, and returns the
    // second value.
    for (int depth = 0; depth < length; ++depth) {
        if (!BuildLevel(handle, depth))
            return nullptr;
        const int index = (int)path[depth];
        if (index < 0 || index >= (int)handle->m_children.size())
            return nullptr;
        handle = handle->m_children[(size_t)index];
    }
    return handle;
}

// Does nothing because an item belongs to its parent's m_children; deleting it here would leave a
// dangling pointer there.
void LcOpPropertyTreeInterface::DestroyHandle(const LcUInt32Vector &, void *) {}

int LcOpPropertyTreeInterface::GetNumChildren(const LcUInt32Vector &path, void *handle)
{
    LcOpPropertyTreeHandle *item = GetHandle(handle);
    const int length = path.Size();
    // The path's length is also the item's depth, so it goes to BuildLevel as it is. The root's
    // children are counted by GetNumRootChildren.
    if (!item || (length != 1 && length != 2) || !BuildLevel(item, length))
        return 0;
    return (int)item->m_children.size();
}

int LcOpPropertyTreeInterface::FillFindSpec(const LcUInt32Vector &path, LcOpPropertyTreeHandle *item,
                                            LcOpFindSpec *spec)
{
    const int length = path.Size();
    if (length < 1 || length > 3 || item->m_caches.empty())
        return 0;
    // One cache is enough for a merged item: the condition matches by user name, which the merged
    // caches share.
    LcOpFindCacheBase *first = item->m_caches[0];
    LcOpFindCondition condition;
    condition.SetFlags(kByUserNames);
    if (length == 1) {
        condition.SetAttrib(NameOf(first));
        condition.SetCondition(LcOpFindCondition::eATTRIB);
    } else {
        // Serves properties and values alike. A value item holds the value cache of its property,
        // so the cache's name is the property and its parent's name is the category.
        condition.SetAttrib(NameOf(first->GetParent()));
        condition.SetPropA(NameOf(first));
        if (length == 2) {
            condition.SetCondition(LcOpFindCondition::ePROP);
        } else {
            LcOaData value;
            static_cast<LcOpFindValueCache *>(first)->GetData(item->m_children_built, &value);
            condition.SetCondition(LcOpFindCondition::eEQUALS);
            condition.SetValue(value);
        }
    }
    spec->SelectAll();
    // Removes conditions already in the caller's specification, so the item's own condition is the
    // only one left.
    spec->ClearConditions();
    spec->AddCondition(condition);
    return 1;
}

int LcOpPropertyTreeInterface::GetFindSpec(const LcUInt32Vector &path, void *handle, LcOpFindSpec *spec)
{
    LcOpPropertyTreeHandle *item = GetHandle(handle);
    return item && spec ? FillFindSpec(path, item, spec) : 0;
}

void LcOpPropertyTreeInterface::GetSelection(const LcUInt32Vector &path, void *handle, LcOpSelection *out)
{
    LcOpPropertyTreeHandle *item = GetHandle(handle);
    if (!item || !out)
        return;
    if (!item->m_selection_valid) {
        LcOpFindSpec spec;
        spec.SetSearchMode(kSearchAll);
        spec.SetResultDisjoint(1);
        if (!FillFindSpec(path, item, &spec))
            return;
        LcOpFind find(GetState(), &spec);
        find.SetDisplayProgress(1);
        if (find.FindAll(&item->m_selection) == LcOpFind::eFOUND) {
            item->m_selection_valid = 1;
        } else {
            // Any result but eFOUND empties the selection, so nothing partial is kept. The flag
            // stays 0, so the caller gets an empty selection now and the next call searches again.
            item->m_selection.SelectNone();
            item->m_selection_valid = 0;
        }
    }
    *out = item->m_selection;
}

void LcOpPropertyTreeInterface::GetName(const LcUInt32Vector &path, void *handle, LcUWideStringBuffer *out)
{
    LcOpPropertyTreeHandle *item = GetHandle(handle);
    if (!item || !out || item->m_caches.empty())
        return;
    if (path.Size() == 3) {
        LcOaData value;
        static_cast<LcOpFindValueCache *>(item->m_caches[0])->GetData(item->m_children_built, &value);
        // The state's options shape the shown value only. Merging in BuildLevel compares the text
        // from Write, so it does not depend on them.
        const LcOpGlobalProps *props = GetState() ? GetState()->GetGlobalProps() : nullptr;
        value.PrettyPrint(out, props ? *props : LcOaGlobalProps::GetDefault(), 0);
        return;
    }
    const LcOaName *name = item->m_caches[0]->GetName();
    out->SetString(name ? name->GetUserNameA() : nullptr);
}

LcOpSelectionTreeInterface::TextFormat LcOpPropertyTreeInterface::GetTextFormat(const LcUInt32Vector &,
                                                                                void *)
{
    return eTEXT_MARKED;
}

LcOpSelectionTreeInterface::Icon LcOpPropertyTreeInterface::GetIcon(const LcUInt32Vector &, void *)
{
    return eICON_SEARCH;
}

int LcOpPropertyTreeInterface::HasRootChildren()
{
    // Answers without building a level or validating a cache, so it can say 1 where
    // GetNumRootChildren then finds nothing.
    return GetState() && GetState()->GetPartition() ? 1 : 0;
}

int LcOpPropertyTreeInterface::HasChildren(const LcUInt32Vector &path, void *)
{
    // Categories and properties claim children unseen, which spares validating their caches just
    // to draw the tree; GetNumChildren gives the real count, which may be 0.
    return path.Size() <= 2 ? 1 : 0;
}

int LcOpPropertyTreeInterface::IsItemContainsSelection(const LcUInt32Vector &, void *, const LcOpSelection &)
{
    return 0;
}

void LcOpPropertyTreeInterface::OnCollapsed(const LcUInt32Vector &, void *handle)
{
    // Frees the items below, with their cached selections, and marks the level unbuilt, so the
    // next expansion reads the caches again. The item's own selection is kept.
    if (LcOpPropertyTreeHandle *item = GetHandle(handle))
        item->DropChildren();
}

void LcOpPropertyTreeInterface::Notify(unsigned parts, Access)
{
    LcOpSelectionTreeOwner *owner = GetOwner();
    if (!owner)
        return;
    const unsigned bits = LcOpStdSelectionTreeInterface::GetUpdateBits(parts);
    // Reset comes before the owner's update, so an owner that asks for items during the update
    // gets fresh ones rather than deleted handles.
    if (bits & LcOpSelectionTreeOwner::eUPDATE_ITEMS)
        Reset();
    owner->Update(bits, this);
}

void LcOpPropertyTreeInterface::NotifyElement(const LcOpElementClass *, unsigned, Access)
{
    // Runs for every notice from the watch set in the constructor, whatever its parts, and even
    // without an owner, since the items point into caches that may have changed.
    Reset();
    if (LcOpSelectionTreeOwner *owner = GetOwner())
        owner->Update(LcOpSelectionTreeOwner::eUPDATE_ITEMS, this);
}
