/*
 * Creates, fills and discards the root find cache of a state. GetFindCache makes the cache on
 * demand inside the state's cache element, and the base class's Validate then calls ValidateStep
 * for each path to add a property cache per new category. The watcher, once created for a state,
 * reacts to changes by deleting the cache or, for user-defined properties with both names, by
 * passing the change to the cache. Initialise has to run first, because GetFindCache answers null
 * while the element class isn't registered.
 */
#include "findcache/LcOpFindCache.h"

#include <atomic>

#include "element/LcOpElementClass.h"
#include "error/LcUComponent.h"
#include "find/LcOpFindContext.h"
#include "findcache/LcOpFindCacheElement.h"
#include "findcache/LcOpFindCacheNames.h"
#include "kernel/LcOpUserPropertyEvent.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "search/LcOpFind.h"
#include "selection/LcOpImplicitSelection.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "state/LcOpStateEvent.h"
#include "state/LcOpUserPropertyData.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

LcUComponent s_component;

// The serial of the root cache made last.
std::atomic<unsigned long long> s_serial{0};

constexpr const char *kUserPropertyEvent = "LcOpUserPropertyEvent";

// Keeps a state's find caches current: a change of the model or of the
// node-attribute overrides throws the root cache away; a change of
// user-defined properties updates it where the change names its category.
class FindCacheWatcher : public LcOpStateWatcher
{
public:
    explicit FindCacheWatcher(LcOpState *state)
        : LcOpStateWatcher(state, LcOpImplicitSelection::GetInvalidateParts())
    {
        LcOpImplicitSelection::AddWatch(this);
    }

    void Notify(unsigned parts, Access) override
    {
        if (!m_inside && (parts & LcOpImplicitSelection::GetInvalidateParts()))
            DeleteCache();
    }
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override
    {
        if (!m_inside &&
            LcOpImplicitSelection::CanNotifyElementInvalidate(GetState(), elementClass, parts, access))
            DeleteCache();
    }
    void NotifyEvent(const LcOpStateEvent *event, Access) override
    {
        if (m_inside || !event || !LcUString::Equal(event->GetName(), kUserPropertyEvent))
            return;
        const LcOpUserPropertyData &data = static_cast<const LcOpUserPropertyEvent *>(event)->GetData();
        // Without both names the change can't be tied to one category, so any cached category
        // might be stale and the whole cache goes.
        if (!data.GetAttributeClassName() || !data.GetAttributeUserName()) {
            DeleteCache();
            return;
        }
        const LcOpFindCacheElement *element = LcOpFindCacheElement::Get(GetState());
        LcOpFindCache *cache = element ? element->GetCache() : nullptr;
        // An invalid cache has gathered nothing that needs updating. A partial one passes this
        // test and is updated.
        if (!cache || !cache->IsValid())
            return;
        // The flag is raised before BeginWrite and lowered only after EndWrite, so that
        // notifications sent at either end are ignored. Otherwise the watcher's own write could
        // delete the cache it is updating.
        m_inside = 1;
        int wrote = BeginWrite(LcOpFindCache::GetElementClass(), 0);
        cache->Notify(data);
        // EndWrite is paired with a BeginWrite that answered nonzero; the cache is updated either
        // way.
        if (wrote)
            EndWrite(1);
        m_inside = 0;
    }

private:
    void DeleteCache()
    {
        const LcOpFindCacheElement *element = LcOpFindCacheElement::Get(GetState());
        // With no cache there is nothing to throw away, and returning here avoids a write that
        // would notify other watchers for nothing.
        if (!element || !element->GetCache())
            return;
        m_inside = 1;
        int wrote = BeginWrite(LcOpFindCache::GetElementClass(), 0);
        element->DeleteCache();
        if (wrote)
            EndWrite(1);
        m_inside = 0;
    }

    // Set while the watcher writes, so that it ignores what its own write
    // tells it.
    int m_inside = 0;
};

} // namespace

// The atomic counter is incremented before it is read, so the first root cache gets serial 1, and
// caches made on different threads still get different numbers.
LcOpFindCache::LcOpFindCache(LcOpState *state)
    : LcOpFindCacheDict(state, nullptr, nullptr), m_serial(++s_serial)
{}

LcOpFindCache::~LcOpFindCache() = default;

LcOpFindCache *LcOpFindCache::GetFindCache(LcOpState *state)
{
    if (!state || !LcOpFindCacheElement::GetClass())
        return nullptr;
    // The lock and the edit are needed only to bring the element into being. Later calls find it
    // with Get and take no lock here.
    const LcOpFindCacheElement *element = LcOpFindCacheElement::Get(state);
    if (!element) {
        LcOpAutoLock lock(LcOpFindCacheElement::GetClass(), state, 0);
        element = LcOpFindCacheElement::Edit(state, lock);
    }
    if (!element)
        return nullptr;
    if (!element->GetCache())
        element->SetCache(new LcOpFindCache(state));
    return element->GetCache();
}

void LcOpFindCache::DeleteFindCache(LcOpState *state)
{
    if (const LcOpFindCacheElement *element = LcOpFindCacheElement::Get(state))
        element->DeleteCache();
}

const LcOpElementClass *LcOpFindCache::GetElementClass()
{
    return LcOpFindCacheElement::GetClass();
}

LcOpStateWatcher *LcOpFindCache::CreateStateWatcherInternal(LcOpState *state)
{
    return state ? new FindCacheWatcher(state) : nullptr;
}

// Adds the categories of the context's current path that aren't known yet. Two attributes of the
// same class on one item yield one entry: the second finds what the first entered. New entries go
// to the end of the list, and EndValidate puts them in order once the slice is over.
int LcOpFindCache::ValidateStep(LcOpFindContext *context)
{
    int added = 0;
    int n = context->GetNumAttribs();
    for (int i = 0; i < n; ++i) {
        const LcOaName *name = context->GetAttribClassNameEx(i);
        if (!name || Find(name))
            continue;
        Enter(const_cast<LcOaName *>(name), new LcOpFindPropertyCache(GetState(), this, name));
        added = 1;
    }
    return added;
}

void LcOpFindCache::EndValidate(LcOpFindContext *)
{
    SortContents();
}

void LcOpFindCache::Notify(const LcOpUserPropertyData &data)
{
    int matched = 0;
    for (int i = GetNumSubCaches() - 1; i >= 0; --i) {
        LcOpFindPropertyCache *category = GetSubCache(i);
        if (LcOpFindCacheNames::Matches(category->GetName(), data.GetAttributeClassName(),
                                        data.GetAttributeUserName())) {
            category->Notify(data);
            matched = 1;
        }
    }
    if (matched)
        return;
    if (data.GetAttributeClassName() && data.GetAttributeUserName()) {
        LcOaNameDict *dict = GetState() ? GetState()->EditNameDict() : nullptr;
        LcOaName *name = LcOaNameDict::Find(data.GetAttributeUserName(), data.GetAttributeClassName(), dict);
        // No listed category matched, yet the name may already be a key; the test keeps it from
        // getting a second cache that would displace the first.
        if (!Find(name)) {
            Enter(name, new LcOpFindPropertyCache(GetState(), this, name));
            SortContents();
        }
        return;
    }
    // What was gathered stays, and the next validation walks from the top again; ValidateStep
    // skips the categories it already finds.
    InvalidatePartial();
}

// Only the call that really starts the component goes on and answers 1. The search component
// starts before the element class is registered, and Terminate undoes the two in reverse order.
int LcOpFindCache::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpFindCache", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpFind::Initialise();
    LcOpFindCacheElement::Initialise();
    return 1;
}

int LcOpFindCache::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpFindCacheElement::Terminate();
    LcOpFind::Terminate();
    return 1;
}

int LcOpFindCache::IsInitialised()
{
    return s_component.IsInitialised();
}
