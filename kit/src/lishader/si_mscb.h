// The meaning of the built-in model-state classes: how each fills itself
// from the current scene (materials, texture spaces and geometry of the
// render primitives, the light and tone lists, the foreground and background,
// chosen controls), how an object is made, refreshed, read, compared and
// destroyed. The model-state machinery fetches these by class and kind
// when it initialises.
//
// Materials and texture spaces keep one shared record per id in a binary
// tree of their class, counted by the objects that hold it, so primitives
// sharing a material share one copy. A material's record holds a tree of
// shader nodes: each node a shader copy with its shader-valued arguments
// sorted by class into five child rings, so a compare can say which of the
// material's shaders changed below its top level.
#pragma once

#include "sh_state.h"

#include <functional>

struct _LtPrimitive;

// RlModelStateClassCallbacks (declared with the machinery) is defined here.
// The shared record a materials or texture-spaces object refers to (its
// material or shader copy), or null.
LI_EXPORT void *RlModelStateLookup(LtModelStateObject object);
// The reference count of a shared record's id in a class instance, 0 when
// there is none.
LI_EXPORT LtNat32 RlModelStateSharedCount(LtModelStateClass instance, LtNat32 id);

// Walks the render list once, in ring order from the node after its handle,
// handing step each node's primitive (null for a node without one) and the
// primitive's tag. The walk stops after a step that fails, or when the
// shading interrupt check answers (its status added and *stopped set);
// the list is released after it. The steps' statuses added up.
LtStatus RlModelStateRenderListWalk(const std::function<LtStatus(_LtPrimitive *, LtNat32)> &step,
                                    bool *stopped);
