// The ray-trace core's records: the polygons and primitives the octree
// traces, the polygon item store, the octree's nodes and primitive
// records, the ray query, and the per-worker state that holds the octree,
// its split tables, its memory accounting and the query stamps (or
// borrows the main thread's refined octree while a pass is farmed).
// Internal to the kit.
//
// The octree reads polygons as planes with vertex rings of positions, and
// primitives as bounding boxes with a tessellation call: the build only
// records boxes, and a primitive is tessellated into polygons the first
// time a ray reaches a cell it overlaps.
#pragma once

#include "lisystem.h"

#include <atomic>
#include <cstdint>

// Failure codes the octree answers.
inline constexpr LtStatus kRlRayFailed = 2, kRlRayNoMemory = 0x20000006, kRlRayInterrupted = 64;
// The module number the core's diagnostics carry.
inline constexpr LtNat32 kRlRayTraceModule = 136;

// Primitive flag bits the octree reads.
enum : LtNat32
{
    kRlRayKindMask = 0xF,
    kRlRayTwoSided = 0x40,
    kRlRayNoShadowCast = 0x4000,
    kRlRayOutside = 0x10000,
};
inline constexpr LtNat32 kRlRayKindPolygon = 1, kRlRayKindMesh = 3, kRlRayKindGroup = 9,
                         kRlRayKindInstance = 10;

// Ray kinds: the index into the ray-limit tables and the current kind.
inline constexpr LtNat32 kRlRayKindAll = 0, kRlRayKindShadow = 4, kRlRayKindEye = 5;

// A polygon: its plane n·p + D = 0 with unit normal n (plane[0..2]) and
// offset D (plane[3]), and its vertex ring as count consecutive positions.
struct RlRayPolygon
{
    double plane[4];
    LtNat32 count;
    const double *positions;
};

// A primitive the octree traces. Kind 9 (group) is skipped; kind 10
// (instance) counts through its members when the records are sized. The
// tessellation call gives the primitive's polygons (they stay valid until
// the octree is freed); it answers a status, 2 when it yields nothing.
struct RlRayPrimitive
{
    LtNat32 flags;
    LtNat32 tag;
    double box[6]; // min x, max x, min y, max y, min z, max z
    LtStatus (*expand)(const RlRayPrimitive *primitive, const RlRayPolygon **polygons, LtNat32 *count);
    void *user;
    const RlRayPrimitive *const *members;
    LtNat32 memberCount;
};

struct RlOctreeBranch;

// One traced primitive: its box and diagonal, the branch it was last found
// strictly inside (with that cell's real-frame corner index and size), and
// its state: -1 once tessellated, otherwise the octant flags that go with
// the remembered cell.
struct RlRayPrimitiveRecord
{
    const RlRayPrimitive *primitive;
    LtNat32 tag;
    double box[6];
    double diagonal;
    RlOctreeBranch *branch;
    LtNat32 cell[4];
    int32_t state;
};

// A polygon item: the polygon, its primitive, the primitive's record and
// the stamp of the last query that tested it (0: none).
struct RlRayItem
{
    const RlRayPolygon *polygon;
    const RlRayPrimitive *primitive;
    RlRayPrimitiveRecord *record;
    LtNat32 stamp;
};

// An item handle: bits 0 to 2 the polygon kind code (1 to 3 triangles, 5 to
// 7 other polygons; the low two bits name the projection: 1 drops z, 2
// drops y, 3 drops x), bits 3 to 31 the item index.
typedef LtNat32 RlRayHandle;
inline constexpr LtNat32 kRlItemBlock = 32768, kRlItemBlocks = 16384, kRlItemMost = 0x1FFFFFFF;

// The octree's nominal node sizes, the units its memory budget counts.
inline constexpr LtNat32 kRlLeafBytes = 16, kRlBranchBytes = 36, kRlListNodeBytes = 8, kRlHandleBytes = 4;

struct RlOctreeListNode
{
    RlRayPrimitiveRecord *record;
    RlOctreeListNode *next;
};

// A node is a leaf or a branch; the marker word tells them apart.
struct RlOctreeNode
{
    // -1 for a branch, 0 for a leaf, 1 for a leaf that a split would not
    // separate (each of its cells would hold every item): it stays final
    // until an item is added to it.
    int32_t marker;
};

// A leaf: its item handles, and its deferred primitives with their count,
// stored negated when every listed box strictly contains the cell (such a
// leaf never splits for its primitives).
struct RlOctreeLeaf : RlOctreeNode
{
    RlRayHandle *items;
    LtNat32 count;
    LtNat32 capacity;
    RlOctreeListNode *primitives;
    int32_t primitiveCount;
};

struct RlOctreeBranch : RlOctreeNode
{
    RlOctreeNode *children[8];
};

// A free list of fixed-size records carved from chunks, one per node
// kind and worker: nodes made together lie together, and freeing the tree
// returns them for reuse until the list is purged.
struct RlRayFreeList
{
    size_t size;
    void *free = nullptr;
    void *chunks = nullptr;
    char *next = nullptr;
    char *end = nullptr;
};

struct RlRayTraceState;

// A face filter: non-zero skips the polygon.
typedef int (*RlRayFaceFilterFunc)(const struct RlRayQuery *query, const RlRayPrimitive *primitive,
                                   const RlRayPolygon *polygon, double nd);

// One ray query: the segment from origin + near × direction to origin +
// far × direction (far shrinks to the nearest accepted hit), the primitive
// and polygon the ray leaves, the face filter, the query stamp (0: take a
// new one), and the traversal's octant flags and end cell (finest-grid
// indices measured along the ray).
struct RlRayQuery
{
    double origin[3];
    double direction[3];
    double nearDistance;
    double farDistance;
    const RlRayPrimitive *leavesPrimitive;
    const RlRayPolygon *leavesPolygon;
    RlRayFaceFilterFunc filter;
    RlRayTraceState *state;
    LtNat32 stamp;
    LtNat32 octant;
    int64_t endCell[3];
};

// The primitives to trace and the scene bounds they came with.
struct RlRayPrimitiveList
{
    const RlRayPrimitive *const *primitives;
    LtNat32 count;
    double sceneBox[6];
};

// The controls the octree and its tests read (codes 136 << 16 | n).
struct RlRayTraceControls
{
    LtNat32 depth = 8;                  // 0x880001
    LtNat32 leafItems = 8;              // 0x880002
    LtNat32 budget = 0x4000000;         // 0x880003
    LtBoolean enabled = 1;              // 0x880004
    double edgeTolerance = 1e-20;       // 0x880005
    double startTolerance = 1e-5;       // 0x880009
    double secondaryMinDistance = 1e-4; // 0x88000A
    double facingThreshold = 0.99;      // 0x88000B
};

// One worker's octree state.
struct RlRayTraceState
{
    RlRayTraceControls controls;
    // The core's status word (non-zero stops all ray work) and the kit's
    // shared render status word, or none. Both take bits by fetch_or, so a
    // worker's failure never overwrites an interrupt another one set.
    std::atomic<uint32_t> status{0};
    std::atomic<uint32_t> *renderStatus = nullptr;
    LtNat32 currentKind = kRlRayKindEye;
    double minDistanceFactor = 0.01;
    double bestFacing = 2.0;
    // The normal of the point being shaded (the shading globals' Ng).
    double shadingNormal[3] = {0.0, 0.0, 0.0};

    // The last accepted hit.
    RlRayHandle hitItem = 0;
    double hitPoint[3] = {0.0, 0.0, 0.0};
    double hitDistance = 0.0;

    // What the octree is built from.
    const RlRayPrimitiveList *list = nullptr;

    // The octree: root (none: queries test only the outside list), the
    // shared empty leaf, finest cells per axis, the split tables with the
    // root box, its extents and their inverses.
    bool exists = false;
    RlOctreeNode *root = nullptr;
    // Set once RlOctreeRefineAll refined this state's own tree to the end
    // (no query changes it after that); cleared when the tree is freed.
    bool refinedToTheEnd = false;
    RlOctreeLeaf emptyLeaf{};
    // The empty leaf the tree's nodes name: this state's own, or that of
    // the state whose tree it borrows or helps to refine.
    RlOctreeLeaf *empty = &emptyLeaf;
    LtNat32 cells = 0;
    double *split[3] = {nullptr, nullptr, nullptr};
    double rootBox[6] = {0, 0, 0, 0, 0, 0};
    double extent[3] = {0, 0, 0};
    double inverseExtent[3] = {0, 0, 0};

    // The free lists of leaves, branches and primitive list nodes.
    RlRayFreeList leafList{sizeof(RlOctreeLeaf)};
    RlRayFreeList branchList{sizeof(RlOctreeBranch)};
    RlRayFreeList nodeList{sizeof(RlOctreeListNode)};

    // The item store and the primitive records.
    RlRayItem **itemBlocks = nullptr;
    LtNat32 itemBlockCount = 0;
    LtNat32 itemCount = 0;
    RlRayPrimitiveRecord *records = nullptr;
    LtNat32 recordCount = 0;
    LtNat32 recordCapacity = 0;

    // The outside list: items of primitives tessellated at build time.
    RlRayHandle *outside = nullptr;
    LtNat32 outsideCount = 0;
    LtNat32 outsideCapacity = 0;

    // Scratch handles for tessellated polygons.
    RlRayHandle *scratch = nullptr;
    LtNat32 scratchCapacity = 0;

    // Memory accounting in the nominal sizes, the working budget and the
    // lines of the current pass this worker finished since the last build.
    uint64_t memoryInUse = 0;
    uint64_t workingBudget = 0;
    LtNat32 linesFinished = 0;

    LtNat32 stampCounter = 0;

    // A farm worker traces the master's octree once the master has refined
    // it to the end: the tree, the item store, the records, the outside
    // list and the split tables above are borrowed from the master's state
    // and never changed or freed here. The query stamps then live in this
    // worker's own array (one per item), so workers never write the
    // shared items.
    const RlRayTraceState *shared = nullptr;
    LtNat32 *stamps = nullptr;
};

// The item a handle names.
inline RlRayItem *RlRayItemGet(RlRayTraceState *state, RlRayHandle handle)
{
    const LtNat32 index = handle >> 3;
    return &state->itemBlocks[index / kRlItemBlock][index % kRlItemBlock];
}
