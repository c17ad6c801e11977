// Capture and replay of primary shading. While a regeneration's renderer
// shades, an event handler follows the begin and end of every eye sample
// and the module's "IIR" vertex shader, current in place of the
// application's for the pass, runs that shader and copies the shading
// inputs it left into the record of the pixel in the surface's top-level
// node. A cache rendering makes the same vertex shader put a record back
// into the globals, so the surface shaders run again on the kept inputs
// with the primitive's material as it is now.
#pragma once

#include "lisystem.h"

struct RlIIRObject;
struct RlIIRSurfaceNode;
struct RlIIRSurface;
class RlIIRRayStack;
struct RlShaderGlobals;

constexpr LtNat32 kRlIIRModeCapture = 2, kRlIIRModeReplay = 4;

// Registers the "IIR" vertex-shader prototype (once; a second call finds it).
LtStatus RlIIRVertexPrototypeRegister();
// Sets up a pass over the object in `mode`: the ray stack and ray
// controls, the "IIR" vertex shader current, and in capture mode the
// handler of the eye samples. A failure undoes what was set up.
LtStatus RlIIRHooksInstall(RlIIRObject *object, LtNat32 mode);
// Puts back what the install changed and writes every node's records back
// to the cache buffer; answers the first failing status. Nothing to do
// when no pass is set up.
LtStatus RlIIRHooksRemove();
// The background node of a complete capture: every pixel of the cache
// buffer's sub-image that no top-level surface covers, when there is one.
LtStatus RlIIRBackgroundNodeBuild(RlIIRObject *object);
// A cache rendering's pixel of a surface node shaded again from its
// record; `colour` gets the new colour (left as it is without a record).
LtStatus RlIIRPixelReshade(RlIIRSurfaceNode *node, LtInt32 x, LtInt32 y, double colour[3]);
// A cache rendering's pixel of the background node shaded again.
LtStatus RlIIRPixelBackground(LtInt32 x, LtInt32 y, double colour[3]);

// What the secondary rays share with the primary capture and replay: the
// running pass's object, mode and ray stack (null and 0 outside a pass),
// the record copy of the shading inputs, and the surface a primitive is
// kept under.
RlIIRObject *RlIIRPassObject();
LtNat32 RlIIRPassMode();
RlIIRRayStack *RlIIRPassStack();
void RlIIRRecordCapture(const RlShaderGlobals *g, LtNat32 channelFlags, unsigned char *record);
RlIIRSurface RlIIRSurfaceOfPrimitive(void *primitive);
// A see-through continuation the ray tracer sends after the eye sample of
// pixel (x, y) ended, in a capture: that sample's level is pushed again so
// the continuation is kept below the surface it passed (the caller pops
// it). False, with nothing pushed, for any other ray.
bool RlIIRReopenEyeSample(LtInt32 x, LtInt32 y);
// The hook the "IIR" vertex shader runs after the application's shader for
// a point shaded from a vertex (a traced hit): a secondary ray being
// captured keeps the hit's inputs there. Answers the hook it replaces.
using RlIIRVertexHook = LtStatus (*)(RlShaderGlobals *g);
RlIIRVertexHook RlIIRVertexHookSet(RlIIRVertexHook hook);
