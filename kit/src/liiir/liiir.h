// The interactive image renderer (module 114, "liiir"): renders a view once
// while capturing, per pixel, what the shading used, and later re-shades
// from that cache only what a change in the scene made stale. This header
// holds the IIR object's interface that applications and the kit's session
// views use: create an object per view, make it current before a render,
// set its controls, ask its memory, destroy it; and the cache-full function
// that decides what happens when the object's memory limit is exceeded.
#pragma once

#include "lisystem.h"

struct RlIIRObject;
typedef RlIIRObject *LtIIRObject;

enum : LtNat32
{
    kRlIIRModule = 114,
    // The cache rendering pass that LiIIRObjectRegenerate executes.
    kRlIIRCacheRenderingPass = 0x720004,
    // Cache-full decisions.
    kRlIIRKeepCapturing = 1,
    kRlIIRInterruptAndDiscard = 2,
    kRlIIRDiscard = 3,
};

// Called when the sample memory passes the object's limit: may change the
// limit, writes the decision, answers a status. `bufferFigure` is the cache
// screen buffer's answer to its plane-memory control.
typedef LtStatus (*LtIIRCacheFullFunc)(LtIIRObject object, LtNat32 *limit, LtNat32 *decision,
                                       const LtData *bufferFigure);

// Orders the stale surfaces of a cache rendering: `material` is the
// surface's material (null for the background), `coverage` the share of
// the rendering's pixels it covers in percent, `flags` its record's bits
// 0x8000, 0x10000 and 0x20000. A priority of 0 leaves the surface for a
// later cache rendering; higher priorities are re-shaded first.
typedef LtStatus (*LtIIRPriorityFunc)(void *material, double coverage, LtNat32 flags, LtNat32 *priority);

LI_EXPORT LtStatus LiEntryIIR(LtNat32 query, LtData *answer);
// The render style "IIR" (class 0x8C0001), which chooses between a
// regeneration and a cache rendering.
LI_EXPORT LtStatus rls_IIR_interface(void);

LI_EXPORT LtIIRObject LiIIRObjectCreate(void);
LI_EXPORT LtStatus LiIIRObjectDestroy(LtIIRObject object);
LI_EXPORT LtStatus LiIIRObjectSetControl(LtIIRObject object, LtNat32 control, const LtData *value);
LI_EXPORT LtStatus LiIIRObjectGetControl(LtIIRObject object, LtNat32 control, LtData *value);
LI_EXPORT LtStatus LiIIRObjectSet(LtIIRObject object);
LI_EXPORT LtIIRObject LiIIRObjectGet(void);
LI_EXPORT LtStatus LiIIRObjectQuery(LtIIRObject object, LtNat32 enquiry, LtData *value);
LI_EXPORT LtStatus LiIIRObjectRegenerate(LtIIRObject object);
LI_EXPORT LtStatus LiIIRObjectDiskCache(LtIIRObject object, const char *path);
LI_EXPORT LtStatus LiIIRObjectSave(LtIIRObject object, const char *path);
LI_EXPORT LtStatus LiIIRObjectLoad(LtIIRObject object);
LI_EXPORT LtStatus LiPrimitiveSetIIRObject(void *primitive, LtIIRObject object);

// The default cache-full function: keeps capturing (decision 1) and leaves
// the limit, so the cache grows past it and the function is asked again at
// every later check. Callers rely on that; a caller that wants a bound
// installs its own function.
LI_EXPORT LtStatus RlIIRDefaultCacheFull(LtIIRObject object, LtNat32 *limit, LtNat32 *decision,
                                         const LtData *bufferFigure);
// The default priority: the material under edit first, then the
// background, then surfaces whose own shading changed, those whose
// lighting changed, those whose reflected or refracted surroundings
// changed, larger ones first within each band.
LI_EXPORT LtStatus RlIIRDefaultPriority(void *material, double coverage, LtNat32 flags, LtNat32 *priority);
LI_EXPORT LtStatus RlIIRPrioritySet(LtIIRPriorityFunc function);
LI_EXPORT LtIIRPriorityFunc RlIIRPriorityGet(void);

// A cache-full function that keeps the limit: it stops capturing and
// discards the cache (decision 3), so the view's next render regenerates.
// The kit's session views install it for the duration of a render.
LI_EXPORT LtStatus RlIIRDiscardAtLimit(LtIIRObject object, LtNat32 *limit, LtNat32 *decision,
                                       const LtData *bufferFigure);

// The cache-full function in force (the default unless one was installed);
// installing null answers 18.
LI_EXPORT LtStatus RlIIRCacheFullSet(LtIIRCacheFullFunc function);
LI_EXPORT LtIIRCacheFullFunc RlIIRCacheFullGet(void);
