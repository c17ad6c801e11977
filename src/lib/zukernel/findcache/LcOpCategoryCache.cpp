/*
 * Collects hyperlink category names as dictionary keys, either for the whole model out of the find
 * caches or for one path straight from its properties. The model-wide route goes down three
 * levels: the root cache, the hyperlink attribute's property cache, and the value caches of its
 * category properties, validating a level before reading it. Both routes recognise a category
 * property by the prefix of its internal name and take only values that are names.
 */
#include "findcache/LcOpCategoryCache.h"

#include <cstring>

#include "find/LcOpFindCondition.h"
#include "find/LcOpFindContext.h"
#include "findcache/LcOpFindCache.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "name/LcOaNameVoidPtrDict.h"
#include "property/LcOaPropertyVector.h"
#include "state/LcOpState.h"

namespace
{

constexpr const char *kHyperlinkAttribute = "LcOaExURLAttribute";
// The prefix of the properties that name a hyperlink's category.
constexpr const char *kCategoryPrefix = "LcOaURLAttributeCategory";
// The length of the prefix above without its terminating null, so that strncmp compares a prefix
// and not the whole name. It has to change together with that text.
constexpr size_t kCategoryPrefixLength = 24;

int IsCategoryProperty(const LcOaName *name)
{
    const char *internal = name ? name->GetInternalName() : nullptr;
    return internal && std::strncmp(internal, kCategoryPrefix, kCategoryPrefixLength) == 0;
}

// The sub-cache whose name has that internal name, null when none.
LcOpFindPropertyCache *FindByInternal(const LcOpFindCache *cache, const char *internal)
{
    // A linear scan comparing internal names as text, since the caller has only a string and the
    // cache's own Find needs a name object.
    for (int i = 0; i < cache->GetNumSubCaches(); ++i) {
        LcOpFindPropertyCache *c = cache->GetSubCache(i);
        if (c->GetName() && LcUString::Equal(c->GetName()->GetInternalName(), internal))
            return c;
    }
    return nullptr;
}

// Enters one standard category. A name with the same internal name that the root cache already
// holds is preferred, and the standard name is fetched only when there is none. Without a cache
// the scan is skipped, and without a state the lookup runs with no dictionary.
void EnterStandard(LcOpState *state, const LcOpFindCache *cache, LcOaNameVoidPtrDict *dict,
                   LcOaName::StandardNameEnum which)
{
    const char *internal = LcOaName::StandardInternalName(which);
    LcOaName *name = nullptr;
    if (cache)
        for (int i = 0; i < cache->GetNumSubCaches() && !name; ++i) {
            LcOaName *key = const_cast<LcOaName *>(cache->GetSubCache(i)->GetName());
            if (key && LcUString::Equal(key->GetInternalName(), internal))
                name = key;
        }
    if (!name)
        name = LcOaName::StandardName(which, state ? state->EditNameDict() : nullptr);
    if (name)
        dict->Enter(name, nullptr);
}

} // namespace

int LcOpCategoryCache::AddAllCategoriesToDict(LcOpState *state, LcOaNameVoidPtrDict *dict, int mode)
{
    int complete = 1;
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(state);
    int progress = mode == LcOpFindCacheBase::eVALIDATE_ALL && state;
    if (progress)
        state->BeginProgress(LcOpState::ePROGRESS_END_FINISH, nullptr);
    if (cache) {
        LcOpFindPropertyCache *hyperlinks = FindByInternal(cache, kHyperlinkAttribute);
        // The lookup comes before any validation: a partial root that already lists the attribute
        // is enough, which saves a walk of the model.
        if (!hyperlinks) {
            cache->Validate(mode);
            hyperlinks = FindByInternal(cache, kHyperlinkAttribute);
            // A missing attribute proves that the model has no hyperlinks only when the root is
            // fully valid. After a walk that stopped early it may still turn up, so the answer
            // counts as incomplete.
            if (!hyperlinks && cache->GetValid() != LcOpFindCacheBase::eVALID)
                complete = 0;
        }
        if (hyperlinks) {
            if (hyperlinks->Validate(mode) != LcOpFindCacheBase::eVALID)
                complete = 0;
            for (int i = 0; i < hyperlinks->GetNumSubCaches(); ++i) {
                LcOpFindValueCache *values = hyperlinks->GetSubCache(i);
                if (!IsCategoryProperty(values->GetName()))
                    continue;
                // Each value cache is validated separately, as its parent being valid tells which
                // properties exist but not which values they take. Values gathered so far are
                // entered even when the result is incomplete.
                if (values->Validate(mode) != LcOpFindCacheBase::eVALID)
                    complete = 0;
                for (int j = 0; j < values->GetNumData(); ++j) {
                    LcOaData value;
                    values->GetData(j, &value);
                    if (value.IsName() && value.GetName())
                        dict->Enter(value.GetName(), nullptr);
                }
            }
        }
    } else {
        complete = 0;
    }
    // These run after the cache was read and also when there is no cache, so dict gets the
    // standard categories even if the function answers 0.
    EnterStandard(state, cache, dict, LcOaName::eURL_CATEGORY_TAG);
    EnterStandard(state, cache, dict, LcOaName::eURL_CATEGORY_HYPERLINK);
    if (progress)
        state->EndProgress();
    return complete;
}

void LcOpCategoryCache::AddCategoriesForPathToDict(LcOpState *state, LcOaNameVoidPtrDict *dict,
                                                   const LcOaPathLink *path)
{
    LcOpFindContext context(state);
    context.SetPath(path);
    context.GetPropertyNode()->SetPath(path, LcOpPropertyNode::WhichPropsFromState(state));
    LcOaName *hyperlinks = LcOaNameDict::Find(nullptr, kHyperlinkAttribute, context.GetNameDict());
    // The reference is held just for the lookup by FindAttrib; the name isn't used after Unref.
    hyperlinks->Ref();
    context.SetFlags(LcOpFindCondition::eATTRIB_INTERNAL);
    int index = context.FindAttrib(hyperlinks);
    hyperlinks->Unref();
    if (index < 0)
        return;
    LcOaPropertyVector props;
    context.GetPropertyNode()->GetAttribProps(index, &props, 0);
    for (int i = 0; i < props.Size(); ++i) {
        const LcOaProperty *p = props[i];
        if (IsCategoryProperty(p->GetName()) && p->GetValue().IsName() && p->GetValue().GetName())
            dict->Enter(p->GetValue().GetName(), nullptr);
    }
}
