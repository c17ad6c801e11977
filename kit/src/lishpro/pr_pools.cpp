// The module's shared free lists and their set-up and tear-down (see
// pr_pools.h).
#include "pr_pools.h"
#include "pr_area.h"
#include "pr_line.h"
#include "pr_skyhm.h"

#include <atomic>

namespace
{

enum Family
{
    kArea,
    kLine,
    kSky,
    kFamilies
};

// Each family's generation, for every thread: the context record is copied
// per thread, the lists it names are the same.
std::atomic<unsigned> gGenerations[kFamilies] = {1, 1, 1};

struct FamilyRules
{
    LtNat32 codes[4];
    LtNat32 sizes[4];
    int count;
    LtStatus exists, noMemory, missing;
};

FamilyRules Rules(Family f)
{
    // The patch and segment nodes hold their own records, and the area
    // lights' primitive records live in the render data: those three lists
    // are made as the module's other users expect, and stay empty.
    switch (f) {
    case kArea:
        return {{kRlAreaVertexList, kRlAreaPatchRecordList, kRlAreaPrimitiveList, kRlAreaPatchList},
                {sizeof(RlAreaVertexSample), sizeof(RlAreaPatch), sizeof(void *) * 4, sizeof(RlAreaPatch)},
                4,
                kRlProSetRefused,
                kRlProSetNoMemory,
                kRlProSetRefused};
    case kLine:
        return {{kRlLineVertexList, kRlLineSegmentRecordList, kRlLineLinkList, kRlLineSegmentList},
                {sizeof(RlLineVertex), sizeof(RlLineSegment), sizeof(void *) * 2, sizeof(RlLineSegment)},
                4,
                kRlProBadFile,
                kRlProNoMemory,
                kRlProBadFile};
    default:
        return {{kRlSkySampleList, kRlSkyTriangleList, 0, 0},
                {RlSkyRecordSize(kRlSkySampleList), RlSkyRecordSize(kRlSkyTriangleList), 0, 0},
                2,
                kRlProBadFile,
                kRlProNoMemory,
                kRlProBadFile};
    }
}

LtStatus Create(RlProPools *pools, Family f)
{
    if (!pools || pools->ready)
        return kRlProBadArgument;
    const FamilyRules r = Rules(f);
    for (int i = 0; i < r.count; ++i)
        if (pools->lists[i])
            return r.exists;
    for (int i = 0; i < r.count; ++i) {
        pools->lists[i] = LiFreeListCreate(r.codes[i], r.sizes[i]);
        if (!pools->lists[i]) {
            for (int j = 0; j < i; ++j) {
                LiFreeListDestroy(pools->lists[j]);
                pools->lists[j] = nullptr;
            }
            return r.noMemory;
        }
        // Render workers split the trees of one light at once.
        LiFreeListThreadSafetySet(pools->lists[i], 1);
    }
    pools->ready = 1;
    ++gGenerations[f];
    return 0;
}

LtStatus Destroy(RlProPools *pools, Family f)
{
    if (!pools || !pools->ready)
        return kRlProBadArgument;
    const FamilyRules r = Rules(f);
    LtStatus status = 0;
    for (int i = 0; i < r.count; ++i) {
        if (!pools->lists[i]) {
            status |= r.missing;
            continue;
        }
        status |= LiFreeListDestroy(pools->lists[i]);
        pools->lists[i] = nullptr;
    }
    // Records of the lists just destroyed are gone with them.
    ++gGenerations[f];
    if (status == 0)
        pools->ready = 0;
    return status;
}

Family FamilyOf(LtNat32 code, int *index)
{
    const FamilyRules all[] = {Rules(kArea), Rules(kLine), Rules(kSky)};
    for (int f = 0; f < kFamilies; ++f)
        for (int i = 0; i < all[f].count; ++i)
            if (all[f].codes[i] == code) {
                *index = i;
                return static_cast<Family>(f);
            }
    *index = -1;
    return kFamilies;
}

} // namespace

LtStatus RlAreaPoolsCreate(RlProPools *pools)
{
    return Create(pools, kArea);
}

LtStatus RlAreaPoolsDestroy(RlProPools *pools)
{
    return Destroy(pools, kArea);
}

LtStatus RlLineGonioPoolsCreate(RlProPools *pools)
{
    return Create(pools, kLine);
}

LtStatus RlLineGonioPoolsDestroy(RlProPools *pools)
{
    return Destroy(pools, kLine);
}

LtStatus RlSkyListsCreate(RlProPools *pools)
{
    return Create(pools, kSky);
}

LtStatus RlSkyListsDestroy(RlProPools *pools)
{
    return Destroy(pools, kSky);
}

RlProPool RlProPoolOf(LtNat32 code)
{
    int index = -1;
    const Family f = FamilyOf(code, &index);
    RlProModuleContextRecord *c = RlProModuleContext();
    if (f == kFamilies || !c)
        return {};
    const RlProPools &pools = f == kArea ? c->areaPools : f == kLine ? c->linePools : c->skyLists;
    if (!pools.ready || !pools.lists[index])
        return {};
    return {pools.lists[index], f, gGenerations[f].load()};
}

bool RlProPoolLive(const RlProPool &pool)
{
    return pool.list && pool.family >= 0 && pool.family < kFamilies &&
           pool.generation == gGenerations[pool.family].load();
}

LtStatus RlProPoolPurge(const RlProPool &pool)
{
    return RlProPoolLive(pool) ? LiFreeListPurge(pool.list) : 0;
}
