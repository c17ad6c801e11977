// Stand-ins for kit modules that the session manager needs installed: the
// JPEG driver (79), which only answers the module protocol, and the
// advanced renderer (32), whose actions the session manager runs, which
// records the actions it is asked for.
#pragma once

#include "lisystem.h"

#include <functional>
#include <map>
#include <vector>

LtStatus FakeJpegDriverEntry(LtNat32 query, LtData *answer);
LtStatus FakeAdvancedRendererEntry(LtNat32 query, LtData *answer);
// The render actions run, in order.
std::vector<LtNat32> &FakeRenderActions();
// The advanced renderer's action 0x200002 fills the image of the driver's
// control 0x1A000E with the colour of the first primitive's material (its
// colour shader's "colour", else white), after calling the hook when set;
// the hook's status is the action's.
std::function<LtStatus()> &FakeAdvancedRenderHook();

// Modules whose controls the render styles set for one render, each
// recording the passes it runs in FakeRenderActions: the geometry module's
// controls (2), the wireframe renderer (10), the standard renderer (12),
// the hidden-line renderer (25) and the multi-thread module (82). Each
// answers the controls of its module number that FakeKitControls holds
// (a code not held cannot be read) and stores what is set there.
std::map<LtNat32, LtData> &FakeKitControls();
LtStatus FakeGeometryControlsEntry(LtNat32 query, LtData *answer);
LtStatus FakeWireframeEntry(LtNat32 query, LtData *answer);
LtStatus FakeStandardRendererEntry(LtNat32 query, LtData *answer);
LtStatus FakeHiddenLineEntry(LtNat32 query, LtData *answer);
LtStatus FakeMultiThreadEntry(LtNat32 query, LtData *answer);
// Called by those modules' passes with the pass's code; its status is the
// pass's (0 without a hook).
std::function<LtStatus(LtNat32)> &FakeKitPassHook();
