// Entity records: nodes, the bodies links share, the handle table, and
// creation, links, copies, assignment, link resolution and destruction.
#include "sn_entty.h"
#include "sn_msgs.h"

#include "limemman.h"
#include "sn_bind.h"
#include "sn_evars.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_slib.h"
#include "sn_strng.h"
#include "sn_udata.h"
#include "sn_vars.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace
{

// The ids under which RlEntityRecordsInitialise creates the free lists for nodes, bodies and
// reference cells. Memory from one list has to go back to the same list.
constexpr LtNat32 kNodeList = 0x170011, kBodyList = 0x170012, kRefList = 0x170015;
constexpr LtNat32 kDefaultNameMessage = 420;
// Size in bytes of one name buffer, terminator included, so RlEntityNameText cuts a resolved
// message text after 3071 bytes.
constexpr size_t kNameBufferSize = 3072;
// Entity names refer to messages of the default table below 0x5000, found
// from 0x3000 on in the catalogue.
constexpr LtNat32 kUnicodeNameIds = 0x5000, kEntityNameIds = 0x3000;
// RlEntityDestroy leaves out notification 102 when the quiet bit is given, while references and
// sessions are still told. The privileged bit switches on bit 1 as well, and the resulting flags
// reach the class's free callback as its mode.
constexpr LtNat32 kQuietDestroy = 0x40000000, kPrivileged = 0x80000000;

// A handle is a slot number with the slot's generation, which moves on
// when the slot is given up, so a stale handle finds nothing. Every entity
// call turns handles into nodes, on the render-queue thread too, so a
// lookup takes no lock: slots live in pages that stay where they are until
// the records end, and a lookup reads the slot's generation before and
// after its node, so a slot given up or reused in between is not
// answered. Making and giving up handles is serialised by g_handleLock.
constexpr uint32_t kSlotPageBits = 12, kSlotPageSize = 1u << kSlotPageBits;
// 2^28 handles, more entities than memory holds.
constexpr uint32_t kSlotPages = 1u << 16;

// One place in the table. A lookup can read both fields while another thread changes them, which
// is why each is atomic and why the order of the writes in NewHandle and ForgetHandle matters.
struct HandleSlot
{
    std::atomic<RlEntityNode *> node{nullptr};
    std::atomic<uint32_t> generation{1};
};

// Two-level table: a fixed array of page pointers, with pages made on demand and released together
// in the destructor. Neither level is reallocated, so a slot's address stays good for lock-free
// readers while the table grows.
struct HandleTable
{
    // The allocation may fail without throwing. RlEntityRecordsInitialise tests pages before it
    // puts the table to use, and the trailing parentheses start every page pointer at null.
    HandleTable() : pages(new (std::nothrow) std::atomic<HandleSlot *>[kSlotPages]()) {}
    ~HandleTable()
    {
        // Rounds up to whole pages: 4097 slots handed out give (4097 + 4095) >> 12 = 2 pages, and
        // none handed out give 0.
        const uint32_t made = (count.load(std::memory_order_relaxed) + kSlotPageSize - 1) >> kSlotPageBits;
        for (uint32_t p = 0; pages && p < made; ++p)
            delete[] pages[p].load(std::memory_order_relaxed);
    }
    HandleTable(const HandleTable &) = delete;
    HandleTable &operator=(const HandleTable &) = delete;
    // The slot must be below count, since the page pointer is not tested here. Slot 4097 is page
    // 1, index 1. The acquire load pairs with the release store in NewHandle, so a reader that
    // sees the page also sees its slots initialised.
    HandleSlot *Slot(uint32_t slot) const
    {
        return pages[slot >> kSlotPageBits].load(std::memory_order_acquire) + (slot & (kSlotPageSize - 1));
    }
    // Holds kSlotPages pointers from the start, so growing the table stores a pointer but moves
    // nothing.
    std::unique_ptr<std::atomic<HandleSlot *>[]> pages;
    // Slots handed out so far; those below it have their page.
    std::atomic<uint32_t> count{0};
    // Slots given up and ready for reuse, the latest first. Read and changed under g_handleLock.
    std::vector<uint32_t> freeSlots;
};

// Everything that lives from RlEntityRecordsInitialise to RlEntityRecordsTerminate. The free lists
// are plain pointers that this type does not release itself, so they have to be destroyed before
// the struct is deleted.
struct Records
{
    RlFreeList *nodes = nullptr, *bodies = nullptr, *refs = nullptr;
    HandleTable handles;
    // Handle of the root entity, null until RlEntityRecordsStart has made it and also when there
    // is no directory class.
    LtEntity root = nullptr;
    // Counter of updates; classes and entities are stamped with it.
    std::atomic<LtNat32> changeStamp{3};
    // Number of handles in use. It is a plain integer, so it is read and written under
    // g_handleLock.
    LtNat32 live = 0;
    // Moves on whenever a node's parent is set outside the tree's binding,
    // so indexes of children's names know to rebuild. Threads that each
    // work in a tree of their own move it at once.
    std::atomic<LtNat32> parentStamp{0};
};

// Null before initialisation and after termination. The entry points test it, which is how calls
// outside that time end in null, zero or an error status.
Records *g_records = nullptr;

// What one thread is doing in the tree: the start of the link chain it
// follows, the entity it copies into, the tree's state flags (quiet
// binding, reading, an update pass) and the texts of names it hands out.
// Each thread that works in the tree has its own.
struct ThreadTreeState
{
    // Null means that no chain is being followed on this thread. RlEntityResolveLink uses that to
    // tell its outermost call from the nested ones.
    LtEntity chainStart = nullptr;
    // Set by CopyData while a class copies its content. RlEntityCopy reads it to choose the parent
    // of entities copied during that time.
    LtEntity copyDestination = nullptr;
    LtNat32 stateFlags = 0;
    // Three buffers let one message hold three entity names at once. A text stays valid until the
    // same thread asks for another name in the same buffer.
    char nameBuffers[3][kNameBufferSize] = {};
};

// The state is built on a thread's first call and lasts until the thread ends, so it outlives the
// records. RlEntityRecordsInitialise resets it for the calling thread for that reason.
ThreadTreeState &Mine()
{
    thread_local ThreadTreeState state;
    return state;
}

// Readers compare the stamp with one they kept, so all that counts is that it changed. The atomic
// add loses no step when two threads move it together, and no other data is published through it,
// so relaxed order is enough.
void MoveParentStamp()
{
    g_records->parentStamp.fetch_add(1, std::memory_order_relaxed);
}
// Serialises making and giving up handles and the live count; lookups
// take no lock (see HandleTable).
std::mutex g_handleLock;

// Generation in the upper 32 bits, slot plus one in the lower. Slot 0 in generation 1 becomes
// 0x100000001, and the added one keeps the lower half from being zero.
LtEntity KeyOf(uint32_t slot, uint32_t generation)
{
    return reinterpret_cast<LtEntity>((uintptr_t(generation) << 32) | (uintptr_t(slot) + 1));
}

// Returns null when the table is full or a page can't be allocated, and the caller then still owns
// the node. Slots given up are used again before the table grows.
LtEntity NewHandle(RlEntityNode *node)
{
    std::lock_guard<std::mutex> lock(g_handleLock);
    Records *r = g_records;
    HandleTable &t = r->handles;
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = t.count.load(std::memory_order_relaxed);
        // The limit is 65536 pages of 4096 slots, which is 2^28 and fits the 32-bit slot number.
        // Slots on the free list were taken before this test, so a full table still serves reused
        // ones.
        if (slot >= kSlotPages * kSlotPageSize)
            return nullptr;
        std::atomic<HandleSlot *> &page = t.pages[slot >> kSlotPageBits];
        if (!page.load(std::memory_order_relaxed)) {
            auto *made = new (std::nothrow) HandleSlot[kSlotPageSize];
            if (!made)
                return nullptr;
            // The page has to be in place before count moves past the slot. A lookup checks count
            // first and then follows the page pointer without testing it.
            page.store(made, std::memory_order_release);
        }
        t.count.store(slot + 1, std::memory_order_release);
    }
    HandleSlot *s = t.Slot(slot);
    // A reused slot already has its new generation from ForgetHandle. A reader holding the old
    // handle that picks up this new node therefore sees a different generation on its second read
    // and answers null.
    s->node.store(node, std::memory_order_release);
    ++r->live;
    return KeyOf(slot, s->generation.load(std::memory_order_relaxed));
}

// Ends a handle: the slot loses its node, takes a new generation and goes to the free list. The
// node's memory is not touched here; FreeNode releases it afterwards.
void ForgetHandle(LtEntity handle)
{
    std::lock_guard<std::mutex> lock(g_handleLock);
    Records *r = g_records;
    const uintptr_t key = reinterpret_cast<uintptr_t>(handle);
    // Undoes the plus one of KeyOf. A lower half of zero wraps to 0xFFFFFFFF, which the comparison
    // with count turns away.
    const uint32_t slot = static_cast<uint32_t>(key & 0xFFFFFFFFu) - 1;
    HandleTable &t = r->handles;
    if (slot >= t.count.load(std::memory_order_relaxed))
        return;
    HandleSlot *s = t.Slot(slot);
    // Node first, generation second, and both before the slot can be reused. A lookup in between
    // finds either a null node or a changed generation.
    s->node.store(nullptr, std::memory_order_release);
    s->generation.fetch_add(1, std::memory_order_acq_rel);
    t.freeSlots.push_back(slot);
    --r->live;
}

// Null stays null, so a node without a name is possible. The copy belongs to the node and goes
// back through the free function of the same string operations in FreeNode.
char *CopyText(const char *text)
{
    if (!text)
        return nullptr;
    return RlSessionStringOps()->duplicate(text);
}

// A live node: known to the table and not being destroyed.
RlEntityNode *Live(LtEntity entity)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    return n && n->applicationWord != kRlDestroyedWord ? n : nullptr;
}

// Also false for a node with no body, so callers can ask before they have tested the body.
bool HeaderOnly(const RlEntityNode *n)
{
    return n->body && (n->body->flags & kRlFlagHeaderOnly);
}

// Has the class free the private data. A class without the callback or a body without data counts
// as success. Bit 2 in the status means refusal, and the data then stays. The pointer in the body
// is not cleared, so the caller has to replace it or free the body.
LtStatus FreeData(RlEntityNode *n, RlEntityBody *b, LtNat32 mode)
{
    auto free = reinterpret_cast<RlClassFreeFunc>(RlEntityClassCallback(b->entityClass, RlClassFree));
    if (!free || !b->privateData)
        return 0;
    return free(n ? n->handle : nullptr, b->privateData, mode);
}

// Takes a node out of its body: the children it held move to a remaining
// node; the last node takes the body with it.
LtStatus Unlink(RlEntityNode *n, LtNat32 mode)
{
    RlEntityBody *b = n->body;
    // Walks pointers to links instead of cells, so taking out the first cell and taking out a
    // later one are the same assignment.
    RlEntityNodeCell **at = &b->nodes;
    while (*at && (*at)->node != n)
        at = &(*at)->next;
    if (!*at)
        return 2;
    RlEntityNodeCell *cell = *at;
    if (b->nodes == cell && !cell->next) {
        // The last node: the content goes, unless the class keeps it.
        if (LtStatus status = FreeData(n, b, mode); status & 2)
            return status;
        *at = nullptr;
        LiDeallocate(cell);
        if (b->userData)
            RlUserDataListUpdate(&b->userData, nullptr, 0, nullptr);
        LiFreeListDeallocate(g_records->bodies, b);
        n->body = nullptr;
        return 0;
    }
    *at = cell->next;
    LiDeallocate(cell);
    // JoinBody puts new cells in front, so this is the latest joined of the nodes that remain.
    RlEntityNode *survivor = b->nodes->node;
    // Children are found through the private data but name a node as their parent. With nodes A
    // and B on one body, removing A leaves children whose parent is A, and those are moved to B
    // before A is freed. Children already naming B are left alone.
    auto children =
        reinterpret_cast<RlClassChildrenFunc>(RlEntityClassCallback(b->entityClass, RlClassChildren));
    if (children && b->privateData) {
        LtEntityRef list = nullptr;
        if (children(survivor->handle, b->privateData, reinterpret_cast<void *>(5), 0x3000000, &list) >= 0) {
            for (LtEntityRef c = list; c; c = c->next)
                if (RlEntityNode *child = RlEntityNodeOf(c->entity); child && child->parent == n) {
                    child->parent = survivor;
                    MoveParentStamp();
                }
        }
        RlEntityRefListFree(list);
    }
    n->body = nullptr;
    return 0;
}

// The last step for a node, once its body is gone or was never joined. The handle is given up
// before the memory returns to the list, so later lookups no longer reach it.
void FreeNode(RlEntityNode *n)
{
    RlSessionStringOps()->free(n->name);
    ForgetHandle(n->handle);
    LiFreeListDeallocate(g_records->nodes, n);
}

// Adds a cell for the node at the front of the body's list. If no cell can be allocated, neither
// node nor body has changed. The node must not be in another body, because its body pointer is
// overwritten.
LtStatus JoinBody(RlEntityNode *n, RlEntityBody *b)
{
    auto *cell = static_cast<RlEntityNodeCell *>(LiAllocate(sizeof(RlEntityNodeCell)));
    if (!cell)
        return 0x20000006;
    cell->node = n;
    cell->next = b->nodes;
    b->nodes = cell;
    n->body = b;
    return 0;
}

// Tries the message of the class first, then the general one, then a fixed text, so the result is
// not null. Class number 2 looks up message 422.
const char *DefaultName(const _LtEntityClass *c)
{
    const char *text = nullptr;
    if (c)
        text = RlSessionMessageLookup(1, kDefaultNameMessage + c->number);
    // Reached for a null class too, not just when the class has no message of its own.
    if (!text)
        text = RlSessionMessageLookup(1, kDefaultNameMessage);
    return text ? text : "New Entity";
}

// A copy of a body's user data on another body.
LtStatus CopyUserData(const RlEntityBody *from, RlEntityBody *to)
{
    if (!from->userData)
        return 0;
    return RlUserDataListCopy(from->userData, &to->userData);
}

// Both entities must be live with bodies, and the source's class must have a copy callback. User
// data is copied first, and if that fails the class is not called. New data comes back through the
// last argument; storing it in the copy's body is the caller's task.
LtStatus CopyData(LtEntity source, LtEntity copy, LtNat32 flags, void **data)
{
    RlEntityNode *s = Live(source), *c = Live(copy);
    auto classCopy =
        reinterpret_cast<RlClassCopyFunc>(RlEntityClassCallback(s->body->entityClass, RlClassCopy));
    // The former destination is kept and put back because copies nest: a class that copies its
    // children comes through here again for each child's content.
    const LtEntity saved = Mine().copyDestination;
    Mine().copyDestination = copy;
    LtStatus status = CopyUserData(s->body, c->body);
    if (!(status & 2))
        status = classCopy(source, s->body->privateData, copy, flags, data);
    Mine().copyDestination = saved;
    return status;
}

} // namespace

// Lock-free lookup. Null, a slot beyond count or another generation gives null. A node in the
// middle of its destruction is still returned. The node can be freed once another thread destroys
// it, so the pointer is good just as long as the entity is kept alive.
RlEntityNode *RlEntityNodeOf(LtEntity entity)
{
    if (!g_records || !entity)
        return nullptr;
    const uintptr_t key = reinterpret_cast<uintptr_t>(entity);
    const uint32_t slot = static_cast<uint32_t>(key & 0xFFFFFFFFu) - 1;
    const uint32_t generation = static_cast<uint32_t>(key >> 32);
    const HandleTable &t = g_records->handles;
    if (slot >= t.count.load(std::memory_order_acquire))
        return nullptr;
    const HandleSlot *s = t.Slot(slot);
    if (s->generation.load(std::memory_order_acquire) != generation)
        return nullptr;
    RlEntityNode *n = s->node.load(std::memory_order_acquire);
    // The second read catches a slot given up or reused since the first one, in which case the
    // node read in between may belong to another entity.
    return s->generation.load(std::memory_order_acquire) == generation ? n : nullptr;
}

// True as well for null and for handles that were never given out, since it asks whether a live
// node can be found.
bool RlEntityIsDestroyed(LtEntity entity)
{
    return !Live(entity);
}

// Has to run before the other record calls, and again after a termination. A second call without
// one fails. The global pointer is set last, so a failure halfway leaves no records visible.
LtStatus RlEntityRecordsInitialise()
{
    if (g_records)
        return 0x20000012;
    auto *r = new (std::nothrow) Records;
    if (!r)
        return 0x20000006;
    if (!r->handles.pages) {
        delete r;
        return 0x20000006;
    }
    r->nodes = LiFreeListCreate(kNodeList, sizeof(RlEntityNode));
    r->bodies = LiFreeListCreate(kBodyList, sizeof(RlEntityBody));
    r->refs = LiFreeListCreate(kRefList, sizeof(_LtEntityRef));
    if (!r->nodes || !r->bodies || !r->refs) {
        for (RlFreeList *l : {r->nodes, r->bodies, r->refs})
            if (l)
                LiFreeListDestroy(l);
        delete r;
        return 0x20000006;
    }
    g_records = r;
    // A new tree: no chain, copy or state flags left over from a former one.
    Mine() = ThreadTreeState{};
    RlSessionWorkBuffer(5, 512);
    RlSessionWorkBuffer(4, 4096);
    return 0;
}

// Makes the root after the classes exist, since it needs class number 1. Calling it again once
// there is a root changes nothing and succeeds.
LtStatus RlEntityRecordsStart()
{
    if (!g_records)
        return 0x20000012;
    if (g_records->root)
        return 0;
    // The root is a directory; without the directory class there is none.
    _LtEntityClass *directory = RlEntityClassFind(1);
    if (!directory)
        return 0;
    RlEntityBody *body = RlEntityBodyCreate(directory, nullptr, 0x1FF);
    if (!body)
        return 0x20000006;
    // RlEntityBodyCreate has entered the current user as owner; the root belongs to user 0 whoever
    // starts the session.
    body->owner = 0;
    g_records->root = RlEntityNodeCreate("$Root", body, nullptr);
    return g_records->root ? 0 : 0x20000006;
}

// The statuses are combined with a bitwise or, so an error bit from one list shows in the result
// while the other lists are purged too.
LtStatus RlEntityRecordsPurge()
{
    if (!g_records)
        return 0x20000012;
    return LiFreeListPurge(g_records->nodes) | LiFreeListPurge(g_records->bodies) |
           LiFreeListPurge(g_records->refs);
}

LtStatus RlEntityRecordsTerminate()
{
    Records *r = g_records;
    if (!r)
        return 0x20000012;
    // The root goes while g_records and the free lists are still there, because destroying it
    // returns nodes and bodies to them. The flags are the quiet bit plus 1.
    if (r->root)
        RlEntityDestroy(r->root, 0x40000001);
    for (RlFreeList *l : {r->nodes, r->bodies, r->refs})
        LiFreeListDestroy(l);
    delete r;
    g_records = nullptr;
    return 0;
}

// Returns a body that belongs to no node yet. It has to be joined to a node or given back. Nothing
// is copied: the data pointer becomes the body's own.
RlEntityBody *RlEntityBodyCreate(_LtEntityClass *entityClass, void *data, LtNat32 modes)
{
    if (!g_records)
        return nullptr;
    auto *b = static_cast<RlEntityBody *>(LiFreeListAllocate(g_records->bodies));
    if (!b)
        return nullptr;
    std::memset(b, 0, sizeof *b);
    b->entityClass = entityClass;
    b->privateData = data;
    // The same value the change counter starts from.
    b->updateState = 3;
    // Zero modes ask for the default of the session state, or for the fixed value when there is no
    // such state.
    b->flags = modes ? modes : (g_snState ? g_snState->entityDefaultModes : 0x2017F);
    // New content belongs to the current user.
    b->owner = RlSessionCurrentUser();
    return b;
}

// Makes a node with its own copy of the name, joins it to the body and gives it a handle. Passing
// a body that already has nodes makes a link, because all of them then share its content. The
// parent's own list of children is not changed here.
LtEntity RlEntityNodeCreate(const char *name, RlEntityBody *body, RlEntityNode *parent)
{
    if (!g_records || !body)
        return nullptr;
    auto *n = static_cast<RlEntityNode *>(LiFreeListAllocate(g_records->nodes));
    if (!n)
        return nullptr;
    std::memset(n, 0, sizeof *n);
    const RlStringOps *ops = RlSessionStringOps();
    if (ops->is_empty(name))
        name = RlSessionStringConvert(DefaultName(body->entityClass), RlEncodingNarrow, RlEncodingCurrent);
    n->name = CopyText(name);
    n->parent = parent;
    if (parent)
        MoveParentStamp();
    // A missing name is an error just when there was a text to copy. The name is tested first, so
    // after a failed copy the body is not joined and there is no cell to undo.
    if ((name && !n->name) || JoinBody(n, body) != 0) {
        ops->free(n->name);
        LiFreeListDeallocate(g_records->nodes, n);
        return nullptr;
    }
    n->handle = NewHandle(n);
    if (!n->handle) {
        Unlink(n, 1);
        ops->free(n->name);
        LiFreeListDeallocate(g_records->nodes, n);
        return nullptr;
    }
    return n->handle;
}

// A node with a handle but no name, parent or body, for content that needs to know its entity
// beforehand. RlEntityNodeJoinBody completes it, RlEntityNodeDiscard drops it.
LtEntity RlEntityNodeCreateBare()
{
    if (!g_records)
        return nullptr;
    auto *n = static_cast<RlEntityNode *>(LiFreeListAllocate(g_records->nodes));
    if (!n)
        return nullptr;
    std::memset(n, 0, sizeof *n);
    n->handle = NewHandle(n);
    if (!n->handle) {
        LiFreeListDeallocate(g_records->nodes, n);
        return nullptr;
    }
    return n->handle;
}

// Refuses a node that already has a body, since joining twice would leave its cell in the first
// body's list.
LtStatus RlEntityNodeJoinBody(LtEntity entity, RlEntityBody *body)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (!n || n->body || !body)
        return 0x20000012;
    return JoinBody(n, body);
}

// Does nothing once the node has a body; from then on RlEntityDestroy is the way to end it.
void RlEntityNodeDiscard(LtEntity entity)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (!n || n->body)
        return;
    FreeNode(n);
}

// Gives back a body that no node uses. The record alone goes: private data is not handed to the
// class.
void RlEntityBodyFree(RlEntityBody *body)
{
    if (g_records && body && !body->nodes)
        LiFreeListDeallocate(g_records->bodies, body);
}

// Modes of 0 select the default flags. The new entity has no parent, and its data pointer is taken
// over as it is.
LtEntity RlEntityCreate(const char *name, _LtEntityClass *entityClass, void *data)
{
    if (!entityClass)
        return nullptr;
    RlEntityBody *b = RlEntityBodyCreate(entityClass, data, 0);
    if (!b)
        return nullptr;
    LtEntity e = RlEntityNodeCreate(name, b, nullptr);
    if (!e)
        LiFreeListDeallocate(g_records->bodies, b);
    return e;
}

// As RlEntityCreate with chosen flags, where 0 again means the default ones.
LtEntity RlEntityCreateWithModes(const char *name, _LtEntityClass *entityClass, void *data, LtNat32 modes)
{
    RlEntityBody *b = RlEntityBodyCreate(entityClass, data, modes);
    if (!b)
        return nullptr;
    LtEntity e = RlEntityNodeCreate(name, b, nullptr);
    if (!e)
        LiFreeListDeallocate(g_records->bodies, b);
    return e;
}

// Follows a link one step, or to its end when follow is set. An entity that is not a link, or a
// link class without data, is its own answer. Null means a dead entity, a broken link or a loop.
// The start argument serves the loop message. The newest stamp is raised but not lowered, so the
// caller sets its first value.
LtEntity RlEntityResolveLink(LtEntity start, LtEntity entity, int follow, LtNat32 *newest)
{
    RlEntityNode *n = Live(entity);
    if (!n || !n->body)
        return nullptr;
    RlEntityBody *b = n->body;
    auto target =
        reinterpret_cast<RlClassLinkTargetFunc>(RlEntityClassCallback(b->entityClass, RlClassLinkTarget));
    if (!target || !b->privateData)
        return entity;
    // This body is already being followed further up, as when a class's link callback asks for the
    // same entity again.
    if (b->flags & kRlFlagFollowing)
        return nullptr;
    // Nested calls leave the chain start alone, so a message names the entity where the whole
    // chain began. The call that set it clears it again below.
    const bool outermost = Mine().chainStart == nullptr;
    if (outermost)
        Mine().chainStart = start ? start : entity;
    if (newest && b->updateState > *newest)
        *newest = b->updateState;
    // Marks the body for as long as the chain below it is followed. With A leading to B and B back
    // to A, the call for B finds A marked, reports the loop and returns null. Each level then
    // clears its own mark, so later calls start clean.
    b->flags |= kRlFlagFollowing;
    LtEntity result = target(entity, b->privateData);
    RlEntityNode *t = Live(result);
    if (!t || !t->body) {
        result = nullptr;
    } else if (t->body->flags & kRlFlagFollowing) {
        // Three different buffers, because the three texts must exist side by side when the
        // message is built.
        RlSessionNotify(2, 108,
                        {RlDataText(RlEntityNameText(entity, 2)), RlDataText(RlEntityNameText(result, 1)),
                         RlDataText(RlEntityNameText(Mine().chainStart, 0))});
        result = nullptr;
    } else if (follow) {
        result = RlEntityResolveLink(start, result, follow, newest);
    } else if (newest && t->body->updateState > *newest) {
        *newest = t->body->updateState;
    }
    b->flags &= ~kRlFlagFollowing;
    if (outermost)
        Mine().chainStart = nullptr;
    return result;
}

// Flag 2 makes a reference to the source, flag 1 a link sharing its body, and neither a copy of
// its content; 2 wins over 1. Flag 4 lets the kind of entity decide, 0x10 keeps the owner and 0x20
// keeps the borrowed flag. An empty name takes over that of the source entity.
LtEntity RlEntityCopy(LtEntity entity, const char *name, LtNat32 flags)
{
    RlEntityNode *n = Live(entity);
    if (!n || !n->body)
        return nullptr;
    if (HeaderOnly(n)) {
        RlEntityTellHeaderOnly(entity, "LiEntityCopy()");
        return nullptr;
    }
    // Within a class's copy callback, copied children get the entity being filled as their parent.
    // Outside of one there is no destination, and the copy starts without a parent, as does a copy
    // of an entity that has none.
    RlEntityNode *parent = n->parent ? RlEntityNodeOf(Mine().copyDestination) : nullptr;
    // A new reference to a reference's target keeps the reference's
    // follow flag (the value 1 in the path place asks for it).
    const char *path = nullptr;
    // Turns the request into one of the other kinds. Flags 5 on a reference become 2, a new
    // reference. Flags 7 on an entity that neither is nor leads to one become 4, which copies the
    // content.
    if (flags & 4) {
        LtEntity target = RlEntityResolveLink(entity, entity, 1, nullptr);
        const bool reference = n->body->entityClass && n->body->entityClass->number == 2;
        if (reference || (target && RlEntityIsOfType(target, 2))) {
            flags = (flags & ~LtNat32(5)) | 2;
            LtData referenceFlags{};
            if (reference && RlEntityGetVariable(entity, 0x20C002 | 0x80000, &referenceFlags) == 0 &&
                (referenceFlags.value.n32 & 0x1))
                path = reinterpret_cast<const char *>(1);
        } else {
            flags &= ~LtNat32(3);
        }
    }
    const RlStringOps *ops = RlSessionStringOps();
    if (ops->is_empty(name))
        name = n->name;
    auto classCopy = RlEntityClassCallback(n->body->entityClass, RlClassCopy);
    LtEntity source = entity;
    // Without a copy callback the content can't be duplicated. The end of the link chain is used
    // instead, and unless a reference was asked for the result shares that entity's body.
    if (!classCopy) {
        source = RlEntityResolveLink(entity, entity, 1, nullptr);
        if (!source)
            return nullptr;
    }
    RlEntityNode *s = Live(source);
    LtEntity result = nullptr;
    if (flags & 2) {
        result = RlReferenceEntityCreate(name, path, source);
        if (RlEntityNode *made = Live(result)) {
            // RlReferenceEntityCreate is given no parent, so it is set here and the stamp moved to
            // tell the indexes of names.
            made->parent = parent;
            MoveParentStamp();
        }
    } else if ((flags & 1) || !classCopy) {
        result = RlEntityNodeCreate(name, s->body, parent);
    } else {
        // The body starts with the source's flags and no data. The entity must exist before the
        // class copies, because children copied on the way take it as their parent.
        RlEntityBody *b = RlEntityBodyCreate(s->body->entityClass, nullptr, s->body->flags);
        if (!b)
            return nullptr;
        result = RlEntityNodeCreate(name, b, parent);
        if (!result) {
            LiFreeListDeallocate(g_records->bodies, b);
            return nullptr;
        }
        void *data = nullptr;
        if (CopyData(source, result, flags, &data) & 2) {
            RlEntityNode *made = RlEntityNodeOf(result);
            // Whatever the class had made before it failed is put into the body, so that Unlink
            // can pass it to the class to be freed.
            b->privateData = data;
            Unlink(made, 1);
            FreeNode(made);
            return nullptr;
        }
        b->privateData = data;
    }
    RlEntityNode *made = Live(result);
    if (!made)
        return nullptr;
    // Keeping the source's owner is the privilege of user 0, the only user
    // of this build.
    if (flags & 0x10)
        made->body->owner = s->body->owner;
    // A copied body received the source's flags, this one among them, and drops it unless 0x20
    // asks to keep it.
    if ((s->body->flags & kRlFlagBorrowed) && !(flags & 0x20))
        made->body->flags &= ~kRlFlagBorrowed;
    return result;
}

// Gives the destination the content of the source while its handle, name and parent stay. With
// flag 1 it shares the source's body, with 0x10000 it takes the data and ends the source,
// otherwise it gets a copy. A null source stands for the destination's own link target, so a link
// becomes what it led to.
LtStatus RlEntityAssign(LtEntity destination, LtEntity source, LtNat32 flags)
{
    RlEntityNode *d = Live(destination);
    RlEntityNode *s = source ? Live(source) : nullptr;
    if (!d || !d->body || (source && (!s || !s->body)))
        return 0x20000012;
    if (HeaderOnly(d) || (s && HeaderOnly(s))) {
        RlEntityTellHeaderOnly(HeaderOnly(d) ? destination : source, "LiEntityAssign()");
        return 0x20000012;
    }
    if (s) {
        if (source == destination)
            return 0x20000012;
        // Equal classes need just two different bodies. Otherwise both must resolve, and the ends
        // must have the same class unless flag 0x100 lifts that condition. A reference leading to
        // class 3 can thus receive an entity of class 3.
        if (d->body->entityClass == s->body->entityClass) {
            if (d->body == s->body)
                return 0x20000012;
        } else {
            LtEntity dt = RlEntityResolveLink(destination, destination, 1, nullptr);
            LtEntity st = RlEntityResolveLink(source, source, 1, nullptr);
            if (!dt || !st)
                return 0x20000012;
            if (!(flags & 0x100) && Live(dt)->body->entityClass != Live(st)->body->entityClass)
                return 0x20000012;
        }
    } else {
        if (!RlEntityClassCallback(d->body->entityClass, RlClassLinkTarget) || !d->body->privateData)
            return 0x20000012;
        source = RlEntityResolveLink(destination, destination, 1, nullptr);
        s = Live(source);
        if (!s || !s->body)
            return 0x20000012;
    }
    RlEntityBody *db = d->body, *sb = s->body;
    // Taking over the content ends the source and frees its body: its class
    // is read now.
    _LtEntityClass *sourceClass = sb->entityClass;
    if (!(flags & 1)) {
        // The content is replaced inside the body, which would change each entity sharing it, so
        // the destination has to be the only node.
        if (db->nodes && db->nodes->next)
            return 0x20000012;
        void *data = nullptr;
        auto classCopy = RlEntityClassCallback(sb->entityClass, RlClassCopy);
        if (flags & 0x10000) {
            // Taking the data from a shared body would empty the other entities linked to it.
            if (sb->nodes && sb->nodes->next)
                return 0x20000012;
            // The source's children move to the destination with its data.
            LtEntityRef children = nullptr;
            auto list = reinterpret_cast<RlClassChildrenFunc>(
                RlEntityClassCallback(sb->entityClass, RlClassChildren));
            // The list has to be made now: the class finds the children through the private data,
            // which is taken away below.
            if (list && sb->privateData &&
                list(source, sb->privateData, reinterpret_cast<void *>(5), 0x3000000, &children) < 0)
                children = nullptr;
            data = sb->privateData;
            // With no data in the body, destroying the source frees the records but does not call
            // the class to free what is being handed over. If the destruction is refused, the data
            // is put back.
            sb->privateData = nullptr;
            if (LtStatus status = RlEntityDestroy(source, kPrivileged); status & 2) {
                sb->privateData = data;
                RlEntityRefListFree(children);
                return status;
            }
            // A reference's record names its entity: now the destination.
            if (sourceClass && sourceClass->number == 2)
                RlReferenceSetEntity(data, destination);
            for (LtEntityRef c = children; c; c = c->next)
                if (RlEntityNode *child = Live(c->entity)) {
                    // The children still name the source's node, which has been freed by now, so
                    // their parent has to change before anyone follows it.
                    child->parent = d;
                    MoveParentStamp();
                }
            RlEntityRefListFree(children);
        } else if (sb->privateData && classCopy) {
            // The destination's own data is hidden from the copy.
            void *own = db->privateData;
            db->privateData = nullptr;
            // The bits 1, 0x100 and 0x10000 steer this function and are removed, so the class's
            // copy callback does not see them.
            LtStatus status = CopyData(source, destination, flags & ~LtNat32(0x10101), &data);
            db->privateData = own;
            if (status & 2)
                return status;
        }
        // The old data goes after the copy has succeeded, and before the class is replaced, since
        // the class that made the data must free it. The data stays null if the source had none or
        // its class can't copy.
        if (LtStatus status = FreeData(d, db, 1); status & 2)
            return status;
        db->entityClass = sourceClass ? sourceClass : db->entityClass;
        db->privateData = data;
        db->flags &= ~kRlFlagBorrowed;
    } else {
        // Referrers are counted on the body, not per node. With several nodes it can't be told
        // whose referrers would have to move along.
        if (db->referrers && db->nodes && db->nodes->next)
            return 0x20000012;
        // Read before Unlink, which frees the body when this was its last node. If 2 entities
        // referred to the destination and 3 to the source, the shared body ends with 5.
        const uint16_t referrers = db->referrers;
        if (LtStatus status = Unlink(d, 1); status & 2)
            return status;
        if (LtStatus status = JoinBody(d, sb))
            return status;
        sb->referrers = static_cast<uint16_t>(sb->referrers + referrers);
    }
    RlSessionNotify(1, 128, {RlDataText(RlEntityNameText(destination, 0))});
    return 0;
}

// Ends one node, and the content with it when no other node shares the body. Unknown, stale and
// already marked handles return 0, so a second call is harmless. Bit 2 in the result means that
// the parent or the class refused and the entity lives on.
LtStatus RlEntityDestroy(LtEntity entity, LtNat32 flags)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (!n || n->applicationWord == kRlDestroyedWord)
        return 0;
    if (flags & kPrivileged)
        flags |= 1;
    // Such nodes go without a detach, a notification or the render queue's lock.
    if (HeaderOnly(n)) {
        // A class that keeps the data keeps the node with it.
        if (LtStatus status = Unlink(n, 1); status & 2)
            return status;
        FreeNode(n);
        return 0;
    }
    // The lock is optional: the function may be absent or may decline. The result is remembered so
    // that each way out below unlocks exactly when it was taken.
    const bool locked = RlRenderQueueLockForEdit && RlRenderQueueLockForEdit(0) == 0;
    RlEntityBody *b = n->body;
    const bool referrers = b->referrers != 0;
    // The parent's child list lets go of the node first; a parent that
    // refuses keeps the entity alive.
    RlEntityNode *listParent = n->parent;
    if (LtStatus status = RlEntityDetachForDestroy(entity, flags); status & 2) {
        RlSessionTrace(nullptr, "(rl_sn_entity_destroy) Detach of \"%s\" failed\n",
                       RlEntityNameText(entity, 0));
        if (locked)
            RlRenderQueueUnlockForEdit();
        return status;
    }
    // True when the detach itself cleared the parent. Only then does a later refusal have to put
    // the entity back into the parent's list; otherwise restoring the pointer is enough.
    const bool detached = listParent && !n->parent;
    RlEntityNode *parent = n->parent;
    n->parent = nullptr;
    const LtNat32 word = n->applicationWord;
    // Set before the class frees its data. From here Live does not find the entity, and a nested
    // destroy of it returns at once, while RlEntityNodeOf still finds its name for the messages.
    n->applicationWord = kRlDestroyedWord;
    // A snapshot of the body, so notifications after the content went
    // still see the class and flags.
    RlEntityBody snapshot = *b;
    // These belong to the real body, which is either about to be freed or stays with the remaining
    // nodes, so the snapshot must not lead to them.
    snapshot.privateData = nullptr;
    snapshot.nodes = nullptr;
    snapshot.userData = nullptr;
    LtStatus status = Unlink(n, flags);
    if (status & 2) {
        n->applicationWord = word;
        n->parent = parent;
        // A class that kept its data keeps the entity where it was.
        if (detached)
            RlEntitySetEntity(entity, listParent->handle, nullptr, 0xC0020000);
        if (locked)
            RlRenderQueueUnlockForEdit();
        return status;
    }
    // The snapshot lies on the stack, so the pointer has to be cleared again before this function
    // returns.
    n->body = &snapshot;
    if (!(flags & kQuietDestroy))
        RlSessionNotify(1, 102, {RlDataText(RlEntityNameText(entity, 0))});
    // Done while the handle still resolves, so that the references can be told by entity and by
    // name.
    if (referrers)
        RlReferencesOnTargetDestroyed(entity, RlEntityNameText(entity, 0), 102);
    // No session keeps naming it (also when it went quietly, so the
    // sessions are handed the entity itself).
    const LtData destroyed = RlDataPointer(entity);
    RlSessionFollowNotification(102, &destroyed, 1);
    // The lookup tables of materials, texture spaces, decals and radiosity
    // references forget the entity.
    const LtNat32 number = snapshot.entityClass ? snapshot.entityClass->number : 0;
    if ((number == 3 || number == 13 || number == 15 || number == 16))
        RlTrackedEntityForget(entity, number);
    n->body = nullptr;
    // The handle stops resolving here, which is why the notices that pass the entity come before
    // it.
    FreeNode(n);
    if (locked)
        RlRenderQueueUnlockForEdit();
    return 0;
}

// Judges the end of the link chain. Broken links, and targets without data or without a children
// callback, are leaves. A directory that has data but no children is not one.
int RlEntityIsLeaf(LtEntity entity)
{
    LtEntity target = RlEntityResolveLink(entity, entity, 1, nullptr);
    RlEntityNode *t = Live(target);
    if (!t || !t->body)
        return 1;
    return !RlEntityClassCallback(t->body->entityClass, RlClassChildren) || !t->body->privateData;
}

// Number 0 matches anything, even a dead entity. The entity's own class is tried before the
// target's, so a reference to an entity of class 1 is of type 2 and of type 1.
int RlEntityIsOfType(LtEntity entity, LtNat32 number)
{
    if (number == 0)
        return 1;
    RlEntityNode *n = Live(entity);
    if (!n || !n->body)
        return 0;
    if (n->body->entityClass && n->body->entityClass->number == number)
        return 1;
    RlEntityNode *t = Live(RlEntityResolveLink(entity, entity, 1, nullptr));
    return t && t->body && t->body->entityClass && t->body->entityClass->number == number;
}

// Returns the class number at the end of the chain and, through linkType, that of the link itself.
// A reference to class 3 gives 3 with linkType 2, a broken reference gives 0 with linkType 2, and
// an entity that is no link leaves linkType at 0.
LtNat32 RlEntityGetType(LtEntity entity, LtNat32 *linkType)
{
    if (linkType)
        *linkType = 0;
    RlEntityNode *n = Live(entity);
    if (!n || !n->body)
        return 0;
    LtEntity target = RlEntityResolveLink(entity, entity, 1, nullptr);
    if (target != entity && linkType && n->body->entityClass)
        *linkType = n->body->entityClass->number;
    RlEntityNode *t = Live(target);
    return t && t->body && t->body->entityClass ? t->body->entityClass->number : 0;
}

// The stored name, with a message reference left unresolved; RlEntityNameText resolves it. The
// text belongs to the node and also answers during the entity's destruction.
const char *RlEntityGetName(LtEntity entity)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    return n ? n->name : nullptr;
}

void RlEntityTellHeaderOnly(LtEntity entity, const char *call)
{
    RlSessionNotify(0, 111,
                    {RlDataText(RlEntityNameText(entity, 0)), RlDataPointer(entity), RlDataText(call)});
}

// A name fit to show. An empty name or an unknown entity gives a fixed text. The result is either
// the node's own string or one of this thread's buffers, so keep a copy if it has to last.
const char *RlEntityNameText(LtEntity entity, int buffer)
{
    if (!g_records || buffer < 0 || buffer > 2)
        return nullptr;
    RlEntityNode *n = RlEntityNodeOf(entity);
    const char *name = n ? n->name : nullptr;
    const RlStringOps *ops = RlSessionStringOps();
    if (ops->is_empty(name))
        return RlSessionGetFixedString(6);
    const char *reference = RlSessionGetFixedString(5);
    if (reference && ops->compare(name, reference, 1) == 0) {
        // A message reference: the message's own text when the catalogue
        // has it (entity names of the default table below 0x5000 are its
        // messages from 0x3000 on), else a text saying which id it was,
        // followed by whatever follows the reference.
        char *out = Mine().nameBuffers[buffer];
        RlMessageSelector table = kRlMessagesNone;
        const char *rest = nullptr;
        const LtNat32 id = RlNameToMessageId(name, &table, &rest);
        // Id 0x10 of the default table looks up message 0x3010; id 0x5001, or an id of another
        // table, is used as it stands.
        const LtNat32 message =
            table == kRlMessagesDefault && id < kUnicodeNameIds ? id + kEntityNameIds : id;
        // The text is gathered here first because it may come from the output buffer itself, and
        // printing a buffer into itself is undefined.
        std::string text;
        if (const char *found = id ? RlMessageLookup(table, message, nullptr, 0) : nullptr) {
            text = found;
        } else {
            std::snprintf(out, kNameBufferSize, "Unknown entity name-ID (%u)", id);
            const char *converted = RlSessionStringConvert(out, RlEncodingNarrow, RlEncodingCurrent);
            text = converted ? converted : out;
        }
        if (rest)
            text += rest;
        std::snprintf(out, kNameBufferSize, "%s", text.c_str());
        return out;
    }
    return name;
}

LtEntity RlEntityGetParent(LtEntity entity)
{
    RlEntityNode *n = Live(entity);
    return n && n->parent ? n->parent->handle : nullptr;
}

// Sets the node's pointer alone, or clears it for a null parent. The children list kept by the
// parent's class is not updated, so the caller has to keep the two in step.
LtStatus RlEntitySetParent(LtEntity entity, LtEntity parent)
{
    RlEntityNode *n = Live(entity);
    RlEntityNode *p = parent ? Live(parent) : nullptr;
    if (!n || (parent && !p))
        return 0x20000012;
    n->parent = p;
    MoveParentStamp();
    return 0;
}

// Gives the entity's own data without following links. The result is set to null first, so it is
// defined even when the call fails.
LtStatus RlEntityGetData(LtEntity entity, void **data)
{
    if (data)
        *data = nullptr;
    RlEntityNode *n = Live(entity);
    if (!n || !n->body || !data)
        return 0x20000012;
    *data = n->body->privateData;
    return 0;
}

// Fills an entity that has no data yet. Existing data makes it fail, because overwriting the
// pointer would lose what the class has to free.
LtStatus RlEntitySetObjectData(LtEntity entity, void *data)
{
    RlEntityNode *n = Live(entity);
    if (!n || !n->body || n->body->privateData)
        return 0x20000012;
    n->body->privateData = data;
    return 0;
}

// The old class frees its data before the new class is entered. If it refuses, the entity keeps
// both class and data.
LtStatus RlEntitySetClass(LtEntity entity, LtNat32 number, void *data)
{
    RlEntityNode *n = Live(entity);
    if (!n || !n->body)
        return 0x20000012;
    if (LtStatus status = FreeData(n, n->body, 1); status & 2)
        return status;
    n->body->entityClass = RlEntityClassFind(number);
    n->body->privateData = data;
    return 0;
}

// Returns the matching bits themselves, so a mask of several flags can be told apart in the
// result. A dead entity has none.
LtNat32 RlEntityTestFlags(LtEntity entity, LtNat32 mask)
{
    RlEntityNode *n = Live(entity);
    return n && n->body ? n->body->flags & mask : 0;
}

// Starts at the parent, so the entity itself is not an answer. Each ancestor's own class is
// compared and links are not followed.
LtEntity RlEntityFindAncestorOfType(LtEntity entity, LtNat32 number)
{
    RlEntityNode *n = Live(entity);
    for (RlEntityNode *a = n ? n->parent : nullptr; a; a = a->parent)
        if (a->body && a->body->entityClass && a->body->entityClass->number == number)
            return a->handle;
    return nullptr;
}

// The count sits on the body, so entities linked to the same content share it.
LtStatus RlEntityAddReferrer(LtEntity entity)
{
    RlEntityNode *n = Live(entity);
    if (!n || !n->body)
        return 0x20000012;
    ++n->body->referrers;
    return 0;
}

// Looks the node up without asking whether it is live, because references also let go of a target
// that is being destroyed. The count then changes in the snapshot that RlEntityDestroy has put in
// place of the body.
LtStatus RlEntityRemoveReferrer(LtEntity entity)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (!n || !n->body)
        return 0x20000012;
    if (g_snState && (g_snState->guard & kRlGuardTerminate))
        return 0;
    // Stops the unsigned count from wrapping below zero, which would make the entity look referred
    // to.
    if (n->body->referrers == 0)
        return 0x20000012;
    --n->body->referrers;
    return 0;
}

int RlEntityHasReferrers(LtEntity entity)
{
    RlEntityNode *n = Live(entity);
    return n && n->body && n->body->referrers != 0;
}

// Puts a cell in front of a list. If it fails, null comes back and the list passed in still
// belongs to the caller.
LtEntityRef RlEntityRefAllocate(LtEntity entity, LtEntityRef next)
{
    if (!g_records)
        return nullptr;
    auto *cell = static_cast<_LtEntityRef *>(LiFreeListAllocate(g_records->refs));
    if (cell) {
        cell->entity = entity;
        cell->next = next;
    }
    return cell;
}

// Frees the cells and leaves the entities alone; an empty list is fine.
LtStatus RlEntityRefListFree(LtEntityRef list)
{
    while (list) {
        LtEntityRef next = list->next;
        LiFreeListDeallocate(g_records->refs, list);
        list = next;
    }
    return 0;
}

// Goes on after a refusal and combines the statuses. An entity listed twice does no harm, since
// its handle is stale the second time. The cells are freed whatever the outcome.
LtStatus RlEntityRefListDestroy(LtEntityRef list, LtNat32 flags)
{
    LtStatus status = 0;
    for (LtEntityRef c = list; c; c = c->next)
        status |= RlEntityDestroy(c->entity, flags);
    RlEntityRefListFree(list);
    return status;
}

// Flag 0x1000 describes the link's target instead, 8 prints the flags with the name, and 0x200
// calls the class's debug callback, whose status is then returned.
LtStatus RlEntityDebug(LtEntity entity, LtNat32 flags)
{
    if (flags & 0x1000)
        entity = RlEntityResolveLink(entity, entity, 1, nullptr);
    RlEntityNode *n = Live(entity);
    if (!n || !n->body)
        return 0x20000012;
    if (flags & 0x3000000)
        flags |= 0x200;
    if (flags & 8) {
        static const char kLetters[] = "-rwerwerwepmhmfuHcsUi????1234??";
        char permissions[31];
        // One letter for each of the 30 low bits, where bit n takes letter n + 1. The root's flags
        // 0x1FF print as "rwerwerwe" followed by 21 dashes.
        for (int bit = 0; bit < 30; ++bit)
            permissions[bit] = (n->body->flags >> bit) & 1 ? kLetters[bit + 1] : '-';
        permissions[30] = 0;
        RlSessionTrace(nullptr, "%s %s\n", permissions, n->name ? n->name : "");
    }
    if (flags & 0x200) {
        auto debug =
            reinterpret_cast<RlClassDebugFunc>(RlEntityClassCallback(n->body->entityClass, RlClassDebug));
        return debug ? debug(n->body->privateData, flags) : 0;
    }
    return 0;
}

// Tells whether the children are directories named after classes. It goes through them until one
// has a known name, which gives 1, or until one is not a directory, which ends the search with 0.
int RlEntityHasClassDirectories(LtEntity entity)
{
    RlEntityNode *n = Live(entity);
    if (!n || !n->body)
        return 0;
    auto children =
        reinterpret_cast<RlClassChildrenFunc>(RlEntityClassCallback(n->body->entityClass, RlClassChildren));
    LtEntityRef list = nullptr;
    if (!children || !n->body->privateData ||
        children(entity, n->body->privateData, reinterpret_cast<void *>(5), 0x3000000, &list) < 0)
        return 0;
    int answer = 0;
    for (LtEntityRef c = list; c && !answer; c = c->next) {
        if (!RlEntityIsOfType(c->entity, 1))
            break;
        // Class names are compared in the narrow encoding, so the entity's text is converted
        // first.
        const char *name =
            RlSessionStringConvert(RlEntityNameText(c->entity, 0), RlEncodingCurrent, RlEncodingNarrow);
        LtNat32 number = 0;
        if (name) {
            if (_LtEntityClass *named = RlEntityClassFindByName(name))
                number = named->number;
            else if (std::strcmp(name, "Materials") == 0)
                number = 3;
            else if (std::strcmp(name, "Light Studios") == 0)
                number = 6;
        }
        answer = number != 0;
    }
    RlEntityRefListFree(list);
    return answer;
}

// Reads the latest stamp taken, or 0 when there are no records.
LtNat32 RlEntityTreeChangeStamp()
{
    return g_records ? g_records->changeStamp.load(std::memory_order_relaxed) : 0;
}

LtStatus RlEntityTreeSetChangeStamp(LtNat32 stamp)
{
    if (!g_records)
        return 0x20000012;
    g_records->changeStamp.store(stamp, std::memory_order_relaxed);
    return 0;
}

// Moves the counter on and returns the new value: from 3 it goes to 4 and returns 4. The atomic
// add gives two threads that ask together different stamps.
LtNat32 RlEntityTreeChangeStampTake()
{
    return g_records ? g_records->changeStamp.fetch_add(1, std::memory_order_relaxed) + 1 : 0;
}

void RlEntityTreeChangeStampGiveBack(LtNat32 stamp)
{
    // Only while no later stamp was taken: otherwise the counter stays on
    // the later one and this stamp is simply never seen again.
    LtNat32 expected = stamp;
    // With stamp 4 given back, a counter at 4 returns to 3, while one already at 5 stays there.
    // Comparing and storing in one step keeps another thread from taking a stamp in between.
    if (g_records)
        g_records->changeStamp.compare_exchange_strong(expected, stamp - 1, std::memory_order_relaxed);
}

// Compare it for being different from a kept value; how far it moved says nothing about how many
// parents changed.
LtNat32 RlEntityTreeParentStamp()
{
    return g_records ? g_records->parentStamp.load(std::memory_order_relaxed) : 0;
}

LtEntity RlEntityTreeRoot()
{
    return g_records ? g_records->root : nullptr;
}

// Flags of the calling thread, so a pass running on one thread does not show on another.
LtNat32 RlEntityTreeStateFlags()
{
    return g_records ? Mine().stateFlags : 0;
}

void RlEntityTreeUpdateStateFlags(LtNat32 value)
{
    if (g_records)
        RlFlagsUpdate(&Mine().stateFlags, value);
}

// Takes the lock because the count is not atomic. A node counts from when it gets its handle until
// FreeNode gives the handle up.
LtNat32 RlEntityLiveCount()
{
    std::lock_guard<std::mutex> lock(g_handleLock);
    return g_records ? g_records->live : 0;
}

// The calls from here on open a session scope and go on to the internal functions. When the scope
// tests false nothing is done, and the caller gets null, a neutral answer or status 0x40000082.
LtEntity LiEntityCreate(const char *name, _LtEntityClass *entityClass, void *data)
{
    RlSessionFuncScope lock(0x170201);
    return lock ? RlEntityCreate(name, entityClass, data) : nullptr;
}

LtEntity LiEntityCopy(LtEntity entity, const char *name)
{
    RlSessionFuncScope lock(0x170202);
    return lock ? RlEntityCopy(entity, name, 0) : nullptr;
}

LtEntity LiEntityCreateCopy(const char *name, LtEntity entity, LtNat32 flags)
{
    RlSessionFuncScope lock(0x170216);
    return lock ? RlEntityCopy(entity, name, flags) : nullptr;
}

// Flag 1 asks for a second node on the same body, so a change of content shows through both
// entities.
LtEntity LiEntityLink(LtEntity entity, const char *name)
{
    RlSessionFuncScope lock(0x170203);
    return lock ? RlEntityCopy(entity, name, 1) : nullptr;
}

LtStatus LiEntityAssign(LtEntity destination, LtEntity source, LtNat32 flags)
{
    RlSessionFuncScope lock(0x170217);
    return lock ? RlEntityAssign(destination, source, flags) : 0x40000082;
}

// A null entity is an error here, whereas a stale handle passes on to RlEntityDestroy and returns
// 0.
LtStatus LiEntityDestroy(LtEntity entity)
{
    RlSessionFuncScope lock(0x170204);
    if (!lock)
        return 0x40000082;
    if (!entity)
        return 0x20000012;
    return RlEntityDestroy(entity, 0);
}

// Answers 1 without a session scope, as for an entity that can't be resolved.
int LiEntityIsLeaf(LtEntity entity)
{
    RlSessionFuncScope lock(0x170207);
    return lock ? RlEntityIsLeaf(entity) : 1;
}

int LiEntityIsType(LtEntity entity, LtNat32 number)
{
    RlSessionFuncScope lock(0x170208);
    return lock ? RlEntityIsOfType(entity, number) : 0;
}

LtNat32 LiEntityGetType(LtEntity entity, LtNat32 *linkType)
{
    RlSessionFuncScope lock(0x170209);
    return lock ? RlEntityGetType(entity, linkType) : 0;
}

LtStatus LiEntityDebug(LtEntity entity, LtNat32 flags)
{
    RlSessionFuncScope lock(0x170214);
    return lock ? RlEntityDebug(entity, flags) : 0x40000082;
}

// Frees the cells of the list; the entities named in it live on.
LtStatus LiEntityRefDestroy(LtEntityRef list)
{
    RlSessionFuncScope lock(0x170606);
    return lock ? RlEntityRefListFree(list) : 0x40000082;
}
