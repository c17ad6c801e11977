// The octree's build, item store, refinement and queries.
//
// The walk uses integer positions along the ray: per axis the distance from
// the face the ray enters, 2^30 units for the root extent, and direction
// components of at most 2^30, so every comparison of exit distances is an
// exact product that fits in 63 bits. A ray through a common edge or
// corner of children moves diagonally across all the faces it meets at
// once and never visits the children it only touches.
#include "lisystem.h"
#include "rc_oct.h"

#include "rc_geom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>


namespace
{

// Fixed-point bits of a position along an axis (the root extent) and of a
// direction component.
constexpr int kPositionBits = 30, kDirectionBits = 30;
// Finished lines of a pass after which the working budget no longer grows.
constexpr LtNat32 kGrowthLines = 5;
// Instances nest at most this deep when primitive records are counted, so
// a member list that leads back to itself cannot recurse without end.
constexpr int kInstanceDepth = 64;
// Member visits the count of one list makes at most.
constexpr LtNat32 kInstanceVisits = 1u << 20;
// Levels of the octree split on one thread before the subtrees below go
// to helper threads: up to 512 subtrees, enough to keep 16 threads busy
// when the scene fills only part of the root.
constexpr int kParallelLevels = 3;
// Overlap tests of one leaf (eight per item of a split, one per handle of
// an insertion) from which the crew shares them out: below this, waking
// the crew costs about as much as the tests.
constexpr size_t kCrewTests = 4096;
// Items one slice of a shared split tests against the eight children, and
// handles one slice of a shared insertion tests against its leaf: enough
// work per slice to outweigh taking it.
constexpr size_t kSplitSlice = 128, kInsertSlice = 1024;
// A start within this distance of the origin is the origin itself.
constexpr double kNearZero = 1e-12;
// The finest extent of the root box.
constexpr double kLeastExtent = 1e-12;

void Diagnostic(LtStatus code, LtNat32 message, uint64_t budget)
{
    LiDiagnosticBegin(code, message, kRlRayTraceModule);
    LiDiagnosticNat32(budget > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(budget));
    LiDiagnosticEnd();
}

// The growth rule: the size joins the memory in use; while fewer than 5
// lines of the pass are finished the working budget doubles until it
// covers the use. False when the use then exceeds the budget.
bool Account(RlRayTraceState *state, uint64_t bytes)
{
    state->memoryInUse += bytes;
    if (state->linesFinished < kGrowthLines) {
        if (state->workingBudget == 0)
            state->workingBudget = 1;
        while (state->workingBudget < state->memoryInUse)
            state->workingBudget *= 2;
    }
    return state->memoryInUse <= state->workingBudget;
}

void Release(RlRayTraceState *state, uint64_t bytes)
{
    state->memoryInUse = bytes > state->memoryInUse ? 0 : state->memoryInUse - bytes;
}

bool IsBranch(const RlOctreeNode *node)
{
    return node->marker == -1;
}

constexpr int32_t kSettledLeaf = 1;

// A leaf tested as it is whatever its item count: splitting it would not
// separate its items.
bool Settled(const RlOctreeLeaf *leaf)
{
    return leaf->marker == kSettledLeaf;
}

// Threads that take the overlap tests of a large leaf off the thread that
// refines the tree near the root, where one leaf holds most of the items.
// Only the tests are shared out: they mark, per item, which cells it
// overlaps, and the refining thread then allocates, fills and counts
// exactly as it would alone, in the same order, so the tree, its memory
// count and its failures are those of one thread. The threads start with
// the first run, so a tree with no large leaf costs none; a crew that could
// start no thread runs every slice on the caller.
class Crew
{
public:
    explicit Crew(LtNat32 threads) : threads_(threads) {}
    ~Crew()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread &worker : workers_)
            worker.join();
    }
    Crew(const Crew &) = delete;
    Crew &operator=(const Crew &) = delete;

    // The threads a run is shared over, the caller's included (the crew's
    // start with the first call).
    size_t Threads()
    {
        if (!started_)
            Start();
        return workers_.size() + 1;
    }

    // Runs job(from, to) over [0, count) in slices of the given size on the
    // crew and the caller; returns once every slice is done. A job that
    // takes a third argument is given the number of the thread that runs
    // the slice (0 the caller, below Threads()), for state of its own.
    template <class Job>
    void Run(size_t count, size_t slice, const Job &job)
    {
        if (!started_)
            Start();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            call_ = [](const void *j, size_t from, size_t to, size_t who) {
                if constexpr (std::is_invocable_v<const Job &, size_t, size_t, size_t>)
                    (*static_cast<const Job *>(j))(from, to, who);
                else
                    (*static_cast<const Job *>(j))(from, to);
            };
            job_ = &job;
            count_ = count;
            slice_ = slice;
            next_.store(0);
            ++round_;
        }
        // Only as many threads are woken as there are slices beyond the
        // caller's first: a leaf of a few slices does not wake the crew.
        const size_t slices = (count + slice - 1) / slice;
        const size_t woken = std::min(workers_.size(), slices > 0 ? slices - 1 : 0);
        if (woken == workers_.size()) {
            wake_.notify_all();
        } else {
            for (size_t k = 0; k < woken; ++k)
                wake_.notify_one();
        }
        Slices(0);
        // Every slice is taken by now; only those still being run by a
        // crew thread are waited for. A thread that wakes late finds none
        // left and never joins the run, so one descheduled thread on a
        // loaded machine does not hold up the refinement.
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this]() { return busy_ == 0; });
    }

    // Scratch marks of one item each, kept between runs; null when they
    // cannot be had (the caller then tests alone).
    uint8_t *Marks(size_t count)
    {
        try {
            if (marks_.size() < count)
                marks_.resize(count);
        } catch (...) {
            return nullptr;
        }
        return marks_.data();
    }

private:
    void Start()
    {
        started_ = true;
        try {
            workers_.reserve(threads_);
        } catch (...) {
            return;
        }
        for (LtNat32 t = 1; t < threads_; ++t) {
            try {
                workers_.emplace_back([this, t]() { Serve(t); });
            } catch (...) {
                break;
            }
        }
    }

    void Slices(size_t who)
    {
        for (;;) {
            const size_t from = next_.fetch_add(slice_);
            if (from >= count_)
                return;
            call_(job_, from, std::min(count_, from + slice_), who);
        }
    }

    void Serve(size_t who)
    {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&]() { return stop_ || round_ != seen; });
                if (stop_)
                    return;
                seen = round_;
                // Joins the run only while slices are left; the caller
                // waits for the threads that joined.
                if (next_.load() >= count_)
                    continue;
                ++busy_;
            }
            Slices(who);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busy_ == 0)
                done_.notify_one();
        }
    }

    const LtNat32 threads_;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    std::vector<uint8_t> marks_;
    void (*call_)(const void *, size_t, size_t, size_t) = nullptr;
    const void *job_ = nullptr;
    size_t count_ = 0, slice_ = 1;
    std::atomic<size_t> next_{0};
    size_t busy_ = 0;
    uint64_t round_ = 0;
    bool stop_ = false;
};

// Bytes of one chunk of a free list.
constexpr size_t kFreeListChunk = 64 * 1024;

void *FreeListTake(RlRayFreeList *list)
{
    if (list->free) {
        void *record = list->free;
        list->free = *static_cast<void **>(record);
        return record;
    }
    const size_t size = (list->size + 15) & ~size_t(15);
    if (!list->next || list->next + size > list->end) {
        char *chunk = static_cast<char *>(std::malloc(kFreeListChunk));
        if (!chunk)
            return nullptr;
        *reinterpret_cast<void **>(chunk) = list->chunks;
        list->chunks = chunk;
        list->next = chunk + 16;
        list->end = chunk + kFreeListChunk;
    }
    void *record = list->next;
    list->next += size;
    return record;
}

void FreeListGive(RlRayFreeList *list, void *record)
{
    *static_cast<void **>(record) = list->free;
    list->free = record;
}

void FreeListPurge(RlRayFreeList *list)
{
    for (void *chunk = list->chunks; chunk;) {
        void *previous = *static_cast<void **>(chunk);
        std::free(chunk);
        chunk = previous;
    }
    list->free = list->chunks = nullptr;
    list->next = list->end = nullptr;
}

RlOctreeListNode *NewListNode(RlRayTraceState *state, RlRayPrimitiveRecord *record, RlOctreeListNode *next)
{
    RlOctreeListNode *node = static_cast<RlOctreeListNode *>(FreeListTake(&state->nodeList));
    if (node) {
        node->record = record;
        node->next = next;
    }
    return node;
}

RlOctreeLeaf *NewLeaf(RlRayTraceState *state)
{
    RlOctreeLeaf *leaf = static_cast<RlOctreeLeaf *>(FreeListTake(&state->leafList));
    if (leaf) {
        leaf->marker = 0;
        leaf->items = nullptr;
        leaf->count = leaf->capacity = 0;
        leaf->primitives = nullptr;
        leaf->primitiveCount = 0;
    }
    return leaf;
}

// Frees a leaf's handles and list nodes and the leaf, releasing what they
// counted.
void FreeLeaf(RlRayTraceState *state, RlOctreeLeaf *leaf)
{
    if (!leaf || leaf == state->empty)
        return;
    uint64_t bytes = kRlLeafBytes + uint64_t(kRlHandleBytes) * leaf->count;
    for (RlOctreeListNode *n = leaf->primitives; n;) {
        RlOctreeListNode *next = n->next;
        FreeListGive(&state->nodeList, n);
        bytes += kRlListNodeBytes;
        n = next;
    }
    std::free(leaf->items);
    FreeListGive(&state->leafList, leaf);
    Release(state, bytes);
}

void FreeNode(RlRayTraceState *state, RlOctreeNode *node)
{
    if (!node || node == state->empty)
        return;
    if (IsBranch(node)) {
        RlOctreeBranch *branch = static_cast<RlOctreeBranch *>(node);
        for (RlOctreeNode *child : branch->children)
            FreeNode(state, child);
        FreeListGive(&state->branchList, branch);
        Release(state, kRlBranchBytes);
        return;
    }
    FreeLeaf(state, static_cast<RlOctreeLeaf *>(node));
}

// A leaf that holds nothing: the shared empty leaf or one with no items
// and no primitives.
bool IsEmpty(const RlRayTraceState *state, const RlOctreeNode *node)
{
    if (node == state->empty)
        return true;
    if (IsBranch(node))
        return false;
    const RlOctreeLeaf *leaf = static_cast<const RlOctreeLeaf *>(node);
    return leaf->count == 0 && leaf->primitiveCount == 0;
}

bool AppendHandle(RlRayHandle **handles, LtNat32 *count, LtNat32 *capacity, RlRayHandle handle)
{
    if (*count == *capacity) {
        if (*capacity > 0x7FFFFFFFu)
            return false;
        const LtNat32 grown = *capacity ? *capacity * 2 : 8;
        void *moved = std::realloc(*handles, sizeof(RlRayHandle) * size_t(grown));
        if (!moved)
            return false;
        *handles = static_cast<RlRayHandle *>(moved);
        *capacity = grown;
    }
    (*handles)[(*count)++] = handle;
    return true;
}

// The box of the cell whose real-frame corner index is lo, of size s.
void CellBox(const RlRayTraceState *state, const int64_t lo[3], int64_t size, double box[6])
{
    for (int k = 0; k < 3; ++k) {
        box[2 * k] = state->split[k][lo[k]];
        box[2 * k + 1] = state->split[k][lo[k] + size];
    }
}

bool BoxDisjoint(const double a[6], const double b[6])
{
    for (int k = 0; k < 3; ++k) {
        if (a[2 * k + 1] < b[2 * k] || a[2 * k] > b[2 * k + 1])
            return true;
    }
    return false;
}

// Whether inner lies strictly inside outer.
bool BoxStrictlyInside(const double inner[6], const double outer[6])
{
    for (int k = 0; k < 3; ++k) {
        if (!(inner[2 * k] > outer[2 * k] && inner[2 * k + 1] < outer[2 * k + 1]))
            return false;
    }
    return true;
}

bool BoxFinite(const double box[6])
{
    for (int k = 0; k < 6; ++k) {
        if (!std::isfinite(box[k]))
            return false;
    }
    return true;
}

double Diagonal(const double box[6])
{
    const double dx = box[1] - box[0], dy = box[3] - box[2], dz = box[5] - box[4];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

LtNat32 CountRecords(const RlRayPrimitive *primitive, int depth, LtNat32 *visits)
{
    if (!primitive)
        return 0;
    const LtNat32 kind = primitive->flags & kRlRayKindMask;
    if (kind == kRlRayKindGroup)
        return 0;
    if (kind != kRlRayKindInstance)
        return 1;
    // The instance itself takes a record when the list is walked, so it
    // counts at least one even when its members count none (an empty
    // instance would otherwise leave no room for the primitives after it).
    // Members shared many times over, or an instance among its own
    // members, end the count at the visit limit rather than multiplying
    // the walk without end.
    if (depth >= kInstanceDepth || !primitive->members || *visits >= kInstanceVisits)
        return 1;
    LtNat32 total = 0;
    for (LtNat32 i = 0; i < primitive->memberCount && *visits < kInstanceVisits; ++i) {
        ++*visits;
        const LtNat32 add = CountRecords(primitive->members[i], depth + 1, visits);
        total = add > 0xFFFFFFFFu - total ? 0xFFFFFFFFu : total + add;
    }
    return total ? total : 1;
}

void SplitFill(double *split, LtNat32 i, LtNat32 j)
{
    if (j - i < 2)
        return;
    const LtNat32 m = (i + j) / 2;
    split[m] = (split[i] + split[j]) * 0.5;
    SplitFill(split, i, m);
    SplitFill(split, m, j);
}

// Lazy tessellation of one primitive: its polygons, or 2 when it yields
// none; the render status word stops it.
LtStatus PrimitiveExpand(RlRayTraceState *state, const RlRayPrimitive *primitive,
                         const RlRayPolygon **polygons, LtNat32 *count)
{
    *polygons = nullptr;
    *count = 0;
    if (state->renderStatus && *state->renderStatus)
        return *state->renderStatus;
    if (!primitive->expand)
        return kRlRayFailed;
    const LtStatus status = primitive->expand(primitive, polygons, count);
    if (status & 2)
        return status;
    if (!*polygons || *count == 0)
        return status | kRlRayFailed;
    return status;
}

struct Walk
{
    RlRayQuery *query;
    RlRayTraceState *state;
    int64_t u0[3];  // start position along each axis, from the entry face
    int64_t dir[3]; // direction components
    int64_t unit;   // position units per finest cell
    // The shared empty leaf of the tree walked (the master's when the
    // tree is borrowed).
    const RlOctreeNode *empty;
    // Threads that share the overlap tests of large leaves (none: this
    // thread tests alone).
    Crew *crew;
};

constexpr LtStatus kOutOfMemory = 1;

// Inserts the handles into every leaf under the node (real-frame cell lo,
// size) whose cell they overlap.
LtStatus ItemsInsert(RlRayTraceState *state, RlOctreeNode **slot, const int64_t lo[3], int64_t size,
                     const RlRayHandle *handles, LtNat32 count, const RlRayPrimitiveRecord *record,
                     Crew *crew)
{
    RlOctreeNode *node = *slot;
    if (node == state->empty)
        return 0;
    double box[6];
    CellBox(state, lo, size, box);
    if (BoxDisjoint(record->box, box))
        return 0;
    if (IsBranch(node)) {
        RlOctreeBranch *branch = static_cast<RlOctreeBranch *>(node);
        const int64_t half = size / 2;
        for (int i = 0; i < 8; ++i) {
            const int64_t child[3] = {lo[0] + ((i & 1) ? half : 0), lo[1] + ((i & 2) ? half : 0),
                                      lo[2] + ((i & 4) ? half : 0)};
            const LtStatus status =
                ItemsInsert(state, &branch->children[i], child, half, handles, count, record, crew);
            if (status)
                return status;
            if (branch->children[i] != state->empty && IsEmpty(state, branch->children[i])) {
                FreeNode(state, branch->children[i]);
                branch->children[i] = state->empty;
            }
        }
        return 0;
    }
    RlOctreeLeaf *leaf = static_cast<RlOctreeLeaf *>(node);
    uint8_t *marks = crew && count >= kCrewTests ? crew->Marks(count) : nullptr;
    if (marks) {
        crew->Run(count, kInsertSlice, [&](size_t from, size_t to) {
            for (size_t h = from; h < to; ++h) {
                const RlRayItem *item = RlRayItemGet(state, handles[h]);
                marks[h] = RlPolygonBoxOverlapByKind(handles[h] & 7, box, item->polygon) != 2;
            }
        });
    }
    for (LtNat32 h = 0; h < count; ++h) {
        if (marks) {
            if (!marks[h])
                continue;
        } else if (RlPolygonBoxOverlapByKind(handles[h] & 7, box, RlRayItemGet(state, handles[h])->polygon) ==
                   2) {
            continue;
        }
        // New items may be separable from the old: the leaf may split again.
        leaf->marker = 0;
        if (!Account(state, kRlHandleBytes) ||
            !AppendHandle(&leaf->items, &leaf->count, &leaf->capacity, handles[h])) {
            // Counted but not held: the count goes back, so the memory in
            // use stays the nominal size of the tree.
            Release(state, kRlHandleBytes);
            return kRlRayNoMemory;
        }
    }
    return 0;
}

// The real-frame corner index of a ray-frame cell.
void RealCorner(const RlRayTraceState *state, LtNat32 octant, const int64_t a[3], int64_t size, int64_t lo[3])
{
    for (int k = 0; k < 3; ++k)
        lo[k] = ((octant >> k) & 1) ? int64_t(state->cells) - a[k] - size : a[k];
}

// Whether the children of a split leaf of count items (and no deferred
// primitive) separate nothing: each child is empty or holds every item, as
// coincident items do at any depth. Splitting such a leaf again and again
// down to the finest cells would cost eight overlap tests per item and
// level for every ray and leave the ray as many items to test.
bool SeparatesNothing(const RlRayTraceState *state, const RlOctreeLeaf *old, const RlOctreeBranch *branch)
{
    if (old->primitives || old->count == 0)
        return false;
    for (const RlOctreeNode *child : branch->children) {
        if (child == state->empty)
            continue;
        const RlOctreeLeaf *leaf = static_cast<const RlOctreeLeaf *>(child);
        if (leaf->count != old->count || leaf->primitives)
            return false;
    }
    return true;
}

// Splits the leaf in the slot (ray-frame corner a, size s) into a branch
// of eight children; the slot then holds the branch or, when every child
// is empty, the shared empty leaf. A split that separates nothing is taken
// back: the leaf stays in the slot, settled.
LtStatus Split(Walk &walk, RlOctreeNode **slot, const int64_t a[3], int64_t size)
{
    RlRayTraceState *state = walk.state;
    RlOctreeLeaf *old = static_cast<RlOctreeLeaf *>(*slot);
    if (!Account(state, kRlBranchBytes))
        return kOutOfMemory;
    RlOctreeBranch *branch = static_cast<RlOctreeBranch *>(FreeListTake(&state->branchList));
    if (!branch) {
        Release(state, kRlBranchBytes);
        return kOutOfMemory;
    }
    branch->marker = -1;
    for (RlOctreeNode *&child : branch->children)
        child = state->empty;
    int64_t lo[3];
    RealCorner(state, walk.query->octant, a, size, lo);
    double box[6];
    CellBox(state, lo, size, box);
    const int64_t half = size / 2;
    double childBoxes[8][6];
    for (int i = 0; i < 8; ++i) {
        const int64_t child[3] = {lo[0] + ((i & 1) ? half : 0), lo[1] + ((i & 2) ? half : 0),
                                  lo[2] + ((i & 4) ? half : 0)};
        CellBox(state, child, half, childBoxes[i]);
    }
    // A large leaf has the crew mark which children each item overlaps;
    // the children are then filled from the marks in the items' order.
    Crew *crew = walk.crew;
    uint8_t *marks = crew && 8 * size_t(old->count) >= kCrewTests ? crew->Marks(old->count) : nullptr;
    if (marks) {
        crew->Run(old->count, kSplitSlice, [&](size_t from, size_t to) {
            for (size_t h = from; h < to; ++h) {
                const RlRayItem *item = RlRayItemGet(state, old->items[h]);
                uint8_t mark = 0;
                for (int i = 0; i < 8; ++i) {
                    if (RlPolygonBoxOverlapByKind(old->items[h] & 7, childBoxes[i], item->polygon) != 2)
                        mark |= uint8_t(1u << i);
                }
                marks[h] = mark;
            }
        });
    }
    bool failed = false;
    for (int i = 0; i < 8 && !failed; ++i) {
        const double *childBox = childBoxes[i];
        RlOctreeLeaf *leaf = NewLeaf(state);
        if (!leaf) {
            failed = true;
            break;
        }
        for (LtNat32 h = 0; h < old->count && !failed; ++h) {
            const bool overlaps =
                marks ? ((marks[h] >> i) & 1) != 0
                      : RlPolygonBoxOverlapByKind(old->items[h] & 7, childBox,
                                                  RlRayItemGet(state, old->items[h])->polygon) != 2;
            if (overlaps)
                failed = !AppendHandle(&leaf->items, &leaf->count, &leaf->capacity, old->items[h]);
        }
        bool allContain = true;
        LtNat32 kept = 0;
        RlOctreeListNode **tail = &leaf->primitives;
        for (RlOctreeListNode *n = old->primitives; n && !failed; n = n->next) {
            const RlRayPrimitiveRecord *record = n->record;
            if (record->state == -1 || BoxDisjoint(record->box, childBox))
                continue;
            RlOctreeListNode *copy = NewListNode(state, n->record, nullptr);
            if (!copy) {
                failed = true;
                break;
            }
            *tail = copy;
            tail = &copy->next;
            ++kept;
            if (!BoxStrictlyInside(childBox, record->box))
                allContain = false;
        }
        leaf->primitiveCount = (kept && allContain) ? -int32_t(kept) : int32_t(kept);
        if (failed || (leaf->count == 0 && kept == 0)) {
            // Never counted: freed as it is.
            for (RlOctreeListNode *n = leaf->primitives; n;) {
                RlOctreeListNode *next = n->next;
                FreeListGive(&state->nodeList, n);
                n = next;
            }
            std::free(leaf->items);
            FreeListGive(&state->leafList, leaf);
            continue;
        }
        branch->children[i] = leaf;
        const uint64_t bytes =
            kRlLeafBytes + uint64_t(kRlHandleBytes) * leaf->count + uint64_t(kRlListNodeBytes) * kept;
        if (!Account(state, bytes))
            failed = true;
    }
    if (failed) {
        // The old leaf stays in place until the rebuild.
        FreeNode(state, branch);
        return kOutOfMemory;
    }
    if (SeparatesNothing(state, old, branch)) {
        FreeNode(state, branch);
        old->marker = kSettledLeaf;
        return 0;
    }
    // Deferred primitives strictly inside the old cell remember this
    // branch: their items are inserted from here once tessellated.
    for (RlOctreeListNode *n = old->primitives; n; n = n->next) {
        RlRayPrimitiveRecord *record = n->record;
        if (record->state != -1 && BoxStrictlyInside(record->box, box)) {
            record->branch = branch;
            for (int k = 0; k < 3; ++k)
                record->cell[k] = static_cast<LtNat32>(lo[k]);
            record->cell[3] = static_cast<LtNat32>(size);
            record->state = static_cast<int32_t>(walk.query->octant);
        }
    }
    bool allEmpty = true;
    for (const RlOctreeNode *child : branch->children)
        allEmpty = allEmpty && IsEmpty(state, child);
    if (allEmpty) {
        // Only primitives already tessellated were listed: none remembers
        // this branch.
        FreeNode(state, branch);
        *slot = state->empty;
    } else {
        *slot = branch;
    }
    FreeLeaf(state, old);
    return 0;
}

// A final leaf tessellates its deferred primitives: their items go into
// every leaf they overlap, from the branch the primitive was last found
// strictly inside (or the root).
LtStatus TessellateLeaf(Walk &walk, RlOctreeLeaf *leaf)
{
    RlRayTraceState *state = walk.state;
    RlOctreeListNode **link = &leaf->primitives;
    while (*link) {
        RlOctreeListNode *node = *link;
        RlRayPrimitiveRecord *record = node->record;
        if (record->state != -1) {
            const RlRayPolygon *polygons = nullptr;
            LtNat32 polygonCount = 0;
            const LtStatus expanded = PrimitiveExpand(state, record->primitive, &polygons, &polygonCount);
            if ((expanded & 2) || !polygons || polygonCount == 0) {
                record->state = -1;
                break;
            }
            LtNat32 count = 0;
            const LtStatus added = RlOctreeItemsAdd(state, polygons, polygonCount, record->primitive, record,
                                                    &state->scratch, &count, &state->scratchCapacity);
            if (added)
                return kOutOfMemory;
            LtStatus inserted;
            if (record->branch) {
                RlOctreeNode *branch = record->branch;
                const int64_t lo[3] = {record->cell[0], record->cell[1], record->cell[2]};
                inserted = ItemsInsert(state, &branch, lo, record->cell[3], state->scratch, count, record,
                                       walk.crew);
            } else {
                const int64_t lo[3] = {0, 0, 0};
                inserted = ItemsInsert(state, &state->root, lo, state->cells, state->scratch, count, record,
                                       walk.crew);
            }
            if (inserted)
                return kOutOfMemory;
            record->state = -1;
        }
        *link = node->next;
        FreeListGive(&state->nodeList, node);
        Release(state, kRlListNodeBytes);
        if (leaf->primitiveCount < 0)
            ++leaf->primitiveCount;
        else if (leaf->primitiveCount > 0)
            --leaf->primitiveCount;
    }
    return 0;
}

LtStatus Traverse(Walk &walk, RlOctreeNode **slot, const int64_t a[3], int64_t size, int64_t tinNum,
                  int64_t tinDen);

// A leaf reached by the ray: tested when final, split otherwise. Answers 0
// when the visit is over, 1 when the slot now holds a branch to walk.
LtStatus VisitLeaf(Walk &walk, RlOctreeNode **slot, const int64_t a[3], int64_t size, LtStatus *status)
{
    RlRayTraceState *state = walk.state;
    RlOctreeLeaf *leaf = static_cast<RlOctreeLeaf *>(*slot);
    if (state->shared) {
        // A borrowed tree was refined to the end before it was lent: every
        // leaf is final and holds no deferred primitive, and nothing here
        // may change it.
        RlOctreeLeafTest(walk.query, leaf->items, leaf->count);
        return 0;
    }
    const LtNat32 limit = state->controls.leafItems;
    const bool final = size == 1 || Settled(leaf) || (leaf->count <= limit && leaf->primitiveCount <= 2);
    if (final) {
        if ((*status = TessellateLeaf(walk, leaf)) != 0)
            return 0;
        if (size == 1 || Settled(leaf) || leaf->count <= limit) {
            RlOctreeLeafTest(walk.query, leaf->items, leaf->count);
            return 0;
        }
    }
    if ((*status = Split(walk, slot, a, size)) != 0)
        return 0;
    if (*slot == state->empty)
        return 0;
    if (!IsBranch(*slot)) {
        RlOctreeLeafTest(walk.query, leaf->items, leaf->count);
        return 0;
    }
    return 1;
}

LtStatus Traverse(Walk &walk, RlOctreeNode **slot, const int64_t a[3], int64_t size, int64_t tinNum,
                  int64_t tinDen)
{
    if (*slot == walk.empty)
        return 0;
    if (!IsBranch(*slot)) {
        LtStatus status = 0;
        if (!VisitLeaf(walk, slot, a, size, &status))
            return status;
    }
    RlOctreeBranch *branch = static_cast<RlOctreeBranch *>(*slot);
    const int64_t half = size / 2;
    const LtNat32 octant = walk.query->octant;
    // The first child holds the entry point; a point on a mid-plane counts
    // in the half nearer the exit face.
    int upper[3];
    for (int k = 0; k < 3; ++k) {
        const int64_t mid = (a[k] + half) * walk.unit;
        upper[k] = (walk.u0[k] - mid) * tinDen + tinNum * walk.dir[k] >= 0 ? 1 : 0;
    }
    for (;;) {
        const int64_t b[3] = {a[0] + upper[0] * half, a[1] + upper[1] * half, a[2] + upper[2] * half};
        int child = 0;
        for (int k = 0; k < 3; ++k)
            child |= (upper[k] ^ int((octant >> k) & 1)) << k;
        const LtStatus status = Traverse(walk, &branch->children[child], b, half, tinNum, tinDen);
        if (status)
            return status;
        // The face the ray leaves this child through: the least exit
        // distance over direction, compared exactly; ties cross together.
        int crossing = 0, best = -1;
        int64_t exitAt[3];
        for (int k = 0; k < 3; ++k) {
            if (walk.dir[k] == 0)
                continue;
            exitAt[k] = (b[k] + half) * walk.unit - walk.u0[k];
            if (best < 0) {
                best = k;
                crossing = 1 << k;
                continue;
            }
            const int64_t lhs = exitAt[k] * walk.dir[best], rhs = exitAt[best] * walk.dir[k];
            if (lhs < rhs) {
                best = k;
                crossing = 1 << k;
            } else if (lhs == rhs) {
                crossing |= 1 << k;
            }
        }
        if (best < 0)
            return 0;
        bool leaves = false, beyond = false;
        for (int k = 0; k < 3; ++k) {
            if (!((crossing >> k) & 1))
                continue;
            if (upper[k])
                leaves = true;
            else if (a[k] + half > walk.query->endCell[k])
                beyond = true;
        }
        if (leaves || beyond)
            return 0;
        for (int k = 0; k < 3; ++k) {
            if ((crossing >> k) & 1)
                upper[k] = 1;
        }
        tinNum = exitAt[best];
        tinDen = walk.dir[best];
    }
}

// std::fmax and std::fmin (a NaN operand gives the other), written out:
// the library's are calls, and every ray's walk makes 26 of them.
inline double Larger(double a, double b)
{
    return std::isnan(a) ? b : std::isnan(b) ? a : a < b ? b : a;
}

inline double Smaller(double a, double b)
{
    return std::isnan(a) ? b : std::isnan(b) ? a : b < a ? b : a;
}

// Integer positions come from products by the reciprocals of the root's
// extents, within a few units in the last place of the quotients: under
// 2^-21 for values up to 2^30. A value this little below an integer counts
// as the integer, so a point on a mid-plane of the root lands exactly on
// it; the shift is a millionth of a position unit, below the rounding of
// the point itself.
constexpr double kIntegerMargin = 1e-6;

// The nearest integer to x in [0, 2^52), ties to even, as nearbyint gives
// it in the default rounding: adding 2^52 leaves no fraction bits, so the
// sum is rounded to an integer. Written out because the library's is a
// call, three of them a ray.
inline double Nearest(double x)
{
    constexpr double kNoFraction = 4503599627370496.0; // 2^52
    const double sum = x + kNoFraction;
    return sum - kNoFraction;
}

// Clips the query's segment to the root box and sets up the walk; false
// when the ray misses the box. The clipping divides by the direction's
// components: the six quotients do not wait on one another, where
// reciprocals from one division would make a chain longer than one
// division. The positions along the axes, which wait on the clipped
// points, are products.
bool WalkSetup(RlRayQuery *query, Walk &walk)
{
    RlRayTraceState *state = query->state;
    const double *o = query->origin, *d = query->direction;
    double t0 = std::fabs(query->nearDistance) <= kNearZero ? 0.0 : query->nearDistance;
    double t1 = query->farDistance;
    for (int k = 0; k < 3; ++k) {
        const double lo = state->rootBox[2 * k], hi = state->rootBox[2 * k + 1];
        if (d[k] == 0.0) {
            if (o[k] < lo || o[k] > hi)
                return false;
            continue;
        }
        double ta = (lo - o[k]) / d[k], tb = (hi - o[k]) / d[k];
        if (ta > tb)
            std::swap(ta, tb);
        if (ta > t0)
            t0 = ta;
        if (tb < t1)
            t1 = tb;
    }
    if (!(t0 <= t1))
        return false;
    double start[3], end[3];
    for (int k = 0; k < 3; ++k) {
        const double lo = state->rootBox[2 * k], hi = state->rootBox[2 * k + 1];
        start[k] = Smaller(Larger(o[k] + t0 * d[k], lo), hi);
        end[k] = Smaller(Larger(o[k] + t1 * d[k], lo), hi);
        if (!std::isfinite(start[k]) || !std::isfinite(end[k]))
            return false;
    }
    // Positions are fractions of each axis's extent, so the direction is
    // measured in the same units; otherwise the walk would follow another
    // line than the ray through a root that is not a cube.
    double scaled[3];
    for (int k = 0; k < 3; ++k)
        scaled[k] = std::fabs(d[k]) * state->inverseExtent[k];
    const double largest = Larger(scaled[0], Larger(scaled[1], scaled[2]));
    if (!(largest > 0.0) || !std::isfinite(largest))
        return false;
    query->octant = 0;
    const double K = state->cells;
    const double positions = double(int64_t(1) << kPositionBits);
    const double directionUnits = double(int64_t(1) << kDirectionBits);
    for (int k = 0; k < 3; ++k) {
        const bool negative = d[k] < 0.0;
        if (negative)
            query->octant |= 1u << k;
        const double lo = state->rootBox[2 * k], hi = state->rootBox[2 * k + 1];
        const double inverseExtent = state->inverseExtent[k];
        const double f = std::floor((negative ? hi - start[k] : start[k] - lo) * inverseExtent * positions +
                                    kIntegerMargin);
        const double g =
            std::floor((negative ? hi - end[k] : end[k] - lo) * inverseExtent * K + kIntegerMargin);
        walk.u0[k] = static_cast<int64_t>(Smaller(Larger(f, 0.0), positions));
        query->endCell[k] = static_cast<int64_t>(Smaller(Larger(g, 0.0), K));
        walk.dir[k] = static_cast<int64_t>(Nearest(scaled[k] / largest * directionUnits));
    }
    walk.query = query;
    walk.state = state;
    walk.empty = state->empty;
    walk.unit = (int64_t(1) << kPositionBits) / int64_t(state->cells);
    return true;
}

LtStatus RootTraverse(RlRayQuery *query)
{
    Walk walk{};
    if (!WalkSetup(query, walk))
        return 0;
    query->state->bestFacing = 2.0;
    const int64_t a[3] = {0, 0, 0};
    return Traverse(walk, &query->state->root, a, query->state->cells, 0, 1);
}

void TakeStamp(RlRayTraceState *state, RlRayQuery *query)
{
    if (query->stamp)
        return;
    if (++state->stampCounter == 0) {
        // The counter wrapped: no stamp an item holds may match a new one.
        if (state->stamps)
            std::memset(state->stamps, 0, sizeof(LtNat32) * size_t(state->itemCount));
        for (LtNat32 i = 0; !state->stamps && i < state->itemCount; ++i)
            state->itemBlocks[i / kRlItemBlock][i % kRlItemBlock].stamp = 0;
        state->stampCounter = 1;
    }
    query->stamp = state->stampCounter;
}

// Tessellates the deferred primitives of every leaf under the node,
// counting the leaves that had any.
LtStatus TessellateAll(Walk &walk, RlOctreeNode *node, LtNat32 *changes)
{
    RlRayTraceState *state = walk.state;
    if (node == state->empty)
        return 0;
    if (IsBranch(node)) {
        for (RlOctreeNode *child : static_cast<RlOctreeBranch *>(node)->children) {
            if (TessellateAll(walk, child, changes))
                return kOutOfMemory;
        }
        return 0;
    }
    RlOctreeLeaf *leaf = static_cast<RlOctreeLeaf *>(node);
    if (!leaf->primitives)
        return 0;
    ++*changes;
    return TessellateLeaf(walk, leaf);
}

// A subtree left for a helper thread: its slot, real-frame corner and size.
struct RefineTask
{
    RlOctreeNode **slot;
    int64_t a[3];
    int64_t size;
};

// Refines the subtree in the slot (real-frame corner a, size) to the end,
// as rays reaching each of its leaves would, counting the splits and
// tessellations made. With tasks given, the subtrees levels below this one
// are gathered there instead of refined.
LtStatus RefineNode(Walk &walk, RlOctreeNode **slot, const int64_t a[3], int64_t size, LtNat32 *changes,
                    std::vector<RefineTask> *tasks = nullptr, int levels = 0)
{
    if (tasks && levels == 0) {
        tasks->push_back({slot, {a[0], a[1], a[2]}, size});
        return 0;
    }
    RlRayTraceState *state = walk.state;
    if (*slot == state->empty)
        return 0;
    if (!IsBranch(*slot)) {
        RlOctreeLeaf *leaf = static_cast<RlOctreeLeaf *>(*slot);
        const LtNat32 limit = state->controls.leafItems;
        const bool final = size == 1 || Settled(leaf) || (leaf->count <= limit && leaf->primitiveCount <= 2);
        if (final) {
            if (leaf->primitives) {
                ++*changes;
                if (TessellateLeaf(walk, leaf))
                    return kOutOfMemory;
            }
            if (size == 1 || Settled(leaf) || leaf->count <= limit)
                return 0;
        }
        if (Split(walk, slot, a, size))
            return kOutOfMemory;
        ++*changes;
        if (*slot == state->empty || !IsBranch(*slot))
            return 0;
    }
    RlOctreeBranch *branch = static_cast<RlOctreeBranch *>(*slot);
    const int64_t half = size / 2;
    for (int i = 0; i < 8; ++i) {
        const int64_t b[3] = {a[0] + ((i & 1) ? half : 0), a[1] + ((i & 2) ? half : 0),
                              a[2] + ((i & 4) ? half : 0)};
        if (RefineNode(walk, &branch->children[i], b, half, changes, tasks, levels - 1))
            return kOutOfMemory;
    }
    return 0;
}

bool QueryFinite(const RlRayQuery *query)
{
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(query->origin[k]) || !std::isfinite(query->direction[k]))
            return false;
    }
    return !std::isnan(query->nearDistance) && !std::isnan(query->farDistance);
}

} // namespace

LtStatus RlOctreeItemsAdd(RlRayTraceState *state, const RlRayPolygon *polygons, LtNat32 polygonCount,
                          const RlRayPrimitive *primitive, RlRayPrimitiveRecord *record,
                          RlRayHandle **handles, LtNat32 *count, LtNat32 *capacity)
{
    if (polygonCount > kRlItemMost - state->itemCount)
        return kRlRayNoMemory;
    if (!state->itemBlocks) {
        state->itemBlocks = static_cast<RlRayItem **>(std::calloc(kRlItemBlocks, sizeof(RlRayItem *)));
        if (!state->itemBlocks)
            return kRlRayNoMemory;
    }
    const LtNat32 needed = (state->itemCount + polygonCount + kRlItemBlock - 1) / kRlItemBlock;
    while (state->itemBlockCount < needed) {
        RlRayItem *block = static_cast<RlRayItem *>(std::malloc(sizeof(RlRayItem) * kRlItemBlock));
        if (!block)
            return kRlRayNoMemory;
        state->itemBlocks[state->itemBlockCount++] = block;
    }
    for (LtNat32 i = 0; i < polygonCount; ++i) {
        const LtNat32 index = state->itemCount;
        RlRayItem *item = &state->itemBlocks[index / kRlItemBlock][index % kRlItemBlock];
        item->polygon = &polygons[i];
        item->primitive = primitive;
        item->record = record;
        item->stamp = 0;
        const RlRayHandle handle = (index << 3) | RlRayPolygonKind(&polygons[i]);
        if (!AppendHandle(handles, count, capacity, handle))
            return kRlRayNoMemory;
        ++state->itemCount;
    }
    return 0;
}

void RlOctreeFree(RlRayTraceState *state, bool tables)
{
    if (state->shared) {
        // Only the stamps are this state's own; the tree goes back.
        std::free(state->stamps);
        state->stamps = nullptr;
        state->shared = nullptr;
        state->empty = &state->emptyLeaf;
        state->root = nullptr;
        state->itemBlocks = nullptr;
        state->itemBlockCount = state->itemCount = 0;
        state->records = nullptr;
        state->recordCount = state->recordCapacity = 0;
        state->outside = nullptr;
        state->outsideCount = state->outsideCapacity = 0;
        for (double *&split : state->split)
            split = nullptr;
        state->cells = 0;
    }
    FreeNode(state, state->root);
    state->root = nullptr;
    state->refinedToTheEnd = false;
    for (LtNat32 b = 0; b < state->itemBlockCount; ++b)
        std::free(state->itemBlocks[b]);
    std::free(state->itemBlocks);
    state->itemBlocks = nullptr;
    state->itemBlockCount = state->itemCount = 0;
    std::free(state->records);
    state->records = nullptr;
    state->recordCount = state->recordCapacity = 0;
    std::free(state->outside);
    state->outside = nullptr;
    state->outsideCount = state->outsideCapacity = 0;
    std::free(state->scratch);
    state->scratch = nullptr;
    state->scratchCapacity = 0;
    state->hitItem = 0;
    state->memoryInUse = 0;
    FreeListPurge(&state->leafList);
    FreeListPurge(&state->branchList);
    FreeListPurge(&state->nodeList);
    if (tables) {
        for (double *&split : state->split) {
            std::free(split);
            split = nullptr;
        }
        state->cells = 0;
    }
}

LtStatus RlOctreeBuild(RlRayTraceState *state)
{
    RlOctreeFree(state, true);
    // Split tables deeper than the most depth could never be allocated.
    const LtNat32 depth = state->controls.depth;
    if (depth > kRlOctreeMostDepth) {
        Diagnostic(kRlRayNoMemory, 849, state->workingBudget);
        return kRlRayNoMemory;
    }
    const RlRayPrimitiveList *list = state->list;
    double scene[6] = {0, 0, 0, 0, 0, 0};
    if (list)
        std::memcpy(scene, list->sceneBox, sizeof scene);
    if (!Account(state, kRlLeafBytes)) {
        RlOctreeFree(state, true);
        return kRlRayNoMemory;
    }
    RlOctreeLeaf *rootLeaf = NewLeaf(state);
    if (!rootLeaf) {
        RlOctreeFree(state, true);
        return kRlRayNoMemory;
    }
    state->root = rootLeaf;

    LtNat32 total = 0, visits = 0;
    if (list && list->primitives) {
        for (LtNat32 i = 0; i < list->count; ++i) {
            const LtNat32 add = CountRecords(list->primitives[i], 0, &visits);
            total = add > 0xFFFFFFFFu - total ? 0xFFFFFFFFu : total + add;
        }
    }
    if (total) {
        state->records =
            static_cast<RlRayPrimitiveRecord *>(std::calloc(total, sizeof(RlRayPrimitiveRecord)));
        if (!state->records) {
            RlOctreeFree(state, true);
            return kRlRayNoMemory;
        }
        state->recordCapacity = total;
    }

    double box[6] = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
    bool grown = false;
    for (LtNat32 i = 0; list && list->primitives && i < list->count; ++i) {
        const RlRayPrimitive *primitive = list->primitives[i];
        if (!primitive || (primitive->flags & kRlRayKindMask) == kRlRayKindGroup)
            continue;
        if (state->recordCount == state->recordCapacity)
            break;
        RlRayPrimitiveRecord *record = &state->records[state->recordCount++];
        record->primitive = primitive;
        record->tag = primitive->tag;
        record->diagonal = Diagonal(primitive->box);
        if (primitive->flags & kRlRayOutside) {
            // Tessellated now; its polygons are tested apart from the tree.
            record->state = -1;
            const RlRayPolygon *polygons = nullptr;
            LtNat32 count = 0;
            const LtStatus expanded = PrimitiveExpand(state, primitive, &polygons, &count);
            if (!(expanded & 2) && polygons && count) {
                const LtStatus added =
                    RlOctreeItemsAdd(state, polygons, count, primitive, record, &state->outside,
                                     &state->outsideCount, &state->outsideCapacity);
                if (added) {
                    RlOctreeFree(state, true);
                    return added;
                }
            }
            continue;
        }
        std::memcpy(record->box, primitive->box, sizeof record->box);
        record->state = 0;
        record->branch = nullptr;
        if (BoxFinite(record->box)) {
            for (int k = 0; k < 3; ++k) {
                box[2 * k] = std::fmin(box[2 * k], record->box[2 * k]);
                box[2 * k + 1] = std::fmax(box[2 * k + 1], record->box[2 * k + 1]);
            }
            grown = true;
        }
        RlOctreeListNode *node = NewListNode(state, record, rootLeaf->primitives);
        if (!node || !Account(state, kRlListNodeBytes)) {
            if (node)
                FreeListGive(&state->nodeList, node);
            RlOctreeFree(state, true);
            return kRlRayNoMemory;
        }
        rootLeaf->primitives = node;
        ++rootLeaf->primitiveCount;
    }

    // The root box: the union clamped to the scene box, grown by a margin
    // and by half a finest cell so that no box lies on the root's faces.
    const LtNat32 K = 1u << depth;
    state->cells = K;
    for (int k = 0; k < 3; ++k) {
        double lo = grown ? box[2 * k] : 0.0, hi = grown ? box[2 * k + 1] : 0.0;
        if (std::isfinite(scene[2 * k]) && scene[2 * k] > lo)
            lo = scene[2 * k];
        if (std::isfinite(scene[2 * k + 1]) && scene[2 * k + 1] < hi)
            hi = scene[2 * k + 1];
        if (lo > hi)
            std::swap(lo, hi);
        const double extent = hi - lo;
        const double margin = extent > 1.0 ? 1e-4 * extent : 1e-4;
        lo -= margin;
        hi += margin;
        const double halfCell = (hi - lo) / (2.0 * K);
        lo -= halfCell;
        hi += halfCell;
        state->rootBox[2 * k] = lo;
        state->rootBox[2 * k + 1] = hi;
        state->extent[k] = std::fmax(hi - lo, kLeastExtent);
        state->inverseExtent[k] = 1.0 / state->extent[k];
    }
    for (int k = 0; k < 3; ++k) {
        state->split[k] = static_cast<double *>(std::malloc(sizeof(double) * (size_t(K) + 1)));
        if (!state->split[k]) {
            Diagnostic(kRlRayNoMemory, 849, state->workingBudget);
            RlOctreeFree(state, true);
            return kRlRayNoMemory;
        }
        state->split[k][0] = state->rootBox[2 * k];
        state->split[k][K] = state->rootBox[2 * k + 1];
        SplitFill(state->split[k], 0, K);
    }
    if (rootLeaf->count == 0 && rootLeaf->primitiveCount == 0) {
        FreeLeaf(state, rootLeaf);
        state->root = nullptr;
    }
    if (state->renderStatus && *state->renderStatus) {
        const LtStatus status = *state->renderStatus;
        RlOctreeFree(state, true);
        return status;
    }
    return 0;
}

RlRayHandle RlOctreeIntersect(RlRayQuery *query)
{
    RlRayTraceState *state = query->state;
    if (!state->controls.enabled || state->status)
        return 0;
    if (!state->exists && RlRayTraceOctreeInitialise(state, state->list) != 0)
        return 0;
    state->hitItem = 0;
    state->bestFacing = 2.0;
    if (!QueryFinite(query))
        return 0;
    // Outside items are tested even without a root, so every query takes
    // a stamp.
    TakeStamp(state, query);
    if (state->root && !(query->farDistance < query->nearDistance)) {
        const double farDistance = query->farDistance;
        if (RootTraverse(query)) {
            Diagnostic(0x10000000, 531, state->workingBudget);
            RlOctreeFree(state, true);
            state->memoryInUse = 0;
            state->linesFinished = 0;
            LtStatus status = RlOctreeBuild(state);
            query->farDistance = farDistance;
            state->hitItem = 0;
            if (!status && state->root)
                status = RootTraverse(query);
            if (status) {
                state->status.fetch_or(kRlRayNoMemory);
                if (state->renderStatus)
                    state->renderStatus->fetch_or(kRlRayNoMemory);
                Diagnostic(kRlRayNoMemory, 850, state->workingBudget);
                state->hitItem = 0;
                return 0;
            }
        }
    }
    // The outside list is tested against the best hit of the tree, so a
    // nearer outside polygon is never hidden behind a farther tree hit.
    if (state->outsideCount)
        RlOctreeLeafTest(query, state->outside, state->outsideCount);
    return state->hitItem;
}

// Hands the chunks and free records of one free list to another.
void FreeListMerge(RlRayFreeList *into, RlRayFreeList *from)
{
    if (from->chunks) {
        void *last = from->chunks;
        while (*static_cast<void **>(last))
            last = *static_cast<void **>(last);
        *static_cast<void **>(last) = into->chunks;
        into->chunks = from->chunks;
    }
    if (from->free) {
        void *last = from->free;
        while (*static_cast<void **>(last))
            last = *static_cast<void **>(last);
        *static_cast<void **>(last) = into->free;
        into->free = from->free;
    }
    from->chunks = from->free = nullptr;
    from->next = from->end = nullptr;
}

// Refines the gathered subtrees on the crew's threads and this one. Each
// thread splits through a helper state of its own (free lists and accounting)
// that reads the tree's tables, items and empty leaf; what the helpers
// allocated and counted joins the state afterwards, so no thread waits on
// another while it splits. Answers kOutOfMemory when any failed.
LtStatus RefineTasks(RlRayTraceState *state, std::vector<RefineTask> &tasks, Crew &crew)
{
    if (tasks.empty())
        return 0;
    // One helper state per thread of the crew, whichever of them run.
    const size_t wanted = crew.Threads();
    std::vector<std::unique_ptr<RlRayTraceState>> own;
    try {
        for (size_t t = 0; t < wanted; ++t)
            own.push_back(std::make_unique<RlRayTraceState>());
    } catch (...) {
        return kOutOfMemory;
    }
    // The helpers count from the state's use with a budget that never
    // binds; the budget rule is applied to the sum afterwards.
    constexpr uint64_t kUnbound = uint64_t(1) << 62;
    for (auto &helper : own) {
        helper->controls = state->controls;
        helper->empty = state->empty;
        helper->cells = state->cells;
        for (int k = 0; k < 3; ++k)
            helper->split[k] = state->split[k];
        helper->itemBlocks = state->itemBlocks;
        helper->itemBlockCount = state->itemBlockCount;
        helper->itemCount = state->itemCount;
        helper->memoryInUse = state->memoryInUse;
        helper->workingBudget = kUnbound;
    }
    // The largest subtrees go first, so that the last ones taken are small
    // and no thread is left refining a big one while the others wait: the
    // items of a scene gather in a few of the subtrees. A subtree already
    // split counts as the largest (its size is not known without a walk).
    // Which thread refines a subtree changes nothing in the tree.
    std::vector<std::pair<LtNat32, size_t>> order;
    try {
        order.reserve(tasks.size());
    } catch (...) {
        return kOutOfMemory;
    }
    for (size_t i = 0; i < tasks.size(); ++i) {
        const RlOctreeNode *node = *tasks[i].slot;
        const LtNat32 weight = node == state->empty ? 0
                               : IsBranch(node)     ? 0xFFFFFFFFu
                                                    : static_cast<const RlOctreeLeaf *>(node)->count;
        order.emplace_back(weight, i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &x, const auto &y) { return x.first > y.first; });
    std::atomic<bool> failed{false};
    // The crew's threads take the subtrees one at a time; their walks have
    // no crew of their own.
    crew.Run(order.size(), 1, [&](size_t from, size_t to, size_t who) {
        RlRayTraceState *helper = own[who].get();
        RlRayQuery query{};
        query.state = helper;
        Walk walk{};
        walk.query = &query;
        walk.state = helper;
        walk.empty = helper->empty;
        for (size_t taken = from; taken < to && !failed.load(); ++taken) {
            const size_t i = order[taken].second;
            LtNat32 changes = 0;
            if (RefineNode(walk, tasks[i].slot, tasks[i].a, tasks[i].size, &changes))
                failed.store(true);
        }
    });
    int64_t grown = 0;
    for (auto &helper : own) {
        FreeListMerge(&state->leafList, &helper->leafList);
        FreeListMerge(&state->branchList, &helper->branchList);
        FreeListMerge(&state->nodeList, &helper->nodeList);
        grown += int64_t(helper->memoryInUse) - int64_t(state->memoryInUse);
        // Borrowed: nothing of these belongs to the helper.
        helper->itemBlocks = nullptr;
        for (double *&split : helper->split)
            split = nullptr;
    }
    state->memoryInUse = grown < 0 && uint64_t(-grown) > state->memoryInUse ? 0 : state->memoryInUse + grown;
    if (failed.load() || !Account(state, 0))
        return kOutOfMemory;
    return 0;
}

LtStatus RlOctreeRefineAll(RlRayTraceState *state, LtNat32 helpers)
{
    if (state->shared)
        return 0;
    // The walk of a ray whose direction is positive on every axis: its
    // frame is the real frame, and deferred primitives remember their
    // cells in it.
    RlRayQuery query{};
    query.state = state;
    Walk walk{};
    walk.query = &query;
    walk.state = state;
    walk.empty = state->empty;
    // Near the root a few leaves hold most of the items: their overlap
    // tests are shared out over the threads, the rest stays on this one.
    std::unique_ptr<Crew> crew;
    if (helpers > 1) {
        try {
            crew = std::make_unique<Crew>(helpers);
        } catch (...) {
            // Tested here alone.
        }
        walk.crew = crew.get();
    }
    // Every deferred primitive is tessellated first, so the splits that
    // follow only share out items (tessellation inserts into leaves all
    // over the tree). A tessellation that stops early leaves its list
    // node for the next round.
    for (LtNat32 changes = 1; changes && state->root;) {
        changes = 0;
        if (TessellateAll(walk, state->root, &changes))
            return kRlRayNoMemory;
        if (state->renderStatus && *state->renderStatus)
            return *state->renderStatus;
    }
    if (crew && state->root) {
        // The top levels are split here; the subtrees below them are
        // independent once every item exists, so helpers refine them.
        std::vector<RefineTask> tasks;
        LtNat32 changes = 0;
        const int64_t a[3] = {0, 0, 0};
        try {
            tasks.reserve(size_t(1) << (3 * kParallelLevels));
        } catch (...) {
            return kRlRayNoMemory;
        }
        if (RefineNode(walk, &state->root, a, state->cells, &changes, &tasks, kParallelLevels) ||
            RefineTasks(state, tasks, *crew))
            return kRlRayNoMemory;
    }
    for (LtNat32 changes = 1; changes && state->root;) {
        changes = 0;
        const int64_t a[3] = {0, 0, 0};
        if (RefineNode(walk, &state->root, a, state->cells, &changes))
            return kRlRayNoMemory;
        if (state->renderStatus && *state->renderStatus)
            return *state->renderStatus;
    }
    state->refinedToTheEnd = state->root != nullptr;
    return 0;
}

LtStatus RlOctreeShare(RlRayTraceState *state, const RlRayTraceState *master)
{
    RlOctreeFree(state, true);
    if (!master || master->shared)
        return kRlRayFailed;
    state->stamps = static_cast<LtNat32 *>(std::calloc(size_t(master->itemCount) + 1, sizeof(LtNat32)));
    if (!state->stamps)
        return kRlRayNoMemory;
    state->shared = master;
    state->empty = master->empty;
    state->list = nullptr;
    state->root = master->root;
    state->cells = master->cells;
    for (int k = 0; k < 3; ++k) {
        state->split[k] = master->split[k];
        state->extent[k] = master->extent[k];
        state->inverseExtent[k] = master->inverseExtent[k];
    }
    std::memcpy(state->rootBox, master->rootBox, sizeof state->rootBox);
    state->itemBlocks = master->itemBlocks;
    state->itemBlockCount = master->itemBlockCount;
    state->itemCount = master->itemCount;
    state->records = master->records;
    state->recordCount = master->recordCount;
    state->recordCapacity = master->recordCapacity;
    state->outside = master->outside;
    state->outsideCount = master->outsideCount;
    state->outsideCapacity = master->outsideCount;
    return 0;
}

LtStatus RlRayTraceOctreeInitialise(RlRayTraceState *state, const RlRayPrimitiveList *list)
{
    if (!state->controls.enabled || state->exists || state->status)
        return state->status;
    state->exists = true;
    state->list = list;
    state->workingBudget = state->controls.budget;
    state->memoryInUse = 0;
    state->linesFinished = 0;
    state->status.fetch_or(RlOctreeBuild(state));
    return state->status;
}

void RlRayTraceOctreeTerminate(RlRayTraceState *state)
{
    if (!state->exists)
        return;
    RlOctreeFree(state, true);
    state->exists = false;
}

void RlRayQueryInit(RlRayQuery *query, RlRayTraceState *state, const double origin[3],
                    const double direction[3], double nearDistance, double farDistance)
{
    std::memset(query, 0, sizeof *query);
    for (int k = 0; k < 3; ++k) {
        query->origin[k] = origin[k];
        query->direction[k] = direction[k];
    }
    query->nearDistance = nearDistance;
    query->farDistance = farDistance;
    query->filter = RlRayFaceFilter;
    query->state = state;
}
