// A stand-in for the shading module's entry (module 5) over the real
// shading state: its initialise, start and terminate steps run the shading
// context, the shader globals, the anti-aliasing state, the materials and
// the built-in pipeline and vertex shaders, and it routes the material and
// pipeline controls and hands out the override callbacks. Beside it, test shade contexts that
// hold their point data as set, and the built-in pipeline constructors.
#pragma once

#include "lishader.h"
#include "sh_state.h"

#include <map>
#include <set>
#include <vector>

LtStatus FakeShadingEntry(LtNat32 query, LtData *answer);

// What the ring tests' vertex interpolation was asked for, per shade
// context: the four members and their weights.
struct FakeShadeContextInterpolation
{
    std::vector<LtShadeContext> from;
    std::vector<double> weights;
};
std::map<LtShadeContext, FakeShadeContextInterpolation> &FakeShadeContextInterpolations();

// The pipeline prototypes "simple", "default" and "shadow map" and the
// vertex prototype "default": "default" runs the full stage run of one
// point, "simple" runs colour and reflectance, "shadow map" nothing, and the
// vertex shader nothing.
LtStatus FakeBuiltInPipelines(void);

// The model-state class callbacks of the shading services, as plain store
// and compare of the class items: the live scene of each built-in class is
// a table of object id to value that a test fills; a store snapshots each
// value into an item, a compare compares the values. A class id in
// failingStores makes that class's store post its label with 1167 and fail.
struct FakeModelStateScene
{
    std::map<LtNat32, std::map<LtNat32, long>> live;
    std::set<LtNat32> failingStores;
    // The items alive now (made by stores, not yet released).
    long liveItems = 0;
};
FakeModelStateScene &FakeModelState();

// The shading services' light list: a ring of light shaders a test sets
// (none at start).
RlGenericReference *&FakeShadingLightList();

// The steps of image set-up, tone, background, foreground and events in the
// module's initialise and terminate, and the controls they own.
LtStatus FakeShadingImageStepsInitialise(void);
LtStatus FakeShadingImageStepsTerminate(void);
bool FakeShadingImageControl(LtNat32 code);
