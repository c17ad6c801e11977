// Stand-ins for kit modules that the session manager needs installed: the
// view module (9), the JPEG driver (79) and the object-stream module (112),
// which only answer the module protocol, and the renderers whose actions
// the session manager runs (32 advanced, 136 ray-trace core, 137 full ray
// tracing), which record the actions they are asked for.
#pragma once

#include "lisystem.h"

#include <functional>
#include <vector>

LtStatus FakeViewEntry(LtNat32 query, LtData *answer);
LtStatus FakeJpegDriverEntry(LtNat32 query, LtData *answer);
LtStatus FakeObjectEntry(LtNat32 query, LtData *answer);
LtStatus FakeAdvancedRendererEntry(LtNat32 query, LtData *answer);
LtStatus FakeRayTraceCoreEntry(LtNat32 query, LtData *answer);
LtStatus FakeRayTraceFullEntry(LtNat32 query, LtData *answer);
// The render actions run, in order.
std::vector<LtNat32> &FakeRenderActions();
// The advanced renderer's action 0x200002 fills the image of the driver's
// control 0x1A000E with the colour of the first primitive's material (its
// colour shader's "colour", else white), after calling the hook when set;
// the hook's status is the action's.
std::function<LtStatus()> &FakeAdvancedRenderHook();
