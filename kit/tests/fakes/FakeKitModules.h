// Stand-ins for kit modules whose controls the render styles set.
#pragma once

#include "lisystem.h"

#include <functional>
#include <map>
#include <vector>

// The passes the recorders below run, in order.
std::vector<LtNat32> &FakeRenderActions();

// Modules whose controls the render styles set for one render, each
// recording the passes it runs in FakeRenderActions: the geometry module's
// controls (2), the standard renderer (12) and the multi-thread module
// (82). Each answers the controls of its module number that
// FakeKitControls holds (a code not held cannot be read) and stores what is
// set there.
std::map<LtNat32, LtData> &FakeKitControls();
LtStatus FakeGeometryControlsEntry(LtNat32 query, LtData *answer);
LtStatus FakeStandardRendererEntry(LtNat32 query, LtData *answer);
LtStatus FakeMultiThreadEntry(LtNat32 query, LtData *answer);
// Called by those modules' passes with the pass's code; its status is the
// pass's (0 without a hook).
std::function<LtStatus(LtNat32)> &FakeKitPassHook();
