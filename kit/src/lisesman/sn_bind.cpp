// The entity tree over the container classes' child lists: binding, child
// listings, unique names, paths, find and merge.
//
// Unique names keep, per container, an index of its children's names: the
// exact names and, for every name of the form "base (x)", the base with the
// number x. Giving a name then costs a lookup instead of a scan of every
// sibling with a pattern (which made filling a container quadratic). Entries
// are checked when read (the entity still there, still a child of the
// container, still carrying that name) and dropped when stale; the index is
// rebuilt from the class's child list whenever a parent was set outside the
// binding (reading, copying, assignment).
#include "sn_bind.h"

#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_slib.h"
#include "sn_strng.h"
#include "sn_vars.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kAccessRefused = 0x20000402;
constexpr LtNat32 kHidden = 0x800, kKeep = 0x20000, kInactive = 0x100000;
constexpr LtNat32 kPrivileged = 0x80000000, kQuiet = 0x40000000, kNoPathTell = 0x20000000;
constexpr LtNat32 kOwnerPrivileged = 0x20000;
constexpr size_t kPathBuffer = 4096;

typedef int (*ChildOperationFunc)(LtEntity container, void *data, LtEntity entity, LtEntity sibling,
                                  LtNat32 operation);
typedef LtStatus (*MergeFunc)(LtEntity destination, void *destinationData, LtEntity source, void *sourceData,
                              _LtEntityMask *mask, LtNat32 flags);

RlEntityNode *Live(LtEntity entity)
{
    RlEntityNode *n = entity ? RlEntityNodeOf(entity) : nullptr;
    return n && n->body && n->applicationWord != kRlDestroyedWord ? n : nullptr;
}

ChildOperationFunc ChildOperationOf(const RlEntityNode *n)
{
    return reinterpret_cast<ChildOperationFunc>(
        RlEntityClassCallback(n->body->entityClass, RlClassChildOperation));
}

RlClassChildrenFunc ChildrenOf(const RlEntityNode *n)
{
    return reinterpret_cast<RlClassChildrenFunc>(
        RlEntityClassCallback(n->body->entityClass, RlClassChildren));
}

// The entity that keeps the container's child list: the container itself,
// else what its links lead to.
RlEntityNode *ListHolder(LtEntity container, bool children)
{
    RlEntityNode *n = Live(container);
    if (!n)
        return nullptr;
    if (children ? ChildrenOf(n) != nullptr : ChildOperationOf(n) != nullptr)
        return n;
    LtEntity target = RlEntityResolveLink(container, container, 1, nullptr);
    RlEntityNode *t = target && target != container ? Live(target) : nullptr;
    if (!t)
        return nullptr;
    return (children ? ChildrenOf(t) != nullptr : ChildOperationOf(t) != nullptr) ? t : nullptr;
}

int CallOperation(RlEntityNode *holder, LtEntity entity, LtEntity sibling, LtNat32 word)
{
    return ChildOperationOf(holder)(holder->handle, holder->body->privateData, entity, sibling, word);
}

bool IsAncestorOrSelf(const RlEntityNode *ancestor, const RlEntityNode *n)
{
    for (; n; n = n->parent)
        if (n == ancestor)
            return true;
    return false;
}

bool SessionThread()
{
    return RlThreadGetKind() == 0;
}

// Child events: 105 removed, 106 added, 127 reordered.
void NotifyChildEvent(LtNat32 event, LtEntity entity, LtEntity container, LtEntity sibling, LtNat32 before,
                      const char *oldParentName)
{
    if ((RlEntityTreeStateFlags() & 0x10) || !SessionThread())
        return;
    // A session whose current scene gained or lost the child follows; the
    // sessions are handed the entities, which the notifications below name
    // only as texts.
    if (event == 105 || event == 106) {
        const LtData entities[2] = {RlDataPointer(entity), RlDataPointer(container)};
        RlSessionFollowNotification(event, entities, 2);
    }
    if (event == 105) {
        RlSessionNotify(1, 105, {RlDataText(RlEntityNameText(entity, 0)), RlDataText(oldParentName)});
        return;
    }
    RlSessionNotify(1, event,
                    {RlDataText(RlEntityNameText(entity, 0)), RlDataText(RlEntityNameText(container, 1)),
                     RlDataText(sibling ? RlEntityNameText(sibling, 2) : ""), RlDataNat32(before)});
    if (event != 127 && RlEntityHasReferrers(container))
        RlReferencesOnTargetDestroyed(container, RlEntityNameText(container, 0), 123);
}

// Every descendant with references is told that its path changed.
void TellDescendantsPathChanged(LtEntity entity)
{
    LtEntityRef list = nullptr;
    if (RlEntityGetChildren(entity, kRlEveryClass, 0x1000003, &list) > 0) {
        for (LtEntityRef c = list; c; c = c->next)
            if (RlEntityHasReferrers(c->entity))
                RlReferencesOnTargetDestroyed(c->entity, RlEntityNameText(c->entity, 0), 123);
    }
    RlEntityRefListFree(list);
}

// ---- Unique names ----------------------------------------------------

// Splits "base (x)" at every " (" after which the text up to the closing
// parenthesis at the end holds no other ')': the forms a pattern "base (*)"
// matches. The number is x read as decimal (0 when it is none).
template <typename Visit>
void ForEachSuffixForm(const std::string &name, Visit visit)
{
    const size_t length = name.size();
    if (length < 4 || name.back() != ')')
        return;
    const size_t lastClose = name.find_last_of(')', length - 2);
    const size_t from = lastClose == std::string::npos ? 0 : lastClose + 1;
    for (size_t p = name.find(" (", from); p != std::string::npos && p + 2 <= length - 1;
         p = name.find(" (", p + 1))
        visit(name.substr(0, p), std::strtoul(name.c_str() + p + 2, nullptr, 10));
}

// The base of a name that ends in " (n)" (decimal digits, no leading 0);
// names of four characters or fewer have no suffix.
std::string StripSuffix(const std::string &name)
{
    const size_t length = name.size();
    if (length <= 4 || name.back() != ')')
        return name;
    size_t i = length - 1;
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9')
        --i;
    const size_t digits = length - 1 - i;
    if (digits == 0 || name[i] == '0' || i < 2 || name[i - 1] != '(' || name[i - 2] != ' ')
        return name;
    return name.substr(0, i - 2);
}

struct SuffixEntry
{
    unsigned long number;
    LtEntity entity;
};

struct NameIndex
{
    LtNat32 stamp = 0;
    std::unordered_map<std::string, std::vector<LtEntity>> exact;
    // Per base, a max-heap of numbers.
    std::unordered_map<std::string, std::vector<SuffixEntry>> suffixed;
};

struct NameIndexes
{
    std::unordered_map<LtEntity, NameIndex> byContainer;
    size_t sweepAt = 256;
};

// The indexes of every container, which threads that each bind in a tree
// of their own share: read and changed under g_indexLock, which is never
// held while a class is called (listing a material's children binds its
// slot entities, and binding tells the sessions, which take their lock).
NameIndexes *g_indexes = nullptr;
std::mutex g_indexLock;
using IndexGuard = std::unique_lock<std::mutex>;

LtStatus Rename(LtEntity entity, LtEntity container, const char *name, bool binding);

bool HeapLess(const SuffixEntry &a, const SuffixEntry &b)
{
    return a.number < b.number;
}

void IndexAdd(NameIndex &index, LtEntity entity, const char *name)
{
    if (!name)
        return;
    const std::string text(name);
    std::vector<LtEntity> &same = index.exact[text];
    if (same.empty() || same.back() != entity)
        same.push_back(entity);
    ForEachSuffixForm(text, [&](const std::string &base, unsigned long number) {
        std::vector<SuffixEntry> &heap = index.suffixed[base];
        heap.push_back({number, entity});
        std::push_heap(heap.begin(), heap.end(), HeapLess);
    });
}

// Adds a child's name to its container's index when the index is current.
void IndexAddIfCurrent(LtEntity container, LtEntity entity, const char *name)
{
    IndexGuard lock(g_indexLock);
    if (!g_indexes)
        return;
    auto it = g_indexes->byContainer.find(container);
    if (it != g_indexes->byContainer.end() && it->second.stamp == RlEntityTreeParentStamp())
        IndexAdd(it->second, entity, name);
}

bool ChildNamed(const RlEntityNode *container, LtEntity entity, const char *name)
{
    RlEntityNode *n = Live(entity);
    return n && n->parent == container && n->name && std::strcmp(n->name, name) == 0;
}

// A child of the container carrying "base (x)" with this number.
bool ChildSuffixed(const RlEntityNode *container, const SuffixEntry &e, const std::string &base)
{
    RlEntityNode *n = Live(e.entity);
    if (!n || n->parent != container || !n->name)
        return false;
    bool found = false;
    ForEachSuffixForm(n->name, [&](const std::string &b, unsigned long number) {
        found = found || (number == e.number && b == base);
    });
    return found;
}

void SweepIndexes()
{
    for (auto it = g_indexes->byContainer.begin(); it != g_indexes->byContainer.end();)
        it = Live(it->first) ? std::next(it) : g_indexes->byContainer.erase(it);
    g_indexes->sweepAt = std::max<size_t>(256, 2 * g_indexes->byContainer.size());
}

// The container's index, current. Called under g_indexLock; a rebuild lets
// the lock go while the container lists its children: the new index is in
// place, empty, before, so what the listing binds into the container is
// added to it, and the children listed are added after.
NameIndex *IndexOf(RlEntityNode *container, IndexGuard &lock)
{
    if (!g_indexes)
        g_indexes = new NameIndexes;
    const LtEntity handle = container->handle;
    auto found = g_indexes->byContainer.find(handle);
    if (found != g_indexes->byContainer.end() && found->second.stamp == RlEntityTreeParentStamp())
        return &found->second;
    if (found == g_indexes->byContainer.end() && g_indexes->byContainer.size() >= g_indexes->sweepAt)
        SweepIndexes();
    {
        NameIndex &index = g_indexes->byContainer[handle];
        index = NameIndex{};
        index.stamp = RlEntityTreeParentStamp();
    }
    std::vector<std::pair<LtEntity, std::string>> children;
    lock.unlock();
    RlEntityNode *holder = ListHolder(handle, true);
    if (holder && holder->body->privateData) {
        LtEntityRef list = nullptr;
        if (ChildrenOf(holder)(holder->handle, holder->body->privateData, kRlEveryClass, 0x1000000, &list) >
            0)
            for (LtEntityRef c = list; c; c = c->next)
                if (RlEntityNode *child = Live(c->entity); child && child->parent == container && child->name)
                    children.emplace_back(c->entity, child->name);
        RlEntityRefListFree(list);
    }
    lock.lock();
    if (!g_indexes)
        g_indexes = new NameIndexes;
    NameIndex &index = g_indexes->byContainer[handle];
    for (const auto &[child, name] : children)
        IndexAdd(index, child, name.c_str());
    return &index;
}

// Whether a child of the container other than the entity carries the name.
bool OtherChildNamed(NameIndex &index, RlEntityNode *container, LtEntity entity, const std::string &name,
                     bool *selfAmong)
{
    auto it = index.exact.find(name);
    if (it == index.exact.end())
        return false;
    std::vector<LtEntity> &same = it->second;
    bool other = false;
    for (size_t i = 0; i < same.size();) {
        if (!ChildNamed(container, same[i], name.c_str())) {
            same[i] = same.back();
            same.pop_back();
            continue;
        }
        if (same[i] == entity)
            *selfAmong = true;
        else
            other = true;
        ++i;
    }
    if (same.empty())
        index.exact.erase(it);
    return other;
}

// The highest number among the container's children named "base (x)", 0
// with none; false when none matches.
bool HighestSuffix(NameIndex &index, RlEntityNode *container, const std::string &base, unsigned long *highest)
{
    auto it = index.suffixed.find(base);
    if (it == index.suffixed.end())
        return false;
    std::vector<SuffixEntry> &heap = it->second;
    while (!heap.empty() && !ChildSuffixed(container, heap.front(), base)) {
        std::pop_heap(heap.begin(), heap.end(), HeapLess);
        heap.pop_back();
    }
    if (heap.empty()) {
        index.suffixed.erase(it);
        return false;
    }
    *highest = heap.front().number;
    return true;
}

LtStatus StoreName(RlEntityNode *n, const char *name)
{
    const RlStringOps *ops = RlSessionStringOps();
    char *copy = name ? ops->duplicate(name) : nullptr;
    if (name && !copy)
        return 0x20000006;
    ops->free(n->name);
    n->name = copy;
    return 0;
}

// ---- Name patterns -----------------------------------------------------

bool PatternMatch(const char *name, const char *pattern)
{
    while (*pattern) {
        if (*pattern == '*') {
            while (*pattern == '*')
                ++pattern;
            if (!*pattern)
                return true;
            char next = *pattern;
            if (next == '\\' && pattern[1])
                next = pattern[1];
            // The shortest run: up to the first occurrence of the next
            // character, no later one is tried.
            const char *at = std::strchr(name, next);
            if (!at)
                return false;
            name = at;
            continue;
        }
        if (!*name)
            return false;
        if (*pattern == '?') {
            ++pattern;
            ++name;
            continue;
        }
        if (*pattern == '\\' && pattern[1])
            ++pattern;
        if (*pattern != *name)
            return false;
        ++pattern;
        ++name;
    }
    return *name == '\0';
}

// ---- Paths -------------------------------------------------------------

// Splits a path on "/"; a part in double quotes or apostrophes keeps its
// slashes.
std::vector<std::string> SplitPath(const char *path)
{
    std::vector<std::string> parts;
    const char *p = path;
    if (*p == '/')
        ++p;
    while (*p) {
        std::string part;
        if ((*p == '"' || *p == '\'') && std::strchr(p + 1, *p)) {
            const char quote = *p;
            const char *end = std::strchr(p + 1, quote);
            part.assign(p + 1, end);
            p = end + 1;
            while (*p && *p != '/')
                part += *p++;
        } else {
            while (*p && *p != '/')
                part += *p++;
        }
        parts.push_back(part);
        if (*p == '/')
            ++p;
    }
    return parts;
}

LtEntity TopOf(LtEntity entity)
{
    RlEntityNode *n = Live(entity);
    while (n && n->parent)
        n = n->parent;
    return n ? n->handle : nullptr;
}

bool IsArchiveRoot(LtEntity entity)
{
    return RlArchiveRootGetName(entity) != nullptr;
}

// Whether the walk may enter an archive entity met on the way.
bool MayEnterArchive(LtEntity start, LtEntity entity, LtNat32 flags)
{
    if (flags & 8)
        return true;
    LtEntity target = RlEntityResolveLink(entity, entity, 1, nullptr);
    if (!target)
        return false;
    LtEntity from = start;
    if ((flags & 4) && !RlEntityIsOfType(start, 5))
        from = RlEntityResolveLink(start, start, 1, nullptr);
    LtEntity top = TopOf(target);
    return top && top == TopOf(from) && IsArchiveRoot(top);
}

struct FindState
{
    LtEntity start;
    _LtEntityMask *filter;
    RlEntityFindFunc callback;
    void *data;
    LtNat32 depth;
    LtNat32 flags;
    LtNat32 maximum;
    int count = 0;
    LtEntityRef *out;
    bool done = false;
};

bool NameMatches(LtEntity entity, const std::string &pattern, LtNat32 flags)
{
    const char *name = RlEntityGetName(entity);
    return name && RlEntityNameCompare(name, pattern.c_str(), flags & 2) == 0;
}

// The children the walk enters: references only with flag 4, archive
// entities under the archive restriction.
int WalkChildren(FindState &s, LtEntity entity, LtEntityRef *list)
{
    *list = nullptr;
    if (RlEntityIsOfType(entity, 2) && !(s.flags & 4))
        return 0;
    if (entity != s.start && RlEntityIsOfType(entity, 5) && !MayEnterArchive(s.start, entity, s.flags))
        return 0;
    return RlEntityGetChildren(entity, kRlEveryClass, (s.flags & 0x3F000000) | 1, list);
}

void Collect(FindState &s, LtEntity entity, const std::string &pattern)
{
    if (!NameMatches(entity, pattern, s.flags) || !RlEntityPassesFilter(entity, s.filter) ||
        (s.callback && !s.callback(entity, s.filter, s.data)))
        return;
    ++s.count;
    *s.out = RlEntityRefAllocate(entity, *s.out);
    if (s.maximum && static_cast<LtNat32>(s.count) >= s.maximum)
        s.done = true;
}

// Pattern mode below the entity, down to the depth (0: no limit).
void FindPattern(FindState &s, LtEntity entity, const std::string &pattern, LtNat32 level)
{
    if (s.done || (s.depth && level >= s.depth))
        return;
    LtEntityRef list = nullptr;
    WalkChildren(s, entity, &list);
    for (LtEntityRef c = list; c && !s.done; c = c->next) {
        Collect(s, c->entity, pattern);
        if (!s.done)
            FindPattern(s, c->entity, pattern, level + 1);
    }
    RlEntityRefListFree(list);
}

// Path mode with one part: the first descendant whose name matches.
LtEntity FindFirst(FindState &s, LtEntity entity, const std::string &part, LtNat32 level)
{
    if (s.depth && level >= s.depth)
        return nullptr;
    LtEntityRef list = nullptr;
    WalkChildren(s, entity, &list);
    LtEntity found = nullptr;
    for (LtEntityRef c = list; c && !found; c = c->next)
        if (NameMatches(c->entity, part, s.flags))
            found = c->entity;
    for (LtEntityRef c = list; c && !found; c = c->next)
        found = FindFirst(s, c->entity, part, level + 1);
    RlEntityRefListFree(list);
    return found;
}

// Path mode with several parts: part by part from the entity's children,
// trying the next matching sibling when a branch ends.
LtEntity FindParts(FindState &s, LtEntity entity, const std::vector<std::string> &parts, size_t i)
{
    LtEntityRef list = nullptr;
    WalkChildren(s, entity, &list);
    LtEntity found = nullptr;
    for (LtEntityRef c = list; c && !found; c = c->next) {
        if (!NameMatches(c->entity, parts[i], s.flags))
            continue;
        found = i + 1 == parts.size() ? c->entity : FindParts(s, c->entity, parts, i + 1);
    }
    RlEntityRefListFree(list);
    return found;
}

void DestroyTree(LtEntity entity)
{
    LtEntityRef list = nullptr;
    if (RlEntityGetChildren(entity, kRlEveryClass, 0x1000001, &list) > 0)
        for (LtEntityRef c = list; c; c = c->next)
            if (RlEntityGetParent(c->entity) == entity)
                DestroyTree(c->entity);
    RlEntityRefListFree(list);
    RlEntityDestroy(entity, kPrivileged);
}

} // namespace

// ---- Filter and child lists ----------------------------------------------

bool RlEntityPassesFilter(LtEntity entity, _LtEntityMask *filter)
{
    if (!filter || filter == kRlEveryClass)
        return true;
    RlEntityNode *n = Live(entity);
    if (!n)
        return false;
    if (n->body->entityClass && RlEntityMaskHasFlags(filter, n->body->entityClass->number))
        return true;
    const LtNat32 type = RlEntityGetType(entity, nullptr);
    return type && RlEntityMaskHasFlags(filter, type);
}

LtStatus RlEntityChildListAdd(LtEntityRef *list, LtEntity entity, _LtEntityMask *filter, LtNat32 flags,
                              int *counter)
{
    RlEntityNode *n = Live(entity);
    if (!list || !n)
        return kRefused;
    if ((n->body->flags & kHidden) && !(flags & 0x1000000))
        return 0;
    if ((n->body->flags & kInactive) && (flags & 0x4000000))
        return 0;
    if (!RlEntityPassesFilter(entity, filter))
        return 0;
    LtEntityRef cell = RlEntityRefAllocate(entity, *list);
    if (!cell)
        return 0x20000006;
    *list = cell;
    if (counter)
        ++*counter;
    return 0;
}

int RlEntityGetChildren(LtEntity entity, _LtEntityMask *filter, LtNat32 flags, LtEntityRef *list)
{
    if (list && !(flags & 0x10))
        *list = nullptr;
    RlEntityNode *n = Live(entity);
    if (!n || !list)
        return -1;
    RlEntityNode *holder = ListHolder(entity, true);
    if (!holder || !holder->body->privateData)
        return 0;
    if (RlEntityTreeStateFlags() & 0x4)
        flags |= 0x1000000;
    const LtNat32 access = (flags & 1) ? kOwnerPrivileged : 0;
    if (RlEntityCheckAccess(entity, 4, access) != 4) {
        if (!(flags & 1))
            RlSessionNotify(0, 100, {RlDataText(RlEntityNameText(entity, 0)), RlDataNat32(4)});
        return -1;
    }
    LtEntityRef got = nullptr;
    if (ChildrenOf(holder)(holder->handle, holder->body->privateData, filter, flags & ~LtNat32(0x32), &got) <
        0) {
        RlEntityRefListFree(got);
        return -1;
    }
    // The class may have listed everything: filter again unless everything
    // was asked for.
    // Cells of children that do not pass are taken out of the class's list
    // and freed; the rest of the list is handed out as it stands unless it
    // is to be walked in depth, sorted or reversed, so a plain listing
    // allocates one cell per child, not two.
    const bool everything =
        (flags & 0x1000000) && !(flags & 0x4000000) && (!filter || filter == kRlEveryClass);
    int count = 0;
    LtEntityRef *at = &got;
    while (LtEntityRef c = *at) {
        RlEntityNode *child = Live(c->entity);
        if (!child || (!everything && (((child->body->flags & kHidden) && !(flags & 0x1000000)) ||
                                       ((child->body->flags & kInactive) && (flags & 0x4000000)) ||
                                       !RlEntityPassesFilter(c->entity, filter)))) {
            *at = c->next;
            c->next = nullptr;
            RlEntityRefListFree(c);
            continue;
        }
        ++count;
        at = &c->next;
    }
    if (!(flags & 0x2E)) {
        // In front of what the caller's list held.
        *at = *list;
        *list = got;
        return count;
    }
    std::vector<LtEntity> children;
    children.reserve(static_cast<size_t>(count));
    for (LtEntityRef c = got; c; c = c->next)
        children.push_back(c->entity);
    RlEntityRefListFree(got);

    if (flags & 2) {
        // Depth first: each entity taken off the work list has its own
        // children put in front of the list, and goes to the result's head.
        // A link lists what its target holds, so a link to an ancestor
        // inside that ancestor's subtree leads back to entities met
        // already: each is listed and descended once.
        std::vector<LtEntity> work(children.rbegin(), children.rend());
        std::vector<LtEntity> visited;
        std::unordered_set<LtEntity> met;
        while (!work.empty()) {
            LtEntity head = work.back();
            work.pop_back();
            if (!met.insert(head).second)
                continue;
            visited.push_back(head);
            LtEntityRef below = nullptr;
            if (RlEntityGetChildren(head, filter, (flags | 1) & ~LtNat32(0x3E), &below) > 0) {
                std::vector<LtEntity> mine;
                for (LtEntityRef c = below; c; c = c->next)
                    mine.push_back(c->entity);
                work.insert(work.end(), mine.rbegin(), mine.rend());
            }
            RlEntityRefListFree(below);
        }
        children.assign(visited.rbegin(), visited.rend());
    }

    const bool reverse = flags & 0x20;
    if (flags & 0xC) {
        struct Key
        {
            LtNat32 type;
            std::string name;
            LtEntity entity;
        };
        std::vector<Key> keys;
        keys.reserve(children.size());
        for (LtEntity e : children)
            keys.push_back({RlEntityGetType(e, nullptr), RlEntityNameText(e, 0), e});
        const bool byClass = flags & 8, byName = flags & 4;
        auto less = [&](const Key &a, const Key &b) {
            if (byClass && a.type != b.type)
                return a.type < b.type;
            if (byName || !byClass)
                return RlSessionStringOps()->compare(a.name.c_str(), b.name.c_str(), -1) < 0;
            return false;
        };
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key &a, const Key &b) { return reverse ? less(b, a) : less(a, b); });
        children.clear();
        for (const Key &k : keys)
            children.push_back(k.entity);
    } else if (reverse) {
        std::reverse(children.begin(), children.end());
    }

    // Built from the back so the list reads in the order above, in front of
    // what the caller's list held.
    LtEntityRef result = *list;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        result = RlEntityRefAllocate(*it, result);
    *list = result;
    return static_cast<int>(children.size());
}

// ---- Binding --------------------------------------------------------------

LtStatus RlEntitySetEntity(LtEntity entity, LtEntity container, LtEntity sibling, LtNat32 flags)
{
    RlEntityNode *n = Live(entity);
    if (!n || (container && !Live(container)) || (sibling && !Live(sibling)))
        return kRefused;
    const bool test = flags & 1, checks = !(flags & kPrivileged);
    const LtNat32 access = (flags & 4) ? kOwnerPrivileged : 0;
    auto refuse = [&](LtEntity who, LtNat32 right) {
        if (!test)
            RlSessionNotify(0, 100, {RlDataText(RlEntityNameText(who, 0)), RlDataNat32(right)});
        return kAccessRefused;
    };
    if (checks && RlEntityCheckAccess(entity, 1, access) != 1)
        return refuse(entity, 1);
    if ((n->body->flags & kRlFlagHeaderOnly) && !test) {
        RlEntityTellHeaderOnly(entity, "LiEntitySetEntity()");
        return kRefused;
    }

    bool remove = flags & 0x10000, reorder = flags & 0x100000;
    bool add = flags & 0x20000;
    const bool addReference = flags & 0x40000, addCopy = flags & 0x80000;
    RlEntityNode *oldParent = n->parent;
    // Taking out and putting in an entity that is in no container yet is
    // just putting it in.
    if (remove && (add || addReference || addCopy) && !oldParent)
        remove = false;

    if (remove && add && container && oldParent && Live(container) == oldParent) {
        // A move into the present parent is a reorder.
        remove = add = false;
        reorder = true;
    }
    const bool adding = add || addReference || addCopy;
    if (reorder) {
        if (!container)
            container = oldParent ? oldParent->handle : nullptr;
        if (!container || !oldParent || Live(container) != oldParent)
            return kRefused;
    }
    if (sibling && RlEntityGetParent(sibling) != container)
        return kRefused;
    if (reorder) {
        RlEntityNode *s = Live(sibling);
        const bool placed = (flags & 8) ? (s ? n->nextSibling == s : !n->previousSibling)
                                        : (s ? n->previousSibling == s : !n->nextSibling);
        if (placed)
            return 0;
    }
    RlEntityNode *oldHolder = nullptr;
    if (remove) {
        if (!oldParent || (!adding && (container || sibling)))
            return kRefused;
        oldHolder = ListHolder(oldParent->handle, false);
        if (!oldHolder)
            return kRefused;
        if (checks && RlEntityCheckAccess(oldParent->handle, 2, access) != 2)
            return refuse(oldParent->handle, 2);
    } else if (add && !addReference && !addCopy && oldParent) {
        // A bound entity is put in only by moving it; a reference to it or
        // a copy of it is bound in its place and leaves it where it is.
        return kRefused;
    }
    RlEntityNode *target = nullptr, *holder = nullptr;
    if (adding || reorder) {
        target = Live(container);
        if (!target || IsAncestorOrSelf(n, target))
            return kRefused;
        holder = ListHolder(container, false);
        if (!holder)
            return kRefused;
        if (checks && RlEntityCheckAccess(container, 2, access) != 2)
            return refuse(container, 2);
    }
    if (remove && oldHolder && CallOperation(oldHolder, entity, nullptr, (flags & 4) | 0x10001) != 0)
        return kRefused;

    LtEntity bound = entity;
    auto dropMade = [&]() {
        if (bound != entity)
            RlEntityDestroy(bound, kPrivileged | 0x40000000);
    };
    if (addReference) {
        bound = RlReferenceEntityCreate(nullptr, nullptr, entity);
        if (!Live(bound))
            return kRefused;
    }
    LtNat32 word = 0;
    if (adding || reorder) {
        word = (flags & 0xC) | (reorder ? 0x100001 : 0x20001);
        const int answer = CallOperation(holder, bound, sibling, word);
        if (answer == 4 || (answer == 1 && (flags & 2))) {
            // Offered to the container's parent instead.
            RlEntityNode *up = target->parent;
            RlEntityNode *upHolder = up ? ListHolder(up->handle, false) : nullptr;
            if (!upHolder || IsAncestorOrSelf(n, up)) {
                dropMade();
                return kRefused;
            }
            if (checks && RlEntityCheckAccess(up->handle, 2, access) != 2) {
                dropMade();
                return refuse(up->handle, 2);
            }
            const int again = CallOperation(upHolder, bound, nullptr, word);
            if (again == 1 || again == 4) {
                dropMade();
                return kRefused;
            }
            target = up;
            holder = upHolder;
            sibling = nullptr;
        } else if (answer == 1) {
            dropMade();
            return kRefused;
        }
    }
    if (test) {
        dropMade();
        return 0;
    }

    const LtNat32 quietBits = (flags & kQuiet) && !(RlEntityTreeStateFlags() & 0x18) ? 0x18 : 0;
    if (quietBits)
        RlEntityTreeUpdateStateFlags(0x40000000 | quietBits);
    struct Restore
    {
        LtNat32 bits;
        ~Restore()
        {
            if (bits)
                RlEntityTreeUpdateStateFlags(0x80000000 | bits);
        }
    } restoreQuiet{quietBits};

    if (remove) {
        n->parent = nullptr;
        if (CallOperation(oldHolder, entity, nullptr, (flags & 4) | 0x10000) == 1) {
            n->parent = oldParent;
            return kRefused;
        }
        const std::string oldName = RlEntityNameText(oldParent->handle, 1);
        RlEntityMarkChanged(oldParent->handle);
        NotifyChildEvent(105, entity, oldParent->handle, nullptr, 0, oldName.c_str());
    }
    if (adding || reorder) {
        if (addCopy) {
            bound = RlEntityCopy(entity, RlEntityGetName(entity), 0);
            if (!Live(bound))
                return kRefused;
        }
        word = (flags & (0x20000 | 0x100000 | 8 | 4)) | (adding ? 0x20000 : 0);
        const int answer = CallOperation(holder, bound, sibling, word);
        if (answer == 1) {
            if (remove) {
                CallOperation(oldHolder, entity, nullptr, 0x20004);
                n->parent = oldParent;
                NotifyChildEvent(106, entity, oldParent->handle, nullptr, 0, nullptr);
            }
            dropMade();
            return kRefused;
        }
        if (answer != 0)
            return 0;
        if (adding) {
            if (checks)
                Rename(bound, target->handle, RlEntityGetName(bound), true);
            NotifyChildEvent(106, bound, target->handle, sibling, flags & 8, nullptr);
        } else {
            NotifyChildEvent(127, bound, target->handle, sibling, flags & 8, nullptr);
        }
        RlEntityMarkChanged(target->handle);
        if (RlEntityNode *b = Live(bound)) {
            b->parent = target;
            // Our own binding: the name index stays valid.
            IndexAddIfCurrent(target->handle, bound, b->name);
        }
    }
    // An entity taken out for its destruction has not moved: its references
    // hear of the destruction (102) instead.
    if (!(flags & (kQuiet | kNoPathTell))) {
        if (RlEntityHasReferrers(bound))
            RlReferencesOnTargetDestroyed(bound, RlEntityNameText(bound, 0), 123);
        if (!RlEntityIsLeaf(bound))
            TellDescendantsPathChanged(bound);
    }
    // The sessions follow from the new container, the entity, the old
    // container and what was done (0x10000 taken out, 0x20000 put in,
    // 0x100000 reordered).
    const LtNat32 done = (remove ? 0x10000 : 0) | (adding ? 0x20000 : 0) | (reorder ? 0x100000 : 0);
    RlSessionNotify(0x2000000 | 1, 132,
                    {RlDataPointer(target ? target->handle : nullptr), RlDataPointer(bound),
                     RlDataPointer(remove && oldParent ? oldParent->handle : nullptr), RlDataNat32(done)});
    return 0;
}

LtStatus RlEntityDetachForDestroy(LtEntity entity, LtNat32 flags)
{
    RlEntityNode *n = Live(entity);
    if (!n || !n->parent || !Live(n->parent->handle) || !n->parent->body->privateData ||
        !ListHolder(n->parent->handle, false))
        return 0;
    return RlEntitySetEntity(entity, nullptr, nullptr,
                             kPrivileged | kNoPathTell | 0x10000 | (flags & kQuiet));
}

// ---- Names ----------------------------------------------------------------

const char *RlEntityUniqueName(LtEntity entity, LtEntity container, const char *name)
{
    RlEntityNode *c = Live(container);
    if (!name || !c)
        return name;
    // The name made unique is the calling thread's until its next call.
    thread_local char unique[kPathBuffer];
    IndexGuard lock(g_indexLock);
    NameIndex *index = IndexOf(c, lock);
    const std::string wanted(name);
    bool selfAmong = false;
    const bool other = OtherChildNamed(*index, c, entity, wanted, &selfAmong);
    if (!other)
        return name;
    const std::string base = StripSuffix(wanted);
    unsigned long highest = 0;
    char *out = unique;
    if (!HighestSuffix(*index, c, base, &highest)) {
        std::snprintf(out, kPathBuffer, "%s (2)", name);
        return out;
    }
    // The entity keeps its own number when it already carries one of the
    // base in this container.
    RlEntityNode *n = Live(entity);
    unsigned long number = highest + 1;
    if (n && n->parent == c && n->name)
        ForEachSuffixForm(n->name, [&](const std::string &b, unsigned long own) {
            if (b == base)
                number = own;
        });
    std::snprintf(out, kPathBuffer, "%s (%lu)", base.c_str(), number);
    return out;
}

namespace
{

// Gives the name made unique; a binding asks even when the name is the
// entity's own, since the new container may hold it already.
LtStatus Rename(LtEntity entity, LtEntity container, const char *name, bool binding)
{
    RlEntityNode *n = Live(entity);
    if (!n)
        return kRefused;
    // The marker alone asks for a message-reference name's plain text; a
    // plain name stays.
    std::string plain;
    const bool toText = !binding && name && name[0] == '\x01' && name[1] == '\0';
    if (toText) {
        if (!n->name || n->name[0] != '\x01')
            return 0;
        plain = RlEntityNameText(entity, 0);
        name = plain.c_str();
    }
    if (!toText && !binding && n->name && name &&
        (std::strcmp(n->name, name) == 0 || std::strcmp(RlEntityNameText(entity, 0), name) == 0))
        return 0;
    if (!n->name && !name)
        return 0;
    const char *unique = container ? RlEntityUniqueName(entity, container, name) : name;
    const std::string given = unique ? unique : "";
    if (n->name && std::strcmp(n->name, given.c_str()) == 0)
        return 0;
    const std::string oldText = RlEntityNameText(entity, 1);
    if (LtStatus status = StoreName(n, name ? given.c_str() : nullptr); status)
        return status;
    if (RlEntityNode *c = Live(container); c && n->parent == c)
        IndexAddIfCurrent(container, entity, n->name);
    RlSessionNotify(
        1, 116,
        {RlDataPointer(entity), RlDataText(oldText.c_str()), RlDataText(RlEntityNameText(entity, 2))});
    if (RlEntityHasReferrers(entity))
        RlReferencesOnTargetDestroyed(entity, RlEntityNameText(entity, 0), 116);
    if (!RlEntityIsLeaf(entity))
        TellDescendantsPathChanged(entity);
    return 0;
}

} // namespace

LtStatus RlEntityRename(LtEntity entity, LtEntity container, const char *name)
{
    return Rename(entity, container, name, false);
}

int RlEntityNameCompare(const char *name, const char *pattern, LtNat32 flags)
{
    if (!name || !pattern)
        return 1;
    if (flags & 2) {
        if (std::strcmp(name, pattern) == 0)
            return 0;
        return RlPredefinedNameEqual(name, pattern) ? 0 : 1;
    }
    return PatternMatch(name, pattern) ? 0 : 1;
}

void RlEntityNameIndexesClear()
{
    IndexGuard lock(g_indexLock);
    delete g_indexes;
    g_indexes = nullptr;
}

size_t RlEntityNameIndexCount()
{
    IndexGuard lock(g_indexLock);
    return g_indexes ? g_indexes->byContainer.size() : 0;
}

// ---- Paths and find -----------------------------------------------------

const char *RlEntityGetPath(LtEntity entity, int keepReferences)
{
    static thread_local char buffer[kPathBuffer];
    RlEntityNode *n = Live(entity);
    if (!n)
        return nullptr;
    std::vector<RlEntityNode *> chain;
    for (RlEntityNode *a = n; a; a = a->parent)
        chain.push_back(a);
    std::string path;
    RlEntityNode *top = chain.back();
    const char *archive = IsArchiveRoot(top->handle) ? RlArchiveRootGetName(top->handle) : nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        std::string part;
        if (*it == top && archive) {
            path = "/";
            part = archive;
        } else {
            part = keepReferences && (*it)->name ? (*it)->name : RlEntityNameText((*it)->handle, 0);
        }
        if (part.find('/') != std::string::npos && !(*it == top && archive))
            part = "'" + part + "'";
        if (it != chain.rbegin())
            path += "/";
        path += part;
    }
    if (path.size() >= kPathBuffer)
        return nullptr;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return buffer;
}

int RlEntityFind(LtEntity start, const char *path, _LtEntityMask *filter, RlEntityFindFunc callback,
                 void *data, LtNat32 depth, LtNat32 flags, LtNat32 maximum, LtEntityRef *out)
{
    if (out)
        *out = nullptr;
    if (!out)
        return -1;
    if (start && !Live(start))
        return -1;
    const bool empty = !path || !*path;
    FindState s{start, filter, callback, data, depth, flags, maximum, 0, out, false};
    std::vector<std::string> parts;
    if (!empty && !(flags & 0x80))
        parts = SplitPath(path);
    if (!start) {
        if (empty) {
            start = RlEntityTreeRoot();
        } else {
            // The first part names an archive; its root is the start.
            const std::string first =
                (flags & 0x80) ? std::string(path) : (parts.empty() ? "" : parts.front());
            LtEntity archive = RlArchiveLookup(first.c_str());
            start = archive ? RlEntityResolveLink(archive, archive, 1, nullptr) : nullptr;
            if (!parts.empty())
                parts.erase(parts.begin());
            if (start && parts.empty() && !(flags & 0x80)) {
                *out = RlEntityRefAllocate(start, nullptr);
                return 1;
            }
        }
        if (!Live(start))
            return -1;
        s.start = start;
    }
    if (empty || (flags & 0x80)) {
        const std::string pattern = empty ? "*" : path;
        s.flags &= ~LtNat32(1);
        Collect(s, start, pattern);
        if (!s.done)
            FindPattern(s, start, pattern, 0);
        return s.count;
    }
    s.flags |= 1;
    if (parts.empty())
        return 0;
    LtEntity found =
        parts.size() == 1 ? FindFirst(s, start, parts.front(), 0) : FindParts(s, start, parts, 0);
    if (!found)
        return 0;
    *out = RlEntityRefAllocate(found, nullptr);
    return 1;
}

LtEntity RlEntityFindByPath(LtEntity start, const char *path)
{
    LtEntityRef list = nullptr;
    const int count = RlEntityFind(start, path, kRlEveryClass, nullptr, nullptr, 0,
                                   start ? 0x1000003 : 0x100000E, 1, &list);
    LtEntity found = count > 0 && list ? list->entity : nullptr;
    RlEntityRefListFree(list);
    return found;
}

// ---- Merge ----------------------------------------------------------------

LtEntity RlEntityCopyForMerge(LtEntity entity, _LtEntityMask *mask)
{
    RlEntityNode *n = Live(entity);
    if (!n)
        return nullptr;
    LtNat32 linkType = 0;
    const LtNat32 type = RlEntityGetType(entity, &linkType);
    const LtNat32 own = n->body->entityClass ? n->body->entityClass->number : 0;
    const bool inMask = !mask || mask == kRlEveryClass || RlEntityMaskHasFlags(mask, linkType ? own : type);
    if (!inMask)
        return RlEntityCopy(entity, n->name, 2);
    LtEntity copy = RlEntityCopy(entity, n->name, 8);
    if (!Live(copy))
        return nullptr;
    LtEntityRef children = nullptr;
    if (RlEntityGetChildren(entity, kRlEveryClass, 0x1000001, &children) > 0) {
        for (LtEntityRef c = children; c; c = c->next) {
            LtEntity child = RlEntityCopyForMerge(c->entity, mask);
            // A new copy has no parent yet: it is added, not moved.
            if (child && RlEntitySetEntity(child, copy, nullptr, 0x20004 | kPrivileged) != 0)
                RlEntityDestroy(child, kPrivileged);
        }
    }
    RlEntityRefListFree(children);
    return copy;
}

LtStatus RlEntityMergeChild(LtEntity destination, LtEntity child, _LtEntityMask *mask, LtNat32 flags)
{
    RlEntityNode *c = Live(child);
    if (!c || !Live(destination))
        return kRefused;
    const std::string name = RlEntityNameText(child, 0);
    LtEntityRef existing = nullptr;
    RlEntityGetChildren(destination, kRlEveryClass, 0x1000001, &existing);
    LtEntity match = nullptr;
    for (LtEntityRef e = existing; e && !match; e = e->next)
        if (RlEntityNameText(e->entity, 0) == name)
            match = e->entity;
    RlEntityRefListFree(existing);
    const LtNat32 childClass = RlEntityGetType(child, nullptr);
    if (!match) {
        LtStatus status = 0;
        if (RlEntityIsOfType(destination, 1)) {
            // A directory takes the child's class into the classes it holds.
            LtData held{};
            if (RlEntityGetVariable(destination, 0x108001, &held) == 0) {
                held.value.ptr =
                    RlEntityMaskOfFlags(static_cast<_LtEntityMask *>(held.value.ptr), 0, childClass);
                status |= RlEntitySetVariable(destination, 0x128001, &held);
            }
        }
        return status | RlEntitySetEntity(child, destination, nullptr, 0x30004 | kPrivileged);
    }
    const bool inMask = !mask || mask == kRlEveryClass || RlEntityMaskHasFlags(mask, childClass);
    if (inMask && !RlEntityIsLeaf(match) && !RlEntityIsLeaf(child))
        return RlEntityMergeInto(match, child, mask, flags);
    const bool existingKeeps = RlEntityTestFlags(match, kKeep) != 0;
    const bool childKeeps = RlEntityTestFlags(child, kKeep) != 0;
    const bool replace = ((existingKeeps == childKeeps) && !(flags & 8)) || !existingKeeps;
    if (!replace)
        return 0;
    // Out of the destination's list before it goes.
    if (LtStatus status = RlEntitySetEntity(match, nullptr, nullptr, 0x10004 | kPrivileged); status)
        return status;
    if (LtStatus status = RlEntityDestroy(match, kPrivileged); status & 2)
        return status;
    return RlEntitySetEntity(child, destination, nullptr, 0x30004 | kPrivileged);
}

LtStatus RlEntityMergeInto(LtEntity destination, LtEntity source, _LtEntityMask *mask, LtNat32 flags)
{
    RlEntityNode *d = Live(destination), *s = Live(source);
    if (!d || !s)
        return kRefused;
    if (RlEntityGetType(destination, nullptr) != RlEntityGetType(source, nullptr))
        return kRefused;
    LtEntity dt = RlEntityResolveLink(destination, destination, 1, nullptr);
    LtEntity st = RlEntityResolveLink(source, source, 1, nullptr);
    RlEntityNode *dn = Live(dt), *sn = Live(st);
    if (!dn || !sn)
        return kRefused;
    if (auto merge = reinterpret_cast<MergeFunc>(RlEntityClassCallback(dn->body->entityClass, RlClassMerge)))
        return merge(dt, dn->body->privateData, st, sn->body->privateData, mask, flags);
    LtEntityRef children = nullptr;
    if (RlEntityGetChildren(st, kRlEveryClass, 0x1000001, &children) <= 0) {
        RlEntityRefListFree(children);
        return 2;
    }
    LtStatus status = 0;
    for (LtEntityRef c = children; c; c = c->next)
        status |= RlEntityMergeChild(dt, c->entity, mask, flags);
    RlEntityRefListFree(children);
    return status;
}

// ---- Public calls -------------------------------------------------------

LtStatus LiEntitySetEntity(LtEntity container, LtEntity entity, LtEntity sibling, LtNat32 flags)
{
    RlSessionFuncScope lock(0x17020A);
    if (!lock)
        return kRefused;
    return entity ? RlEntitySetEntity(entity, container, sibling, flags) : kRefused;
}

int LiEntityGetChildren(LtEntity entity, _LtEntityMask *filter, LtNat32 flags, LtEntityRef *list)
{
    if (list)
        *list = nullptr;
    RlSessionFuncScope lock(0x17020C);
    if (!lock || !entity)
        return -1;
    return RlEntityGetChildren(entity, filter, flags & ~LtNat32(0x10), list);
}

int LiEntityFind(LtEntity start, const char *path, _LtEntityMask *filter, LtEntityFindFunc callback,
                 LtNat32 depth, LtNat32 flags, LtNat32 maximum, LtEntityRef *list)
{
    if (list)
        *list = nullptr;
    RlSessionFuncScope lock(0x17020D);
    if (!lock)
        return -1;
    return RlEntityFind(start, path && *path ? path : nullptr, filter, callback, nullptr, depth, flags,
                        maximum, list);
}

LtEntity LiEntityMerge(LtEntity destination, LtEntity source, _LtEntityMask *mask, LtNat32 flags)
{
    RlSessionFuncScope lock(0x170215);
    if (!lock)
        return nullptr;
    return RlEntityMerge(destination, source, mask, flags);
}

LtEntity RlEntityMerge(LtEntity destination, LtEntity source, _LtEntityMask *mask, LtNat32 flags)
{
    if (!destination && !source)
        return nullptr;
    LtEntity d = RlEntityResolveLink(destination, destination, 1, nullptr);
    LtEntity s = RlEntityResolveLink(source, source, 1, nullptr);
    if (!Live(d) || !Live(s))
        return nullptr;
    LtEntity merged = s;
    if (flags & 1)
        merged = RlEntityCopy(s, RlEntityGetName(s), flags & 0x10);
    else if (flags & 2)
        merged = RlEntityCopyForMerge(s, mask);
    if (!Live(merged))
        return nullptr;
    if (flags & 4) {
        d = RlEntityCopyForMerge(d, mask);
        if (!Live(d)) {
            if (merged != s)
                RlEntityDestroy(merged, kPrivileged);
            return nullptr;
        }
    }
    const LtStatus status = RlEntityMergeInto(d, merged, mask, flags & ~LtNat32(0x17));
    if (status == kRefused) {
        // Nothing was merged: the caller's source stays as it was.
        if (merged != s)
            RlEntityDestroy(merged, kPrivileged);
        return nullptr;
    }
    // What the merge left in the source goes with it: destroying a
    // container alone would leave its children parentless and alive.
    DestroyTree(merged);
    return d;
}
