// LcOpFindCache: the root of the find caches of one review state: one
// property cache (LcOpFindPropertyCache) per category that occurs in the
// model. It lives in the state's find-cache element, which never writes
// anything and throws the cache away when the model is validated or the
// element is read or appended; a state watcher (CreateStateWatcherInternal)
// throws it away when the model or the node-attribute overrides change and
// updates it from user-defined property events.
#pragma once

#include "findcache/LcOpFindCacheDict.h"
#include "findcache/LcOpFindPropertyCache.h"

class LcOpElementClass;
class LcOpStateWatcher;
class LcOpUserPropertyData;

class LcOpFindCache : public LcOpFindCacheDict
{
public:
    explicit LcOpFindCache(LcOpState *state);
    ~LcOpFindCache() override;

    // The state's root cache, created on first use; null without a state
    // or before Initialise.
    static LcOpFindCache *GetFindCache(LcOpState *state);
    static const LcOpElementClass *GetElementClass();
    // The watcher that keeps the state's caches current; its owner deletes
    // it.
    static LcOpStateWatcher *CreateStateWatcherInternal(LcOpState *state);
    // Deletes the state's root cache (the next GetFindCache makes a new
    // one).
    static void DeleteFindCache(LcOpState *state);

    // A number no other root cache of this process has had: a holder tells
    // by it that the state's cache was replaced, which the address cannot
    // tell when the new cache is allocated where the old one was.
    unsigned long long GetSerial() const { return m_serial; }

    LcOpFindPropertyCache *GetSubCache(int index) const
    {
        return static_cast<LcOpFindPropertyCache *>(LcOpFindCacheDict::GetSubCache(index));
    }
    LcOpFindPropertyCache *Find(const LcOaName *name) const
    {
        return static_cast<LcOpFindPropertyCache *>(LcOpFindCacheDict::Find(name));
    }

    // A change of user-defined properties: the matching category caches
    // are told; a change of an unknown category with both its names enters
    // it, one without them makes the root partially invalid.
    void Notify(const LcOpUserPropertyData &data);

    // Component "LcOpFindCache": starts the search component and registers
    // the cache element class.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    int ValidateStep(LcOpFindContext *context) override;
    void EndValidate(LcOpFindContext *context) override;

private:
    const unsigned long long m_serial;
};
