// Stand-ins for kit modules that the session manager needs installed: the
// view module (9), the JPEG driver (79) and the object-stream module (112),
// which only answer the module protocol, and the renderers whose actions
// the session manager runs (32 advanced, 136 ray-trace core, 137 full ray
// tracing), which record the actions they are asked for.
#pragma once

#include "lisystem.h"

#include <vector>

LtStatus FakeViewEntry(LtNat32 query, LtData *answer);
LtStatus FakeJpegDriverEntry(LtNat32 query, LtData *answer);
LtStatus FakeObjectEntry(LtNat32 query, LtData *answer);
LtStatus FakeAdvancedRendererEntry(LtNat32 query, LtData *answer);
LtStatus FakeRayTraceCoreEntry(LtNat32 query, LtData *answer);
LtStatus FakeRayTraceFullEntry(LtNat32 query, LtData *answer);
// The render actions run, in order.
std::vector<LtNat32> &FakeRenderActions();
