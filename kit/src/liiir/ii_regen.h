// The interactive image renderer's two passes over the current IIR object:
// the regeneration, which renders the view with an ordinary renderer and
// keeps the picture in the object's cache screen buffer, and the cache
// rendering. Statuses: 18 without a (valid) object or for a code outside
// the regeneration passes, 0x20000006 without memory for the cache buffer
// or a row, 0x20000102 or 18 when module control 0x720006 refuses cache
// renderings, 0x40 when the application interrupted a cache rendering.
#pragma once

#include "lisystem.h"

struct RlIIRObject;

LtStatus RlIIRRegenerate(LtNat32 pass);
LtStatus RlIIRCacheRender(RlIIRObject *object);
