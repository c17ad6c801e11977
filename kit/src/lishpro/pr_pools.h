// The module's shared free lists: the area lights' four (codes 0x4C0002
// to 0x4C0005), the line goniometric lights' four (0x4C0007 to 0x4C000A)
// and the sky's two (0x4C000B, 0x4C000C). They are made at initialise and
// destroyed at terminate, in the module context record, and serve every
// light of their kind on every thread. A light's tree takes the list of a
// record kind when the tree is made and gives its records back to it;
// without the pools (outside initialise to terminate) the records are
// allocated plainly.
#pragma once

#include "lishpro.h"

#include <new>
#include <type_traits>

inline constexpr LtNat32 kRlAreaVertexList = 0x4C0002, kRlAreaPatchRecordList = 0x4C0003,
                         kRlAreaPrimitiveList = 0x4C0004, kRlAreaPatchList = 0x4C0005;
inline constexpr LtNat32 kRlLineVertexList = 0x4C0007, kRlLineSegmentRecordList = 0x4C0008,
                         kRlLineLinkList = 0x4C0009, kRlLineSegmentList = 0x4C000A;
inline constexpr LtNat32 kRlSkySampleList = 0x4C000B, kRlSkyTriangleList = 0x4C000C;

// Set-up and tear-down of each family, with the statuses their callers
// read: the area pools answer 0x40000012 when missing or already set up,
// 0x40000022 when a list exists already and 0x40000006 when one cannot be
// made; the line pools and the sky lists 0x40000012, 0x40000002 and
// 0x20000006. A failed set-up destroys the lists it made. Tear-down
// answers 0x40000012 when not set up, adds the family's "missing" status
// for each list that is not there, and marks the family not set up only
// when every list went without error.
LtStatus RlAreaPoolsCreate(RlProPools *pools);
LtStatus RlAreaPoolsDestroy(RlProPools *pools);
LtStatus RlLineGonioPoolsCreate(RlProPools *pools);
LtStatus RlLineGonioPoolsDestroy(RlProPools *pools);
LtStatus RlSkyListsCreate(RlProPools *pools);
LtStatus RlSkyListsDestroy(RlProPools *pools);

// A record kind's list as a tree took it: the list, and the pools'
// generation then (each set-up and tear-down starts a new one).
struct RlProPool
{
    RlFreeList *list = nullptr;
    int family = 0;
    unsigned generation = 0;
};

// The calling thread's list of the code, or none without set-up pools.
RlProPool RlProPoolOf(LtNat32 code);
// Whether the pool's list still stands: a tear-down frees every record
// with its list, so records of an earlier generation are never given
// back.
bool RlProPoolLive(const RlProPool &pool);
// Gives the pool's free records back to the allocator (records in use
// stay); nothing for a plain or gone pool.
LtStatus RlProPoolPurge(const RlProPool &pool);

template <typename T>
T *RlProPoolNew(const RlProPool &pool)
{
    if (!pool.list)
        return new (std::nothrow) T{};
    void *memory = RlProPoolLive(pool) ? LiFreeListAllocate(pool.list) : nullptr;
    return memory ? new (memory) T{} : nullptr;
}

template <typename T>
void RlProPoolDelete(const RlProPool &pool, T *record)
{
    static_assert(std::is_trivially_destructible_v<T>, "pooled records hold no owned members");
    if (!record)
        return;
    if (!pool.list) {
        delete record;
        return;
    }
    if (RlProPoolLive(pool))
        LiFreeListDeallocate(pool.list, record);
}
