// Light contributions of the interactive image renderer's passes. A
// plug-in light, registered first among plug-in lights for the length of
// a pass, sees every reflectance term the surface shaders ask for: after
// a term (any pass) it keeps the term's colour as the light sample of the
// surface node being shaded at the pixel, one per light-group slot and
// reflectance class; before a term in a cache rendering it hands the kept
// sample back and tells the shading services the term is done, so the
// lights are not evaluated again for a surface whose lighting did not
// change. The light-group slot index maps the kit's light-group ids to
// the slots; it is made afresh at every regeneration and rebuilt when the
// light groups change.
#pragma once

#include "lisystem.h"
#include "sh_state.h"

#include <vector>

struct RlIIRObject;
class RlIIRLightGroupIndex;

// Creates and registers the plug-in light for a pass over the object in
// `mode`, with the per-light-group callbacks when the object's control 3
// is set and there are light groups, and makes the slot index (dropped
// first in a regeneration).
LtStatus RlIIRLightInstall(RlIIRObject *object, LtNat32 mode);
// Unregisters and destroys the pass's plug-in light.
LtStatus RlIIRLightRemove();
// Rebuilds the slot index from the kit's light groups after they changed:
// the ids it has keep their slots, new ones get the next.
LtStatus RlIIRLightGroupsRebuild();
// Slots of the index: 1 plus the number of light groups it holds.
LtNat32 RlIIRLightSlotCount();
// The index itself, as the passes left it.
const RlIIRLightGroupIndex &RlIIRLightIndex();
// Whether what changed in the lights between the states is only lights of
// the ambient kind (their colour reaches the shading through the ambient
// term, not through the kept light terms): every light that differs is
// an ambient light held by both states. False when nothing differs or a
// comparison fails.
bool RlIIRLightsOnlyAmbientChanged(LtModelState reference, LtModelState current);
// The kit's light-group ids, in the order of its light-group list.
std::vector<LtNat32> RlIIRLightGroupIds();
