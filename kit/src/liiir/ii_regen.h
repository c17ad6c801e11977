// The interactive image renderer's two passes over the current IIR object:
// the regeneration, which renders the view with an ordinary renderer and
// keeps the picture in the object's cache screen buffer, and the cache
// rendering. Statuses: 18 without a (valid) object or for a code outside
// the regeneration passes, 0x20000006 without memory for the cache buffer,
// 0x20000102 for the passes that capture shading, which are not built yet.
#pragma once

#include "lisystem.h"

struct RlIIRObject;

LtStatus RlIIRRegenerate(LtNat32 pass);
LtStatus RlIIRCacheRender(RlIIRObject *object);
