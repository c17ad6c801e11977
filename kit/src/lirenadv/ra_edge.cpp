// Edge buckets, the sorted rebuild of the active edge list and the span
// column rule.
#include "ra_edge.h"

#include "limemman.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr LtStatus kNoMemory = 0x20000006, kRefused = 0x20000012;
constexpr LtInt32 kGrowth = 32;

RlEdgeReallocateFunc gReallocate = nullptr;

void *Grow(void *block, size_t size)
{
    return (gReallocate ? gReallocate : LiReallocate)(block, size);
}

} // namespace

void RlEdgeListsSetReallocator(RlEdgeReallocateFunc reallocate)
{
    gReallocate = reallocate;
}

LtStatus RlEdgeListsCreate(RlEdgeLists *lists, LtInt32 firstRow, LtInt32 height)
{
    std::memset(lists, 0, sizeof *lists);
    if (height < 0)
        return kRefused;
    const LtInt32 lines = height + 1;
    lists->firstRow = firstRow;
    lists->buckets = static_cast<RlAdvancedEdge ***>(Grow(nullptr, sizeof(RlAdvancedEdge **) * lines));
    lists->capacity = static_cast<LtInt32 *>(Grow(nullptr, sizeof(LtInt32) * lines));
    lists->count = static_cast<LtInt32 *>(Grow(nullptr, sizeof(LtInt32) * lines));
    lists->sorted = static_cast<RlAdvancedEdge **>(Grow(nullptr, sizeof(RlAdvancedEdge *) * kGrowth));
    if (!lists->buckets || !lists->capacity || !lists->count || !lists->sorted) {
        RlEdgeListsFree(lists);
        return kNoMemory;
    }
    lists->lines = lines;
    std::memset(lists->buckets, 0, sizeof(RlAdvancedEdge **) * lines);
    std::memset(lists->capacity, 0, sizeof(LtInt32) * lines);
    std::memset(lists->count, 0, sizeof(LtInt32) * lines);
    lists->sortedCapacity = kGrowth;
    return 0;
}

void RlEdgeListsFree(RlEdgeLists *lists)
{
    if (lists->buckets)
        for (LtInt32 i = 0; i < lists->lines; ++i)
            LiDeallocate(lists->buckets[i]);
    LiDeallocate(lists->buckets);
    LiDeallocate(lists->capacity);
    LiDeallocate(lists->count);
    LiDeallocate(lists->sorted);
    std::memset(lists, 0, sizeof *lists);
}

LtStatus RlEdgeBucketAdd(RlEdgeLists *lists, LtInt32 line, RlAdvancedEdge *edge)
{
    const int64_t index = static_cast<int64_t>(line) - lists->firstRow;
    if (index < 0 || index >= lists->lines)
        return kRefused;
    if (lists->count[index] >= lists->capacity[index]) {
        const LtInt32 capacity = lists->capacity[index] + kGrowth;
        void *grown = Grow(lists->buckets[index], sizeof(RlAdvancedEdge *) * capacity);
        if (!grown)
            return kNoMemory;
        lists->buckets[index] = static_cast<RlAdvancedEdge **>(grown);
        lists->capacity[index] = capacity;
    }
    lists->buckets[index][lists->count[index]++] = edge;
    return 0;
}

int RlEdgeCompare(const RlAdvancedEdge *a, const RlAdvancedEdge *b)
{
    if (a->x != b->x)
        return a->x < b->x ? -1 : 1;
    if (a->dxdy != b->dxdy)
        return a->dxdy < b->dxdy ? -1 : 1;
    return 0;
}

LtStatus RlEdgeListRebuild(RlEdgeLists *lists, LtInt32 line)
{
    const int64_t index = static_cast<int64_t>(line) - lists->firstRow;
    const LtInt32 fresh = index >= 0 && index < lists->lines ? lists->count[index] : 0;
    LtInt32 active = 0;
    for (const RlAdvancedEdge *e = lists->active; e; e = e->next)
        ++active;
    if (active + fresh > lists->sortedCapacity) {
        const LtInt32 capacity = active + fresh + kGrowth;
        void *grown = Grow(lists->sorted, sizeof(RlAdvancedEdge *) * capacity);
        if (!grown)
            return kNoMemory;
        lists->sorted = static_cast<RlAdvancedEdge **>(grown);
        lists->sortedCapacity = capacity;
    }
    LtInt32 n = 0;
    for (RlAdvancedEdge *e = lists->active; e; e = e->next)
        lists->sorted[n++] = e;
    for (LtInt32 i = 0; i < fresh; ++i)
        lists->sorted[n++] = lists->buckets[index][i];
    if (fresh)
        lists->count[index] = 0;
    lists->sortedCount = n;
    // NaN slopes compare as equal to everything; a stable sort keeps such
    // edges where they were instead of breaking the ordering.
    std::stable_sort(lists->sorted, lists->sorted + n, [](const RlAdvancedEdge *a, const RlAdvancedEdge *b) {
        return RlEdgeCompare(a, b) < 0;
    });
    lists->active = n ? lists->sorted[0] : nullptr;
    for (LtInt32 i = 0; i < n; ++i) {
        RlAdvancedEdge *e = lists->sorted[i];
        e->next = i + 1 < n ? lists->sorted[i + 1] : nullptr;
        if (e->ring)
            *e->ring = nullptr;
    }
    // Each polygon's ring: its first edge in the list, then the others
    // (each inserted after the first, so a polygon of many edges costs no
    // more than one step per edge).
    for (LtInt32 i = 0; i < n; ++i) {
        RlAdvancedEdge *e = lists->sorted[i];
        RlAdvancedEdge *head = e->ring ? *e->ring : nullptr;
        if (!head) {
            if (e->ring)
                *e->ring = e;
            e->ringNext = e;
        } else {
            e->ringNext = head->ringNext;
            head->ringNext = e;
        }
    }
    return 0;
}

LtInt32 RlEdgeSpanFirstColumn(LtInt32 x)
{
    // Floor division, so edges left of the image keep the rule.
    const LtInt32 column = x >> 8, within = x & 255;
    return within < 128 ? column : column + 1;
}

LtInt32 RlEdgeSpanLastColumn(LtInt32 x)
{
    const LtInt32 column = x >> 8, within = x & 255;
    return within < 128 ? column - 1 : column;
}
