// Free lists: records of one size carved from blocks, blocks drawn from a
// block pool (a list of malloc blocks of ours per list, or the kit's own
// pool of large chunks). Child lists share their parent's pool; wholly free
// blocks are collected; lists of the system block size may keep released
// blocks for one another.
#include "limemman.h"
#include "ss_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

// Every block ends in one link word; records are rounded to this too.
constexpr LtNat32 kLinkBytes = 8;
// Lists without a block capacity take every record that fits a block of
// the system size beside a 4-byte link, rounded to 4 bytes, as stored
// layouts of 32-bit builds were sized for (1012 bytes of a 1016-byte
// block); one that our wider link leaves no room for gets blocks of its
// own, a record each.
constexpr LtNat32 kNarrowLinkBytes = 4;
// Larger records would wrap when rounded.
constexpr LtNat32 kMaxRecordSize = 0x7FFFFFF0;
constexpr LtNat32 kDefaultBlockSize = 1016;
constexpr LtNat32 kDefaultChunkSize = 0x1FFF8;
constexpr LtNat32 kDefaultCollectFactor = 64;

typedef void *(*PoolCreateFunc)(RlFreeList *list, LtNat32 bytes);
typedef LtStatus (*PoolDestroyFunc)(void *pool);
typedef void *(*BlockAllocateFunc)(LtNat32 bytes, void *pool);
typedef LtStatus (*BlockFreeFunc)(void *pool, void *block);
typedef LtStatus (*PoolAppendFunc)(void *target, void *source);
typedef LtStatus (*PoolPurgeFunc)(void *pool);

// The block-pool operations a list was made with; it keeps them for life,
// so slots changed later never hand its blocks to a pool of another kind.
struct PoolOps
{
    PoolCreateFunc create;
    PoolDestroyFunc destroy;
    BlockAllocateFunc allocate;
    BlockFreeFunc free;
    PoolAppendFunc append;
    PoolPurgeFunc purge;
    bool operator==(const PoolOps &) const = default;
};

void *&Link(void *p, LtNat32 offset)
{
    return *reinterpret_cast<void **>(static_cast<char *>(p) + offset);
}

} // namespace

struct RlFreeList
{
    RlFreeList *next;
    RlFreeList *previous;
    void *freeChain;
    void *blockChain;
    void *pool;
    LtNat32 classCode;
    LtNat32 blockBytes; // actual bytes of each block
    LtNat32 linkOffset; // actual offset of the link word
    bool systemSize;    // made with the system block size (spare blocks fit)
    LtNat32 recordSize;
    LtNat32 recordsPerBlock;
    LtNat32 inUse;
    LtNat32 blocksHeld;
    int locking;
    std::recursive_mutex *lock;
    LtNat32 thread;
    RlFreeList *parent;
    PoolOps ops;
};

// ---- The heap pool: a doubly linked list of malloc blocks per pool. ----
namespace
{

struct HeapHeader
{
    HeapHeader *previous;
    HeapHeader *next;
};
static_assert(sizeof(HeapHeader) == 16, "blocks stay 16-byte aligned");

struct HeapPool
{
    HeapHeader ring;
    HeapPool() { ring.previous = ring.next = &ring; }
};

HeapHeader *HeaderOf(void *block)
{
    return static_cast<HeapHeader *>(block) - 1;
}

void HeapUnlink(HeapHeader *h)
{
    h->previous->next = h->next;
    h->next->previous = h->previous;
}

void HeapLink(HeapPool *pool, HeapHeader *h)
{
    h->next = pool->ring.next;
    h->previous = &pool->ring;
    pool->ring.next->previous = h;
    pool->ring.next = h;
}

} // namespace

void *RlHeapPoolCreate(RlFreeList *, LtNat32)
{
    return new (std::nothrow) HeapPool;
}

LtStatus RlHeapPoolDestroy(void *pool)
{
    auto *p = static_cast<HeapPool *>(pool);
    if (!p)
        return kStFailed;
    for (HeapHeader *h = p->ring.next; h != &p->ring;) {
        HeapHeader *next = h->next;
        std::free(h);
        h = next;
    }
    delete p;
    return 0;
}

void *RlHeapBlockAllocate(LtNat32 bytes, void *pool)
{
    auto *h = static_cast<HeapHeader *>(std::malloc(sizeof(HeapHeader) + bytes));
    if (!h)
        return nullptr;
    HeapLink(static_cast<HeapPool *>(pool), h);
    return h + 1;
}

LtStatus RlHeapBlockFree(void *pool, void *block)
{
    if (!pool || !block)
        return kStFailed;
    HeapHeader *h = HeaderOf(block);
    HeapUnlink(h);
    std::free(h);
    return 0;
}

// Pools merge by moving every block of the source into the target's list,
// so the target's destruction frees them and the source's frees nothing twice.
LtStatus RlHeapPoolAppend(void *target, void *source)
{
    auto *t = static_cast<HeapPool *>(target);
    auto *s = static_cast<HeapPool *>(source);
    if (!t || !s || t == s)
        return 0;
    while (s->ring.next != &s->ring) {
        HeapHeader *h = s->ring.next;
        HeapUnlink(h);
        HeapLink(t, h);
    }
    return 0;
}

LtStatus RlHeapPoolPurge(void *)
{
    return 0;
}

// ---- The kit's own pool: blocks cut from chunks that outlive their pool. ----
namespace
{

struct ChunkHeader
{
    ChunkHeader *next;
    size_t size;
};

} // namespace

struct RlChunkPool
{
    void *freeBlocks;
    ChunkHeader *chunks;
    std::mutex lock;
    LtNat32 blockBytes;
    LtNat32 blocksPerChunk;
    LtNat32 inUse;
    LtNat32 chunksHeld;
    LtNat32 chunkSize;
    RlChunkPool *nextRecycled;
};

struct RlFreeListState
{
    bool started = false;
    bool ownPool = false;
    bool collect = true;
    RlFreeList *first = nullptr;
    RlChunkPool *recycled = nullptr;
    void *spareBlocks = nullptr;
    LtNat32 spareCount = 0;
    LtNat32 spareBlockBytes = 0;
    HeapPool sparePool; // owns the kept blocks, whatever list released them
    ChunkHeader *spareChunks = nullptr;
    LtNat32 spareChunkCount = 0;
    LtNat32 blocksTaken = 0;
    LtBoolean releaseNow = 1;
    LtNat32 blockSize = kDefaultBlockSize;
    LtNat32 blockLink = kDefaultBlockSize - kLinkBytes;
    LtNat32 chunkSize = kDefaultChunkSize;
    LtNat32 collectFactor = kDefaultCollectFactor;
    // Guards what every list shares (the chain of lists, the kept blocks and
    // chunks, the recycled pools, the count of blocks taken) while the kit
    // runs multithreaded; taken after a list's own lock, never before it.
    std::recursive_mutex lock;
};

namespace
{

RlFreeListState *State()
{
    return g_rlState ? g_rlState->freeLists : nullptr;
}

// Holds the shared state's lock while the kit runs multithreaded.
class SharedLock
{
public:
    explicit SharedLock(RlFreeListState *fs) : m_lock(fs && RlKitMultithreaded() ? &fs->lock : nullptr)
    {
        if (m_lock)
            m_lock->lock();
    }
    ~SharedLock()
    {
        if (m_lock)
            m_lock->unlock();
    }
    SharedLock(const SharedLock &) = delete;
    SharedLock &operator=(const SharedLock &) = delete;

private:
    std::recursive_mutex *m_lock;
};

void FreeChunk(ChunkHeader *c)
{
    std::free(c);
}

void FreeSpareChunks(RlFreeListState *fs)
{
    while (ChunkHeader *c = fs->spareChunks) {
        fs->spareChunks = c->next;
        FreeChunk(c);
    }
    fs->spareChunkCount = 0;
}

} // namespace

void *RlChunkPoolCreate(RlFreeList *, LtNat32 bytes)
{
    RlFreeListState *fs = State();
    if (!fs || fs->chunkSize < bytes + sizeof(ChunkHeader))
        return nullptr;
    RlChunkPool *p = nullptr;
    {
        SharedLock shared(fs);
        if ((p = fs->recycled))
            fs->recycled = p->nextRecycled;
    }
    if (!p && !(p = new (std::nothrow) RlChunkPool))
        return nullptr;
    p->chunkSize = std::max<LtNat32>(fs->chunkSize, bytes + sizeof(ChunkHeader));
    p->blockBytes = bytes;
    p->blocksPerChunk = (p->chunkSize - static_cast<LtNat32>(sizeof(ChunkHeader))) / bytes;
    p->freeBlocks = nullptr;
    p->chunks = nullptr;
    p->inUse = p->chunksHeld = 0;
    p->nextRecycled = nullptr;
    return p;
}

void *RlChunkBlockAllocate(LtNat32, void *pool)
{
    auto *p = static_cast<RlChunkPool *>(pool);
    RlFreeListState *fs = State();
    std::lock_guard<std::mutex> hold(p->lock);
    if (!p->freeBlocks) {
        ChunkHeader *c = nullptr;
        if (fs) {
            SharedLock shared(fs);
            if (fs->spareChunks && p->chunkSize == fs->chunkSize) {
                c = fs->spareChunks;
                fs->spareChunks = c->next;
                --fs->spareChunkCount;
            }
        }
        if (!c && !(c = static_cast<ChunkHeader *>(std::malloc(p->chunkSize))))
            return nullptr;
        c->size = p->chunkSize;
        c->next = p->chunks;
        p->chunks = c;
        ++p->chunksHeld;
        char *base = reinterpret_cast<char *>(c + 1);
        for (LtNat32 i = p->blocksPerChunk; i-- > 0;) {
            void *b = base + static_cast<size_t>(i) * p->blockBytes;
            *static_cast<void **>(b) = p->freeBlocks;
            p->freeBlocks = b;
        }
    }
    void *b = p->freeBlocks;
    p->freeBlocks = *static_cast<void **>(b);
    ++p->inUse;
    return b;
}

LtStatus RlChunkBlockFree(void *pool, void *block)
{
    auto *p = static_cast<RlChunkPool *>(pool);
    std::lock_guard<std::mutex> hold(p->lock);
    *static_cast<void **>(block) = p->freeBlocks;
    p->freeBlocks = block;
    --p->inUse;
    return 0;
}

LtStatus RlChunkPoolDestroy(void *pool)
{
    auto *p = static_cast<RlChunkPool *>(pool);
    RlFreeListState *fs = State();
    if (!p)
        return 0;
    SharedLock shared(fs);
    while (ChunkHeader *c = p->chunks) {
        p->chunks = c->next;
        if (fs && c->size == fs->chunkSize) {
            c->next = fs->spareChunks;
            fs->spareChunks = c;
            ++fs->spareChunkCount;
        } else {
            FreeChunk(c);
        }
    }
    p->freeBlocks = nullptr;
    p->inUse = p->chunksHeld = 0;
    if (fs) {
        p->nextRecycled = fs->recycled;
        fs->recycled = p;
    } else {
        delete p;
    }
    return 0;
}

LtStatus RlChunkPoolAppend(void *target, void *source)
{
    auto *t = static_cast<RlChunkPool *>(target);
    auto *s = static_cast<RlChunkPool *>(source);
    if (!t || !s || t == s)
        return 0;
    ChunkHeader **end = &t->chunks;
    while (*end)
        end = &(*end)->next;
    *end = s->chunks;
    s->chunks = nullptr;
    void **freeEnd = &t->freeBlocks;
    while (*freeEnd)
        freeEnd = static_cast<void **>(*freeEnd);
    *freeEnd = s->freeBlocks;
    s->freeBlocks = nullptr;
    t->inUse += s->inUse;
    s->inUse = 0;
    return 0;
}

LtStatus RlChunkPoolPurge(void *pool)
{
    auto *p = static_cast<RlChunkPool *>(pool);
    if (!p || p->inUse)
        return 0;
    while (ChunkHeader *c = p->chunks) {
        p->chunks = c->next;
        FreeChunk(c);
    }
    p->freeBlocks = nullptr;
    p->chunksHeld = 0;
    return 0;
}

// ---- The initial pool operations: the list itself is its pool. ----
void *RlPoolCreateSelf(RlFreeList *list, LtNat32)
{
    return list;
}

LtStatus RlPoolDestroyBlocks(void *pool)
{
    auto *list = static_cast<RlFreeList *>(pool);
    for (void *b = list->blockChain; b;) {
        void *next = Link(b, list->linkOffset);
        LiDeallocate(b);
        b = next;
    }
    list->blockChain = nullptr;
    return 0;
}

void *RlBlockAllocateDefault(LtNat32 bytes, void *)
{
    return LiAllocate(bytes);
}

LtStatus RlBlockFreeDefault(void *, void *block)
{
    LiDeallocate(block);
    return 0;
}

LtStatus RlPoolAppendNone(void *, void *)
{
    return 0;
}

LtStatus RlPoolPurgeNone(void *)
{
    return 0;
}

namespace
{

const PoolOps kHeapOps = {RlHeapPoolCreate, RlHeapPoolDestroy, RlHeapBlockAllocate,
                          RlHeapBlockFree,  RlHeapPoolAppend,  RlHeapPoolPurge};
const PoolOps kChunkOps = {RlChunkPoolCreate, RlChunkPoolDestroy, RlChunkBlockAllocate,
                           RlChunkBlockFree,  RlChunkPoolAppend,  RlChunkPoolPurge};
const PoolOps kInitialOps = {RlPoolCreateSelf,   RlPoolDestroyBlocks, RlBlockAllocateDefault,
                             RlBlockFreeDefault, RlPoolAppendNone,    RlPoolPurgeNone};

void InstallPoolOps(const PoolOps &ops)
{
    LtFunc *s = g_rlState->slots;
    s[0x7] = reinterpret_cast<LtFunc>(ops.create);
    s[0x8] = reinterpret_cast<LtFunc>(ops.destroy);
    s[0x9] = reinterpret_cast<LtFunc>(ops.allocate);
    s[0xA] = reinterpret_cast<LtFunc>(ops.free);
    s[0x10] = reinterpret_cast<LtFunc>(ops.append);
    s[0x11] = reinterpret_cast<LtFunc>(ops.purge);
}

PoolOps CurrentPoolOps()
{
    LtFunc *s = g_rlState->slots;
    return PoolOps{reinterpret_cast<PoolCreateFunc>(s[0x7]),    reinterpret_cast<PoolDestroyFunc>(s[0x8]),
                   reinterpret_cast<BlockAllocateFunc>(s[0x9]), reinterpret_cast<BlockFreeFunc>(s[0xA]),
                   reinterpret_cast<PoolAppendFunc>(s[0x10]),   reinterpret_cast<PoolPurgeFunc>(s[0x11])};
}

class ListLock
{
public:
    explicit ListLock(RlFreeList *list) : m_lock(list->locking && RlKitMultithreaded() ? list->lock : nullptr)
    {
        if (m_lock)
            m_lock->lock();
    }
    ~ListLock()
    {
        if (m_lock)
            m_lock->unlock();
    }

private:
    std::recursive_mutex *m_lock;
};

void PushSystemList(RlFreeList *list)
{
    RlFreeListState *fs = State();
    SharedLock shared(fs);
    list->previous = nullptr;
    list->next = fs->first;
    if (fs->first)
        fs->first->previous = list;
    fs->first = list;
}

void UnlinkSystemList(RlFreeList *list)
{
    RlFreeListState *fs = State();
    SharedLock shared(fs);
    (list->previous ? list->previous->next : fs->first) = list->next;
    if (list->next)
        list->next->previous = list->previous;
    list->next = list->previous = nullptr;
}

// Gives a block back: to its pool at once, or kept as a spare for any list
// of the system block size. Kept blocks move into the state's own pool, so
// they stay valid when the list and pool that released them are gone;
// blocks of a pool that cannot hand them over go back at once.
void ReleaseBlock(RlFreeList *list, void *block)
{
    RlFreeListState *fs = State();
    if (!fs->releaseNow && list->systemSize && list->ops == kHeapOps && list->blockBytes == fs->blockSize) {
        SharedLock shared(fs);
        HeapUnlink(HeaderOf(block));
        HeapLink(&fs->sparePool, HeaderOf(block));
        *static_cast<void **>(block) = fs->spareBlocks;
        fs->spareBlocks = block;
        fs->spareBlockBytes = list->blockBytes;
        ++fs->spareCount;
        return;
    }
    ListLock hold(list);
    list->ops.free(list->pool, block);
    SharedLock shared(fs);
    if (fs->blocksTaken)
        --fs->blocksTaken;
}

void ReleaseSpareBlocks(RlFreeListState *fs)
{
    while (void *b = fs->spareBlocks) {
        fs->spareBlocks = *static_cast<void **>(b);
        HeapUnlink(HeaderOf(b));
        std::free(HeaderOf(b));
        if (fs->blocksTaken)
            --fs->blocksTaken;
    }
    fs->spareCount = 0;
}

void CutBlock(RlFreeList *list, void *block)
{
    Link(block, list->linkOffset) = list->blockChain;
    list->blockChain = block;
    ++list->blocksHeld;
    char *base = static_cast<char *>(block);
    void *chain = list->freeChain;
    for (LtNat32 i = list->recordsPerBlock; i-- > 0;) {
        void *r = base + static_cast<size_t>(i) * list->recordSize;
        *static_cast<void **>(r) = chain;
        chain = r;
    }
    list->freeChain = chain;
}

void GiveBackBlocks(RlFreeList *list)
{
    for (void *b = list->blockChain; b;) {
        void *next = Link(b, list->linkOffset);
        ReleaseBlock(list, b);
        b = next;
    }
    list->blockChain = nullptr;
    list->freeChain = nullptr;
    list->blocksHeld = 0;
    list->inUse = 0;
}

void DestroyChild(RlFreeList *list)
{
    GiveBackBlocks(list);
    UnlinkSystemList(list);
    delete list;
}

LtStatus DestroyTopLevel(RlFreeList *list)
{
    // Children still alive would point at the pool and lock that go now.
    for (;;) {
        RlFreeList *child = nullptr;
        {
            SharedLock shared(State());
            for (RlFreeList *l = State()->first; l && !child; l = l->next)
                if (l->parent == list)
                    child = l;
        }
        if (!child)
            break;
        DestroyChild(child);
    }
    LtStatus status = 0;
    // Spare-eligible blocks are kept before the pool goes; others go with it.
    if (!State()->releaseNow)
        GiveBackBlocks(list);
    if (list->ops.destroy)
        status = list->ops.destroy(list->pool);
    UnlinkSystemList(list);
    delete list->lock;
    delete list;
    return status;
}

} // namespace

RlFreeList *RlFreeListMake(LtNat32 classCode, LtNat32 recordSize, LtNat32 recordsPerBlock)
{
    RlFreeListState *fs = State();
    if (!fs || recordSize == 0 || recordSize > kMaxRecordSize)
        return nullptr;
    LtNat32 size = (recordSize + kLinkBytes - 1) / kLinkBytes * kLinkBytes;
    LtNat32 payload = fs->blockSize - kLinkBytes;
    if (size > payload && recordsPerBlock == 0) {
        const LtNat32 narrow = (recordSize + kNarrowLinkBytes - 1) / kNarrowLinkBytes * kNarrowLinkBytes;
        if (narrow > fs->blockSize - kNarrowLinkBytes)
            return nullptr;
        recordsPerBlock = 1;
    }
    auto *list = new (std::nothrow) RlFreeList{};
    if (!list)
        return nullptr;
    list->classCode = classCode;
    list->recordSize = size;
    if (recordsPerBlock && static_cast<uint64_t>(recordsPerBlock) * size != payload) {
        uint64_t bytes = static_cast<uint64_t>(recordsPerBlock) * size + kLinkBytes;
        if (bytes > 0x7FFFFFFF) {
            delete list;
            return nullptr;
        }
        list->blockBytes = static_cast<LtNat32>(bytes);
        list->linkOffset = recordsPerBlock * size;
        list->recordsPerBlock = recordsPerBlock;
        list->systemSize = false;
    } else {
        list->blockBytes = fs->blockSize;
        list->linkOffset = fs->blockLink;
        list->recordsPerBlock = payload / size;
        list->systemSize = true;
    }
    list->locking = 1;
    list->lock = new (std::nothrow) std::recursive_mutex;
    list->thread = LiThreadSelf();
    list->ops = CurrentPoolOps();
    if (!list->lock || !list->ops.create || !(list->pool = list->ops.create(list, list->blockBytes))) {
        delete list->lock;
        delete list;
        return nullptr;
    }
    PushSystemList(list);
    return list;
}

static RlFreeList *RlFreeListCreateDefault(LtNat32 classCode, LtNat32 recordSize)
{
    return RlFreeListMake(classCode, recordSize, 0);
}

static LtStatus RlFreeListDestroyDefault(RlFreeList *list)
{
    return list ? DestroyTopLevel(list) : 0;
}

static void *RlFreeListAllocateDefault(RlFreeList *list)
{
    if (!list)
        return nullptr;
    RlFreeListState *fs = State();
    ListLock hold(list);
    if (!list->freeChain) {
        void *block = nullptr;
        SharedLock shared(fs);
        if (list->systemSize && fs->spareBlocks && list->ops == kHeapOps &&
            fs->spareBlockBytes == list->blockBytes) {
            block = fs->spareBlocks;
            fs->spareBlocks = *static_cast<void **>(block);
            --fs->spareCount;
            HeapUnlink(HeaderOf(block));
            HeapLink(static_cast<HeapPool *>(list->pool), HeaderOf(block));
        } else {
            block = list->ops.allocate(list->blockBytes, list->pool);
            if (!block)
                return nullptr;
            ++fs->blocksTaken;
        }
        CutBlock(list, block);
    }
    void *r = list->freeChain;
    list->freeChain = *static_cast<void **>(r);
    ++list->inUse;
    return r;
}

static LtStatus RlFreeListDeallocateDefault(RlFreeList *list, void *record)
{
    if (!list || !record)
        return 0;
    ListLock hold(list);
    if (list->inUse) {
        *static_cast<void **>(record) = list->freeChain;
        list->freeChain = record;
        --list->inUse;
    }
    return 0;
}

static LtStatus RlFreeListPurgeDefault(RlFreeList *list)
{
    if (!list)
        return 0;
    {
        ListLock hold(list);
        if (list->inUse == 0)
            GiveBackBlocks(list);
    }
    return list->ops.purge ? list->ops.purge(list->pool) : 0;
}

LtStatus RlFreeListStateCreate()
{
    RlSystemState *st = g_rlState;
    st->freeLists = new (std::nothrow) RlFreeListState;
    if (!st->freeLists)
        return 0x40000006;
    st->slots[0x2] = reinterpret_cast<LtFunc>(RlFreeListCreateDefault);
    st->slots[0x15] = reinterpret_cast<LtFunc>(RlFreeListMake);
    st->slots[0x3] = reinterpret_cast<LtFunc>(RlFreeListDestroyDefault);
    st->slots[0x4] = reinterpret_cast<LtFunc>(RlFreeListAllocateDefault);
    st->slots[0x5] = reinterpret_cast<LtFunc>(RlFreeListDeallocateDefault);
    st->slots[0x6] = reinterpret_cast<LtFunc>(RlFreeListPurgeDefault);
    InstallPoolOps(kInitialOps);
    return 0;
}

void RlFreeListStateFree()
{
    RlSystemState *st = g_rlState;
    if (!st || !st->freeLists)
        return;
    RlFreeListShutdown();
    delete st->freeLists;
    st->freeLists = nullptr;
}

LtStatus RlFreeListStart()
{
    RlFreeListState *fs = State();
    if (fs->started)
        return 0;
    fs->releaseNow = 1;
    fs->collectFactor = kDefaultCollectFactor;
    fs->blockLink = fs->blockSize - kLinkBytes;
    InstallPoolOps(fs->ownPool ? kChunkOps : kHeapOps);
    fs->started = true;
    return 0;
}

LtStatus RlFreeListShutdown()
{
    RlFreeListState *fs = State();
    if (!fs)
        return 0;
    LtStatus status = 0;
    fs->started = false;
    // Children go first: their blocks belong to their parents' pools.
    for (RlFreeList *l = fs->first; l;) {
        RlFreeList *next = l->next;
        if (l->parent)
            DestroyChild(l);
        l = next;
    }
    fs->releaseNow = 1;
    while (RlFreeList *l = fs->first) {
        auto destroy = reinterpret_cast<LtStatus (*)(RlFreeList *)>(g_rlState->slots[0x3]);
        status |= destroy && destroy != reinterpret_cast<LtStatus (*)(RlFreeList *)>(RlFreeListDestroyDefault)
                      ? destroy(l)
                      : DestroyTopLevel(l);
        if (fs->first == l) // a replaced destroy that left the list in place
            status |= DestroyTopLevel(l);
    }
    ReleaseSpareBlocks(fs);
    fs->blocksTaken = 0;
    while (RlChunkPool *p = fs->recycled) {
        fs->recycled = p->nextRecycled;
        delete p;
    }
    FreeSpareChunks(fs);
    return status;
}

LtStatus RlFreeListControlSet(LtNat32 code, const LtData *value)
{
    RlFreeListState *fs = State();
    LtNat32 v = value->value.n32;
    switch (code) {
    case 0x10008:
        fs->releaseNow = v != 0;
        if (fs->releaseNow)
            ReleaseSpareBlocks(fs);
        return 0;
    case 0x10009:
        // Lists keep the block size they were made with; spare blocks of the
        // old size fit no new list and go back.
        if (v < 2 * kLinkBytes)
            return 0x20000012;
        ReleaseSpareBlocks(fs);
        fs->blockSize = v;
        fs->blockLink = v - kLinkBytes;
        InstallPoolOps(fs->ownPool ? kChunkOps : kHeapOps);
        return 0;
    case 0x1000E:
        fs->collect = v != 0;
        return 0;
    case 0x10011:
        FreeSpareChunks(fs);
        fs->chunkSize = v;
        return 0;
    case 0x10012:
        fs->collectFactor = v;
        return 0;
    case 0x10014:
        if (fs->started)
            return 0x20000012;
        fs->ownPool = v != 0;
        return 0;
    default:
        return 0x20000012;
    }
}

LtStatus RlFreeListControlGet(LtNat32 code, LtData *value)
{
    RlFreeListState *fs = State();
    value->type = LtTypeNat32;
    switch (code) {
    case 0x10008:
        value->type = LtTypeBoolean;
        value->value.n32 = fs->releaseNow;
        return 0;
    case 0x10009:
        value->value.n32 = fs->blockSize;
        return 0;
    case 0x1000E:
        value->type = LtTypeBoolean;
        value->value.n32 = fs->collect;
        return 0;
    case 0x10011:
        value->value.n32 = fs->chunkSize;
        return 0;
    case 0x10012:
        value->value.n32 = fs->collectFactor;
        return 0;
    case 0x10014:
        value->type = LtTypeBoolean;
        value->value.n32 = fs->ownPool;
        return 0;
    default:
        return 0x20000012;
    }
}

RlFreeList *LiFreeListCreate(LtNat32 classCode, LtNat32 recordSize)
{
    auto f = reinterpret_cast<RlFreeList *(*)(LtNat32, LtNat32)>(RlSlot(0x2));
    return f ? f(classCode, recordSize) : nullptr;
}

RlFreeList *LiFreeListCreateVariable(LtNat32 classCode, LtNat32 recordSize, LtNat32 recordsPerBlock)
{
    auto f = reinterpret_cast<RlFreeList *(*)(LtNat32, LtNat32, LtNat32)>(RlSlot(0x15));
    return f ? f(classCode, recordSize, recordsPerBlock) : nullptr;
}

RlFreeList *LiFreeListCreateDebug(LtNat32 classCode, LtNat32 recordSize, const char *, int)
{
    return LiFreeListCreate(classCode, recordSize);
}

RlFreeList *LiFreeListCreateVariableDebug(LtNat32 classCode, LtNat32 recordSize, LtNat32 recordsPerBlock,
                                          const char *, int)
{
    return LiFreeListCreateVariable(classCode, recordSize, recordsPerBlock);
}

RlFreeList *LiFreeListChildCreate(RlFreeList *parent)
{
    if (!parent || !State())
        return nullptr;
    // A child of a child shares the top-level list's pool and lock.
    while (parent->parent)
        parent = parent->parent;
    RlFreeList *child = nullptr;
    {
        // Other threads may be allocating from the parent while its
        // settings are copied: its chains change under its lock.
        ListLock lock(parent);
        child = new (std::nothrow) RlFreeList(*parent);
    }
    if (!child)
        return nullptr;
    child->freeChain = child->blockChain = nullptr;
    child->inUse = child->blocksHeld = 0;
    child->parent = parent;
    child->thread = LiThreadSelf();
    PushSystemList(child);
    return child;
}

RlFreeList *LiFreeListChildCreateDebug(RlFreeList *parent, const char *, int)
{
    return LiFreeListChildCreate(parent);
}

LtStatus LiFreeListChildDestroy(RlFreeList *list)
{
    if (list && list->parent && State())
        DestroyChild(list);
    return 0;
}

LtStatus LiFreeListDestroy(RlFreeList *list)
{
    if (!list || !State())
        return 0;
    if (list->parent)
        return LiFreeListChildDestroy(list);
    auto f = reinterpret_cast<LtStatus (*)(RlFreeList *)>(RlSlot(0x3));
    return f ? f(list) : 0;
}

void *LiFreeListAllocate(RlFreeList *list)
{
    auto f = reinterpret_cast<void *(*)(RlFreeList *)>(RlSlot(0x4));
    return f ? f(list) : nullptr;
}

LtStatus LiFreeListDeallocate(RlFreeList *list, void *record)
{
    auto f = reinterpret_cast<LtStatus (*)(RlFreeList *, void *)>(RlSlot(0x5));
    return f ? f(list, record) : 0;
}

LtStatus LiFreeListPurge(RlFreeList *list)
{
    auto f = reinterpret_cast<LtStatus (*)(RlFreeList *)>(RlSlot(0x6));
    return f ? f(list) : 0;
}

LtStatus LiFreeListGarbageCollect(RlFreeList *list)
{
    RlFreeListState *fs = State();
    if (!fs || !list || !fs->collect || list->blocksHeld == 0)
        return 0;
    if (list->inUse == 0)
        return LiFreeListPurge(list);
    uint64_t c = list->recordsPerBlock;
    uint64_t freeRecords = c * list->blocksHeld - list->inUse;
    if (freeRecords <= c * fs->collectFactor)
        return 0;
    struct Entry
    {
        char *start;
        char *end;
        LtNat32 freeCount;
    };
    std::vector<Entry> table;
    try {
        table.reserve(list->blocksHeld);
    } catch (...) {
        return 0x20000006;
    }
    for (void *b = list->blockChain; b; b = Link(b, list->linkOffset))
        table.push_back({static_cast<char *>(b), static_cast<char *>(b) + list->blockBytes, 0});
    // Sorted by address, each free record finds its block by binary search,
    // so a collection costs n log n in the blocks held.
    std::vector<Entry *> byAddress(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        byAddress[i] = &table[i];
    std::sort(byAddress.begin(), byAddress.end(),
              [](const Entry *a, const Entry *b) { return a->start < b->start; });
    auto find = [&](char *r) -> Entry * {
        auto it = std::upper_bound(byAddress.begin(), byAddress.end(), r,
                                   [](char *p, const Entry *e) { return p < e->start; });
        if (it == byAddress.begin())
            return nullptr;
        Entry *e = *(it - 1);
        return r < e->end ? e : nullptr;
    };
    for (void *r = list->freeChain; r; r = *static_cast<void **>(r))
        if (Entry *e = find(static_cast<char *>(r)))
            ++e->freeCount;
    // Unlink the free records of wholly free blocks, then give those blocks back.
    void **link = &list->freeChain;
    while (*link) {
        Entry *e = find(static_cast<char *>(*link));
        if (e && e->freeCount == c)
            *link = *static_cast<void **>(*link);
        else
            link = static_cast<void **>(*link);
    }
    void **blockLink = &list->blockChain;
    size_t i = 0;
    while (*blockLink) {
        void *b = *blockLink;
        Entry &e = table[i++];
        if (e.freeCount == c) {
            *blockLink = Link(b, list->linkOffset);
            list->ops.free(list->pool, b);
            SharedLock shared(fs);
            if (fs->blocksTaken)
                --fs->blocksTaken;
            --list->blocksHeld;
        } else {
            blockLink = &Link(b, list->linkOffset);
        }
    }
    return 0;
}

LtStatus RlFreeListMerge(RlFreeList *target, RlFreeList *source, bool collect)
{
    if (!target || !source || target == source || !State())
        return 0x20000012;
    // Records and blocks must match, and the pools must be of one kind, or
    // the moved blocks could not be counted, collected or freed soundly.
    if (target->recordSize != source->recordSize || target->blockBytes != source->blockBytes ||
        target->linkOffset != source->linkOffset || !(target->ops == source->ops))
        return 0x20000012;
    // Other threads may be allocating from either list while the chains are
    // spliced; both locks are taken together so opposite merges cannot
    // deadlock (a child shares its parent's lock, taken once).
    std::recursive_mutex *a = target->locking && RlKitMultithreaded() ? target->lock : nullptr;
    std::recursive_mutex *b = source->locking && RlKitMultithreaded() ? source->lock : nullptr;
    if (a == b)
        b = nullptr;
    if (a && b)
        std::lock(*a, *b);
    else if (a || b)
        (a ? a : b)->lock();
    LtStatus status = 0;
    if (source->blocksHeld) {
        if (collect)
            status = LiFreeListGarbageCollect(source);
        void **end = &target->blockChain;
        while (*end)
            end = &Link(*end, target->linkOffset);
        *end = source->blockChain;
        target->blocksHeld += source->blocksHeld;
        void **freeEnd = &target->freeChain;
        while (*freeEnd)
            freeEnd = static_cast<void **>(*freeEnd);
        *freeEnd = source->freeChain;
        target->inUse += source->inUse;
        source->blockChain = source->freeChain = nullptr;
        source->blocksHeld = source->inUse = 0;
    }
    if (target->pool != source->pool && target->ops.append)
        status |= target->ops.append(target->pool, source->pool);
    if (b)
        b->unlock();
    if (a)
        a->unlock();
    return status;
}

LtStatus LiFreeListAppend(RlFreeList *target, RlFreeList *source)
{
    return RlFreeListMerge(target, source, true);
}

LtStatus LiFreeListThreadSafetySet(RlFreeList *list, int flag)
{
    if (list)
        list->locking = flag ? 0 : 1;
    return 0;
}

int LiFreeListThreadSafetyGet(RlFreeList *list)
{
    return list && !list->locking ? 1 : 0;
}

LtStatus RlFreeListPurgeAll()
{
    RlFreeListState *fs = State();
    if (!fs)
        return 0;
    LtStatus status = 0;
    for (RlFreeList *l = fs->first; l; l = l->next)
        if (!RlKitMultithreaded() || l->locking)
            status |= LiFreeListPurge(l);
    FreeSpareChunks(fs);
    return status;
}

LtStatus RlFreeListCollectAll()
{
    RlFreeListState *fs = State();
    LtStatus status = 0;
    for (RlFreeList *l = fs ? fs->first : nullptr; l; l = l->next)
        status |= LiFreeListGarbageCollect(l);
    return status;
}

void RlFreeListStatistics(LtNat32 filter)
{
    RlFreeListState *fs = State();
    if (!fs)
        return;
    int32_t held = 0;
    for (RlFreeList *l = fs->first; l; l = l->next) {
        held += static_cast<int32_t>(l->blocksHeld);
        if (l->blocksHeld == 0)
            continue;
        if (filter && ((filter >> 16) != (l->classCode >> 16) ||
                       ((filter & 0xFFFF) && (filter & 0xFFFF) != (l->classCode & 0xFFFF))))
            continue;
        LiDiagnosticBegin(kStDebug, 293, 1);
        LiDiagnosticString(RlModuleName(l->classCode >> 16));
        LiDiagnosticInt32(static_cast<int32_t>(l->classCode & 0xFFFF));
        LiDiagnosticInt32(static_cast<int32_t>(l->recordSize));
        LiDiagnosticInt32(static_cast<int32_t>(l->inUse));
        LiDiagnosticInt32(static_cast<int32_t>(l->blocksHeld));
        LiDiagnosticInt32(static_cast<int32_t>(l->recordsPerBlock));
        LiDiagnosticEnd();
    }
    RlDiagnose(kStDebug, 294,
               {static_cast<int32_t>(fs->blocksTaken), static_cast<int32_t>(fs->spareCount), held});
}

LtNat32 RlFreeListRecordsPerBlock(const RlFreeList *list)
{
    return list->recordsPerBlock;
}
LtNat32 RlFreeListBlocksHeld(const RlFreeList *list)
{
    return list->blocksHeld;
}
LtNat32 RlFreeListRecordsInUse(const RlFreeList *list)
{
    return list->inUse;
}
LtNat32 RlFreeListBlockBytes(const RlFreeList *list)
{
    return list->blockBytes;
}
LtNat32 RlFreeListRecordSize(const RlFreeList *list)
{
    return list->recordSize;
}
