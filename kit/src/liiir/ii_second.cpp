#include "ii_second.h"

#include "RlIIRRayStack.h"
#include "ii_capture.h"
#include "ii_object.h"
#include "lishader.h"
#include "sh_rayrq.h"
#include "sh_tone.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr LtNat32 kRestartSlot = 0x5000F, kSecondarySlot = 0x50008;
constexpr LtNat32 kOverallDepth = 0xC0013, kLeastContribution = 0xC0014, kRayTracing = 0x880004;
constexpr double kNoHit = 1e38;
// A see-through continuation starts this far beyond the surface it passed.
constexpr double kContinuationStep = 1e-6;
// The empty-pixel flags the ray tracer gives an eye ray's miss.
constexpr LtNat32 kEyeMiss = 5;

// Node kinds change detection gives the children it keeps.
constexpr LtNat32 kSurfaceUnchanged = 1, kSurfaceStale = 2, kBackgroundStale = 3;

struct Secondary
{
    bool installed = false;
    LtNat32 mode = 0;
    bool cacheOnly = false;
    // The light-shading begin function that was in slot 0x5000F.
    LtFunc keptRestart = nullptr;
    // The renderer's secondary-ray function, found at the restart.
    RlRayTraceFunc real = nullptr;
    // Deepest level a ray is followed to (the primary pixel is level 1),
    // the least weight a ray still has to carry, and the weight the rays
    // above the current one leave it.
    LtNat32 depthLimit = 0;
    double minimum = 1.0;
    double weight = 1.0;
    // Reflected and refracted rays among those being followed: a
    // see-through continuation with none above it is the tracer's eye
    // sample, toned, and a miss of it an eye ray's miss.
    LtNat32 bent = 0;
    bool EyeLike(LtInt32 kind) const { return kind == kRlRayAlpha && bent == 0; }
};

Secondary g_second;

size_t ResultOffset()
{
    RlIIRShadingRecords::Field fields[2];
    RlIIRShadingRecords::ChannelFields(8, fields);
    return fields[0].offset;
}

void PutResult(unsigned char *record, const double colour[3])
{
    if (record)
        std::memcpy(record + ResultOffset(), colour, 3 * sizeof(double));
}

void TakeResult(const unsigned char *record, double colour[3])
{
    if (record)
        std::memcpy(colour, record + ResultOffset(), 3 * sizeof(double));
}

double RayValue(const unsigned char *record)
{
    RlIIRShadingRecords::Field fields[2];
    RlIIRShadingRecords::ChannelFields(14, fields);
    double value = kNoHit;
    std::memcpy(&value, record + fields[0].offset, sizeof value);
    return value;
}

void Black(double *colour)
{
    colour[0] = colour[1] = colour[2] = 0.0;
}

// The incident ray of a replayed secondary hit: from the ray's origin
// along its direction.
void SetIncident(RlShaderGlobals *g, const double *origin, const double *direction)
{
    const double length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    for (int i = 0; i < 3; ++i) {
        g->E[i] = origin[i];
        g->unitI[i] = length > 0.0 ? direction[i] / length : direction[i];
    }
}

// The record of the pixel in the node, made when missing, becomes the
// current level's.
LtStatus KeepAt(RlIIRRayStack::Level &level, RlIIRSurfaceNode *node, LtInt32 x, LtInt32 y)
{
    RlIIRObject *o = RlIIRPassObject();
    RlIIRShadingRecords *records = nullptr;
    unsigned char *record = nullptr;
    LtStatus status = o->surfaces->ShadingRecords(node, &records);
    if (!status)
        status = records->Store(x, y, &record);
    if (status)
        return status;
    level.node = node;
    level.record = record;
    return 0;
}

// The vertex hook of a ray traced for real: the hit's shading inputs go
// into the record of the pixel in the child node of the hit primitive
// below the surface the ray left, which becomes current.
LtStatus VertexSecondary(RlShaderGlobals *g)
{
    RlIIRRayStack *stack = RlIIRPassStack();
    RlIIRObject *o = RlIIRPassObject();
    RlIIRVertexHookSet(nullptr);
    if (!stack || !o || !o->surfaces || !g || !g->prim)
        return 0;
    RlIIRRayStack::Level &level = stack->Current();
    if (!level.parent || level.rayKind < 0 || level.rayKind > 3)
        return 0;
    RlIIRSurfaceNode *child = nullptr;
    LtStatus status =
        o->surfaces->Child(level.parent, LtNat32(level.rayKind), RlIIRSurfaceOfPrimitive(g->prim), &child);
    if (!status)
        status = KeepAt(level, child, g->xp, g->yp);
    if (status)
        return 0;
    RlIIRRecordCapture(g, child->channelFlags, static_cast<unsigned char *>(level.record));
    return 0;
}

// Replay kind 0: the ray traced for real by the renderer, and kept.
LtStatus Trace(double *colour, LtInt32 kind, const double *origin, const double *direction, double weight)
{
    RlIIRRayStack::Level &level = RlIIRPassStack()->Current();
    level.mode = kRlIIRModeCapture;
    const RlIIRVertexHook previous = RlIIRVertexHookSet(VertexSecondary);
    double local[3] = {0, 0, 0};
    const LtStatus answer = g_second.real ? g_second.real(local, kind, origin, direction, weight) : 0;
    RlIIRVertexHookSet(previous);
    RlIIRRayStack::Level &after = RlIIRPassStack()->Current();
    RlShaderGlobals *g = LiShaderGetGlobals();
    RlIIRObject *o = RlIIRPassObject();
    if (answer == 0 && g && after.parent && !after.node && kind >= 0 && kind <= 3) {
        RlIIRSurfaceNode *missed = nullptr;
        RlIIRSurface none;
        none.channelFlags = RlIIRChannelFlags(nullptr, 0, false, 0);
        if (o->surfaces->Child(after.parent, LtNat32(kind), none, &missed) == 0)
            KeepAt(after, missed, g->xp, g->yp);
    }
    PutResult(static_cast<unsigned char *>(after.record), local);
    std::memcpy(colour, local, sizeof local);
    return answer;
}

// Marks the current child's record for writing back its new result.
void Rewritten(RlIIRRayStack::Level &level, LtInt32 x, LtInt32 y)
{
    if (!level.node || !level.node->shading)
        return;
    level.node->shading->SetWriteBackMask(RlIIRShadingRecords::kResultChannelFlag);
    unsigned char *record = nullptr;
    level.node->shading->Store(x, y, &record);
}

// Replay kind 2: the cached hit shaded again from its kept inputs with
// its surface's material as it is now.
LtStatus Reshade(double *colour, LtInt32 kind, const double *origin, const double *direction)
{
    RlIIRRayStack::Level &level = RlIIRPassStack()->Current();
    RlShaderGlobals *g = LiShaderGetGlobals();
    RlIIRSurfaceNode *node = level.node;
    // The hit is shaded through the primitive the cache rendering bound to
    // its surface: the one the node was made on may be gone.
    void *primitive = node && node->record ? node->record->primitive : nullptr;
    if (!g || !node || !node->primitive || !primitive)
        return 0;
    const LtInt32 x = g->xp, y = g->yp;
    SetIncident(g, origin, direction);
    g->modI = RayValue(static_cast<unsigned char *>(level.record));
    for (int i = 0; i < 3; ++i)
        g->I[i] = g->unitI[i] * g->modI;
    // The material is loaded afresh for the hit.
    g->prim = nullptr;
    g->poly = nullptr;
    LtStatus status = LiVertexShade(static_cast<_LtPrimitive *>(primitive), nullptr);
    if (!(status & 2) && g_second.EyeLike(kind))
        status |= LiToneShade();
    if (!(status & 2) && g->Pw) {
        double through[3] = {0, 0, 0};
        const double at[3] = {g->Pw[0] + kContinuationStep * g->unitI[0],
                              g->Pw[1] + kContinuationStep * g->unitI[1],
                              g->Pw[2] + kContinuationStep * g->unitI[2]};
        status |= LiRayTraceAlpha(through, at, g->unitI);
    }
    PutResult(static_cast<unsigned char *>(level.record), g->Co);
    Rewritten(level, x, y);
    std::memcpy(colour, g->Co, 3 * sizeof(double));
    return 1;
}

// Replay kind 3: a ray that missed, shaded again through the background.
LtStatus Background(double *colour, LtInt32 kind, const double *origin, const double *direction)
{
    RlIIRRayStack::Level &level = RlIIRPassStack()->Current();
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return 0;
    const LtInt32 x = g->xp, y = g->yp;
    g->modI = kNoHit;
    g->prim = nullptr;
    g->poly = nullptr;
    SetIncident(g, origin, direction);
    LiEmptyPixelShade(g_second.EyeLike(kind) ? kEyeMiss : 0);
    g->alpha = 0.0;
    PutResult(static_cast<unsigned char *>(level.record), g->Co);
    Rewritten(level, x, y);
    std::memcpy(colour, g->Co, 3 * sizeof(double));
    return 0;
}

// Answers a ray from its cached child when the child covers the pixel and
// the rays of its kind still hold: the child becomes current and its
// node kind says how it is replayed. 0 (trace for real) otherwise.
LtNat32 CachedChild(RlIIRRayStack::Level &level, LtInt32 kind)
{
    RlIIRObject *o = RlIIRPassObject();
    RlShaderGlobals *g = LiShaderGetGlobals();
    RlIIRSurfaceNode *parent = level.parent;
    if (!o || !o->surfaces || !g || !parent || !parent->record || kind < 0 || kind > 3 ||
        parent->record->childStates[size_t(kind)] != 0)
        return 0;
    RlIIRSurfaceNode *child = o->surfaces->ChildCovering(parent, LtNat32(kind), g->xp, g->yp);
    if (!child || !child->shading)
        return 0;
    unsigned char *record = nullptr;
    bool found = false;
    if (child->shading->Read(g->xp, g->yp, &record, &found) || !found)
        return 0;
    level.node = child;
    level.record = record;
    return child->nodeKind;
}

LtStatus Replay(LtNat32 nodeKind, double *colour, LtInt32 kind, const double *origin, const double *direction,
                double weight)
{
    RlIIRRayStack::Level &level = RlIIRPassStack()->Current();
    switch (nodeKind) {
    case 0:
        return Trace(colour, kind, origin, direction, weight);
    case kSurfaceUnchanged:
        TakeResult(static_cast<unsigned char *>(level.record), colour);
        return 1;
    case kSurfaceStale:
        return Reshade(colour, kind, origin, direction);
    case kBackgroundStale:
        return Background(colour, kind, origin, direction);
    default:
        TakeResult(static_cast<unsigned char *>(level.record), colour);
        return 0;
    }
}

void Ambient(double *colour)
{
    Black(colour);
    LiAmbientTerm(colour);
}

// The shading services' light-shading begin: the previous function first
// (it binds the renderer's tracer as the secondary-ray function), then the
// module's function in front of it.
LtStatus Restart()
{
    LtStatus status = 0;
    if (g_second.keptRestart)
        status = reinterpret_cast<LtStatus (*)(void)>(g_second.keptRestart)();
    LtFunc current = nullptr;
    if (RlRayTraceCallBacks(0, kSecondarySlot, &current) != 0)
        return status;
    const LtFunc depth = reinterpret_cast<LtFunc>(RlIIRSecondaryDepth),
                 cached = reinterpret_cast<LtFunc>(RlIIRSecondaryCached);
    if (current != depth && current != cached)
        g_second.real = reinterpret_cast<RlRayTraceFunc>(current);
    LtFunc ours = g_second.cacheOnly && g_second.mode != kRlIIRModeCapture ? cached : depth;
    RlRayTraceCallBacks(1, kSecondarySlot, &ours);
    return status;
}

} // namespace

LtStatus RlIIRSecondaryInstall(LtNat32 mode)
{
    RlIIRObject *o = RlIIRPassObject();
    if (!o || g_second.installed)
        return 18;
    g_second = Secondary{};
    g_second.mode = mode;
    g_second.cacheOnly = o->control1 != 0;
    LtData tracing{}, depth{}, least{};
    if (LiControlGet(kRayTracing, &tracing) == 0 && tracing.value.n32 &&
        LiControlGet(kOverallDepth, &depth) == 0) {
        g_second.depthLimit = depth.value.n32 + 1;
        g_second.minimum = LiControlGet(kLeastContribution, &least) == 0 ? least.value.d : 0.0;
    }
    g_second.keptRestart = LiCallBackGet(kRestartSlot);
    const LtStatus status = LiCallBackSet(kRestartSlot, reinterpret_cast<LtFunc>(Restart));
    if (status & 2)
        return status;
    g_second.installed = true;
    return 0;
}

LtStatus RlIIRSecondaryRemove()
{
    if (!g_second.installed)
        return 0;
    LtStatus status = 0;
    LtFunc current = nullptr;
    if (g_second.real && RlRayTraceCallBacks(0, kSecondarySlot, &current) == 0 &&
        (current == reinterpret_cast<LtFunc>(RlIIRSecondaryDepth) ||
         current == reinterpret_cast<LtFunc>(RlIIRSecondaryCached))) {
        LtFunc real = reinterpret_cast<LtFunc>(g_second.real);
        status |= RlRayTraceCallBacks(1, kSecondarySlot, &real);
    }
    status |= LiCallBackSet(kRestartSlot, g_second.keptRestart);
    g_second = Secondary{};
    return status & 2 ? status : 0;
}

LtStatus RlIIRSecondaryDepth(double *colour, LtInt32 kind, const double *origin, const double *direction,
                             double weight)
{
    if (!colour)
        return 0;
    RlIIRRayStack *stack = RlIIRPassStack();
    if (!stack || !origin || !direction) {
        if (g_second.real && origin && direction)
            return g_second.real(colour, kind, origin, direction, weight);
        Black(colour);
        return 0;
    }
    // The ray tracer continues through a see-through eye hit after the
    // hit's sample ended: the continuation belongs to that sample.
    RlShaderGlobals *g = LiShaderGetGlobals();
    const bool reopened =
        kind == kRlRayAlpha && stack->Depth() == 0 && g && RlIIRReopenEyeSample(g->xp, g->yp);
    stack->Push(kind);
    const bool bends = kind == kRlRayReflected || kind == kRlRayRefracted;
    g_second.bent += bends;
    const double kept = g_second.weight;
    g_second.weight *= weight;
    LtStatus answer = 0;
    if (!stack->Beyond() && g_second.depthLimit >= stack->Depth() && g_second.weight >= g_second.minimum) {
        RlIIRRayStack::Level &level = stack->Current();
        // A pushed level starts with no record of its own.
        level.record = nullptr;
        const LtNat32 nodeKind = level.mode == kRlIIRModeCapture ? 0 : CachedChild(level, kind);
        answer = Replay(nodeKind, colour, kind, origin, direction, weight);
    } else {
        Ambient(colour);
    }
    g_second.weight = kept;
    g_second.bent -= bends;
    stack->Pop();
    if (reopened)
        stack->Pop();
    return answer;
}

LtStatus RlIIRSecondaryCached(double *colour, LtInt32 kind, const double *origin, const double *direction,
                              double weight)
{
    if (!colour)
        return 0;
    RlIIRRayStack *stack = RlIIRPassStack();
    if (!stack || !origin || !direction) {
        Black(colour);
        return 0;
    }
    stack->Push(kind);
    const bool bends = kind == kRlRayReflected || kind == kRlRayRefracted;
    g_second.bent += bends;
    LtStatus answer = 0;
    if (stack->Beyond() || g_second.depthLimit < stack->Depth()) {
        Ambient(colour);
    } else {
        RlIIRRayStack::Level &level = stack->Current();
        level.record = nullptr;
        const LtNat32 nodeKind = CachedChild(level, kind);
        if (nodeKind)
            answer = Replay(nodeKind, colour, kind, origin, direction, weight);
        else
            Black(colour);
    }
    g_second.bent -= bends;
    stack->Pop();
    return answer;
}
