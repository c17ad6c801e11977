/*
 * Collects the distinct values of one property as text. A validation walk calls Step for each path
 * it meets, which adds texts to the hash set m_values; EndValidate then has Sort rebuild m_sorted,
 * the list that GetData reads by index. Find asks the set instead. Rescan runs the same Step and
 * Sort for one path, so a change can be taken in without a full walk.
 */
#include "findcache/LcOpFindValueCache.h"

#include <algorithm>
#include <utility>

#include "find/LcOpFindContext.h"
#include "findcache/LcOpFindCacheNames.h"
#include "name/LcOaName.h"
#include "path/LcOaPathLink.h"
#include "property/LcOaPropertyVector.h"
#include "state/LcOpUserPropertyData.h"

namespace
{

const unsigned short *AsWide(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

int SameName(const LcOaName *a, const LcOaName *b)
{
    return a == b || (a && b && *a == *b);
}

} // namespace

LcOpFindValueCache::LcOpFindValueCache(LcOpState *state, LcOpFindCacheBase *parent, const LcOaName *name,
                                       LcOaData::Type type)
    : LcOpFindCacheBase(state, parent, name), m_type(type)
{}

LcOpFindValueCache::~LcOpFindValueCache() = default;

void LcOpFindValueCache::GetData(int index, LcOaData *out) const
{
    if (index < 0 || index >= (int)m_sorted.size()) {
        out->SetNone();
        return;
    }
    out->Read(AsWide(m_sorted[index]));
}

// Compares text forms, so two values that write the same text count as one. A null text is looked
// up as the empty string, just as Step stores it.
int LcOpFindValueCache::Find(const LcOaData &value) const
{
    LcUWideStringBuffer text;
    value.Write(&text);
    const unsigned short *t = text.GetString();
    return m_values.count(std::u16string(t ? reinterpret_cast<const char16_t *>(t) : u"")) != 0;
}

void LcOpFindValueCache::Invalidate()
{
    m_values.clear();
    m_sorted.clear();
    m_visited.clear();
    LcOpFindCacheBase::Invalidate();
}

void LcOpFindValueCache::InvalidatePartial()
{
    // The base version is named outright, because this class's own Invalidate would also empty
    // m_values and m_sorted.
    LcOpFindCacheBase::Invalidate();
}

void LcOpFindValueCache::BeginValidate(LcOpFindContext *context)
{
    context->SetFlags(0);
}

int LcOpFindValueCache::Step(LcOpFindContext *context)
{
    int isNew = LcOpFindCacheNames::IsFirstVisit(context->GetTail(), &m_visited);
    // The parent's name is the category to look for; this cache's own name picks the property
    // within it.
    const LcOaName *category = GetParent() ? GetParent()->GetName() : nullptr;
    int index = context->FindAttrib(category);
    if (index < 0)
        return 0;
    // The properties of a node's own attribute are the same on every
    // instance; those the property node makes for the path are read on
    // every path.
    const LcOaPropertyVector *props = context->GetAttribPropsForWalk(index, isNew);
    if (!props)
        return 0;
    int added = 0;
    for (int i = 0; i < props->Size(); ++i) {
        const LcOaProperty *p = (*props)[i];
        if (!SameName(p->GetName(), GetName()))
            continue;
        p->GetValue().Write(&m_text);
        const unsigned short *t = m_text.GetString();
        // Only a text not yet in the set counts as added: texts A, B, A on one node leave two
        // entries and return 1.
        if (m_values.emplace(t ? reinterpret_cast<const char16_t *>(t) : u"").second)
            added = 1;
    }
    return added;
}

int LcOpFindValueCache::ValidateStep(LcOpFindContext *context)
{
    return Step(context);
}

void LcOpFindValueCache::EndValidate(LcOpFindContext *)
{
    m_visited.clear();
    m_text.SetString(nullptr);
    Sort();
}

void LcOpFindValueCache::Sort()
{
    // The pointers lead into m_values, which must not change until the texts are copied out below.
    std::vector<std::pair<LcOaData, const std::u16string *>> keyed;
    keyed.reserve(m_values.size());
    for (const std::u16string &text : m_values) {
        keyed.emplace_back(LcOaData(), &text);
        keyed.back().first.Read(AsWide(text));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        int c = a.first.Collate(b.first);
        // Different texts can collate as equal; comparing the texts themselves then keeps the
        // order independent of the hash set's.
        return c != 0 ? c < 0 : *a.second < *b.second;
    });
    m_sorted.clear();
    m_sorted.reserve(keyed.size());
    for (const auto &k : keyed)
        m_sorted.push_back(*k.second);
}

int LcOpFindValueCache::Rescan(const LcOaPathLink *path)
{
    if (!path)
        return 0;
    LcOpFindContext context(GetState());
    context.SetPath(path);
    int added = Step(&context);
    // Emptied so that the next scan counts a shared node as new again.
    m_visited.clear();
    if (added)
        Sort();
    return added;
}

void LcOpFindValueCache::Notify(const LcOpUserPropertyData &data)
{
    // Rescan only adds, so it could not drop a value the change took away.
    if (data.GetType() == LcOpUserPropertyData::eTYPE_PATH_CHANGED) {
        Invalidate();
        return;
    }
    if (!data.GetPath()) {
        InvalidatePartial();
        return;
    }
    if (GetValid() == eVALID)
        Rescan(data.GetPath());
}
