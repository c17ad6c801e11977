// The selection module's state: the ray being cast, its accepted range, the
// expansion contents, the offsets cached for the last primitive contents
// seen, the intersection free list and the interrupt hooks. One per
// process, so picks run one at a time.
#pragma once

#include "liselect.h"

#include <atomic>

struct _LtIntersection
{
    LtPrimitive primitive;
    double point[3];
    double normal[3];
    double t;
    LtNat32 appType;
    unsigned char appValue[48];
    LtIntersectionHitFunc hit;
    LtIntersectionReleaseFunc release;
};

struct RlSelectState
{
    double origin[3];
    double direction[3];
    double inverse[3];
    int sign[3];
    double tMin, tMax;
    LtContents match;
    // Offsets in the last primitive contents seen: polygon vertex
    // references, plane, next polygon, vertex position and vertex normal
    // (-1 where the layout lacks them).
    LtContents cached;
    int32_t vrefs, plane, nextPoly, world, normal;
    RlFreeList *intersections;
    // The kit's interrupt word and the poll callback (either may be none).
    std::atomic<LtStatus> *interrupt;
    LtStatus (*poll)(void);
};

inline constexpr LtStatus kRlSelectRefused = 0x20000012;
inline constexpr LtStatus kRlSelectNoMemory = 0x20000006;
inline constexpr LtStatus kRlSelectBadItem = 0x20000102;
inline constexpr double kRlSelectFar = 1e20;

extern RlSelectState *g_rlSelect;

// The pixel pick's binding of the view parameters (all or'ed statuses of
// the binding) and its release.
LtStatus RlSelectInitialise();
LtStatus RlSelectTerminate();
// Casts the stored ray over the current primitive list into a ring handed
// out by its nearest node (none for no hit).
LtStatus RlSelectCast(const double origin[3], const double direction[3], LtReference **out);
