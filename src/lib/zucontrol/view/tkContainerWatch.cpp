/*
 * Keeps one process-wide registry, guarded by a single mutex, that maps containers to their
 * watchers and each watcher back to its one container. Watch replaces a registration, the
 * destructor drops it, and Gone removes all watchers of a container before it calls them.
 */
#include "view/tkContainerWatch.h"

#include <map>
#include <mutex>
#include <vector>

namespace
{
struct Registry
{
    std::mutex lock;
    std::multimap<const void *, tkContainerWatch *> watchers;
    std::map<tkContainerWatch *, const void *> watched;

    static Registry &Get()
    {
        // Never destroyed: collections may go during static destruction.
        static Registry *r = new Registry;
        return *r;
    }
    // Caller holds `lock`.
    void Forget(tkContainerWatch *w)
    {
        auto it = watched.find(w);
        if (it == watched.end())
            return;
        auto range = watchers.equal_range(it->second);
        for (auto i = range.first; i != range.second; ++i) {
            // Several collections may watch one container, so only this watcher's entry goes and
            // the others stay registered.
            if (i->second == w) {
                watchers.erase(i);
                break;
            }
        }
        watched.erase(it);
    }
};
} // namespace

tkContainerWatch::~tkContainerWatch()
{
    Registry &r = Registry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    r.Forget(this);
}

void tkContainerWatch::Watch(const void *container)
{
    Registry &r = Registry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    // Forgetting first keeps a watcher to one container at a time; a null container then simply
    // ends the watch.
    r.Forget(this);
    if (!container)
        return;
    r.watchers.emplace(container, this);
    r.watched[this] = container;
}

void tkContainerWatch::Gone(const void *container)
{
    if (!container)
        return;
    Registry &r = Registry::Get();
    std::vector<tkContainerWatch *> told;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        auto range = r.watchers.equal_range(container);
        for (auto i = range.first; i != range.second; ++i)
            told.push_back(i->second);
        // A separate pass, because Forget erases from the range that the loop above walks.
        for (tkContainerWatch *w : told)
            r.Forget(w);
    }
    // Outside the registry's lock: letting go may release other objects.
    for (tkContainerWatch *w : told)
        w->ContainerGone();
}
