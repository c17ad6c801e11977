// The cache's tree of surfaces. One top-level node per surface the camera
// sees directly; below each node, one holder per secondary ray kind (0 to
// 3: reflected, refracted, transparency continuations) with one node per
// surface seen through it. Nodes with the same surface key share one
// reference-counted surface record, which carries what change detection
// compares. A node knows its pixels by a region of the cache's screen
// buffer and keeps its light samples in that buffer's planes.
#pragma once

#include "RlIIRLightSamples.h"
#include "RlIIRShadingRecords.h"
#include "RlIIRSurfaceKey.h"
#include "liscrbuf.h"

#include <array>
#include <list>
#include <map>
#include <memory>

struct RlIIRSurfaceNode;

// What a node is made for: the surface's ids and its primitive (null for
// the background and the captured-pixels node).
struct RlIIRSurface
{
    RlIIRSurfaceKey key;
    void *primitive = nullptr;
    LtNat32 primitiveTag = 0;
    void *material = nullptr;
    LtNat32 channelFlags = 0;
};

struct RlIIRSurfaceRecord
{
    RlIIRSurfaceKey key;
    LtNat32 primitiveTag = 0;
    // What the surface is shaded with: while the cache is made, the
    // primitive it was seen on and that primitive's material; a cache
    // rendering binds them anew to the scene of the moment (the primitive
    // its state keeps for the tag), since the one seen may since have been
    // freed.
    void *primitive = nullptr;
    void *material = nullptr;
    // Bit 0x1: the background's record.
    LtNat32 flags = 0;
    std::array<LtNat32, 4> childStates{4, 4, 4, 4};
    LtNat32 references = 1;
};

// The nodes of one ray kind below a node (or the top-level nodes): a list,
// newest first, and a tree of the same nodes by surface key.
struct RlIIRNodeHolder
{
    std::list<RlIIRSurfaceNode *> nodes;
    std::map<RlIIRSurfaceKey, RlIIRSurfaceNode *> byKey;
};

struct RlIIRSurfaceNode
{
    RlIIRSurfaceNode *parent = nullptr;
    // The primitive the node was made on (null for the background): read
    // only while it is shaded; afterwards it tells a surface node from the
    // background and is a key, never read, since it may have been freed.
    void *primitive = nullptr;
    RlIIRSurfaceKey key;
    LtNat32 channelFlags = 0;
    // Kind 1 at creation (change detection changes it).
    LtNat32 nodeKind = 1;
    // 0 to 3 for a child, 5 for a top-level node, 0 without primitive.
    LtNat32 rayKind = 0;
    LtScreenBufferRegion primary = nullptr;
    RlIIRSurfaceRecord *record = nullptr;
    std::array<std::unique_ptr<RlIIRNodeHolder>, 4> children;
    std::unique_ptr<RlIIRLightSamples> light;
    // Numbered by the primary region; made on first use.
    std::unique_ptr<RlIIRShadingRecords> shading;
};

// The channel flags of a node's shading records, from the properties its
// primitive's contents carry, whether the primitive has a transform, and
// the primitive's flags.
LtNat32 RlIIRChannelFlags(const LtNat32 *properties, LtNat32 count, bool transformed, LtNat32 primitiveFlags);
