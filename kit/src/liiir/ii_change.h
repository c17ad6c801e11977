// Change detection of a cache rendering: what changed in the scene since
// the cache's reference state, class by class (lights and the recorded
// shadow flags, light groups, foreground, background, tone), and per
// surface its material and texture space, marks the surface records and
// nodes, discards the light samples and the child nodes a change made
// stale, and lists the top-level nodes whose pixels must be shaded again.
#pragma once

#include "RlIIRNodeOrder.h"

#include <vector>

struct RlIIRObject;

// What the global comparison found.
struct RlIIRSceneChanges
{
    bool lights = false, groups = false, groupSettings = false;
    bool foreground = false, background = false, tone = false;
    // Only lights of the ambient kind changed.
    bool ambient = false;
    bool AnyLighting() const { return lights || groups || groupSettings || ambient; }
    bool AnySurroundings() const { return foreground || background || tone; }
};

// Compares the object's current state with its reference (in
// material-edit mode the two are one, and only the surfaces of the
// material under edit are compared with it) and fills `stale` with the
// top-level nodes to shade again, each with its record's flags, its
// material and its pixel count. `changes` (may be null) gets the global
// outcome. Answers 18 without both states.
LtStatus RlIIRChangesFind(RlIIRObject *object, bool editMode, std::vector<RlIIRNodeOrderEntry> &stale,
                          RlIIRSceneChanges *changes);
// Gives back what change detection holds of the scene it read (the
// materials and texture spaces the surfaces are shaded with may be held
// by it alone); called once the cache rendering has shaded.
void RlIIRChangesRelease();
