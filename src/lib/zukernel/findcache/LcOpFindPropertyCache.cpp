#include "findcache/LcOpFindPropertyCache.h"

#include "find/LcOpFindContext.h"
#include "findcache/LcOpFindCacheNames.h"
#include "name/LcOaName.h"
#include "property/LcOaPropertyVector.h"
#include "state/LcOpUserPropertyData.h"

LcOpFindPropertyCache::LcOpFindPropertyCache(LcOpState *state, LcOpFindCacheBase *parent,
                                             const LcOaName *name)
    : LcOpFindCacheDict(state, parent, name)
{}

LcOpFindPropertyCache::~LcOpFindPropertyCache() = default;

void LcOpFindPropertyCache::BeginValidate(LcOpFindContext *context)
{
    context->SetFlags(0);
}

int LcOpFindPropertyCache::Step(LcOpFindContext *context)
{
    int isNew = LcOpFindCacheNames::IsFirstVisit(context->GetTail(), &m_visited);
    int index = context->FindAttrib(GetName());
    if (index < 0)
        return 0;
    // The properties of a node's own attribute are the same on every
    // instance; those made for the path are read on every path.
    // The properties of a node's own attribute are the same on every
    // instance; those the property node makes for the path are read on
    // every path.
    const LcOaPropertyVector *props = context->GetAttribPropsForWalk(index, isNew);
    if (!props)
        return 0;
    int added = 0;
    for (int i = 0; i < props->Size(); ++i) {
        const LcOaProperty *p = (*props)[i];
        LcOaName *name = p->GetName();
        if (!name || Find(name))
            continue;
        Enter(name, new LcOpFindValueCache(GetState(), this, name, p->GetValue().GetType()));
        added = 1;
    }
    return added;
}

int LcOpFindPropertyCache::ValidateStep(LcOpFindContext *context)
{
    return Step(context);
}

void LcOpFindPropertyCache::EndValidate(LcOpFindContext *)
{
    m_visited.clear();
    SortContents();
}

void LcOpFindPropertyCache::Notify(const LcOpUserPropertyData &data)
{
    LcOpUserPropertyData::Type type = data.GetType();
    if (type == LcOpUserPropertyData::eTYPE_PATH_REMOVED || type == LcOpUserPropertyData::eTYPE_NO_PATH) {
        Invalidate();
        return;
    }
    if (type == LcOpUserPropertyData::eTYPE_PATH_ADDED && data.GetPath() && GetValid() == eVALID) {
        LcOpFindContext context(GetState());
        context.SetPath(data.GetPath());
        int added = Step(&context);
        m_visited.clear();
        if (added)
            SortContents();
        for (int i = GetNumSubCaches() - 1; i >= 0; --i) {
            LcOpFindValueCache *values = GetSubCache(i);
            if (values->GetValid() == eVALID)
                values->Rescan(data.GetPath());
        }
        return;
    }
    // A property named by its internal name alone has the display text of
    // that name as its user name when there is one.
    const char *internal = data.GetPropertyClassName();
    const unsigned short *user = data.GetPropertyUserName();
    if (internal && !user)
        user = LcOaName::GetOverride(internal, (const unsigned short *)nullptr);
    if (internal && user) {
        int matched = 0;
        for (int i = GetNumSubCaches() - 1; i >= 0; --i) {
            LcOpFindValueCache *values = GetSubCache(i);
            if (LcOpFindCacheNames::Matches(values->GetName(), data.GetPropertyClassName(),
                                            data.GetPropertyUserName())) {
                values->Notify(data);
                matched = 1;
            }
        }
        if (!matched)
            InvalidatePartial();
        return;
    }
    if (type == LcOpUserPropertyData::eTYPE_PATH_ADDED) {
        InvalidatePartial();
        for (int i = 0; i < GetNumSubCaches(); ++i)
            GetSubCache(i)->InvalidatePartial();
    } else if (type == LcOpUserPropertyData::eTYPE_PATH_CHANGED) {
        Invalidate();
    }
}
