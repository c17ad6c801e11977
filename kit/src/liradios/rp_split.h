// Adaptive subdivision of radiosity elements: where the radiosity that a
// shooting step brought varies too much across an element, the element is
// split by longest-edge bisection along its longest-edge propagation path,
// so that the mesh stays conforming and its triangles well shaped.
#pragma once

#include "rp_entity.h"

// One pass after another over the entity's elements, splitting those whose
// vertex colours differ by more than the mesh accuracy allows, until a pass
// splits nothing. An interrupt is asked for between passes and answered at
// the end (64), the passes going on.
LtStatus RlRadiosityAdaptiveSubdivide(RlRadiosityEntity *entity);
// Splits one element along its longest-edge propagation path: *count is
// the number of triangles bisected. 2 for no element.
LtStatus RlRadiosityElementRefine(RlRadiosityEntity *entity, void *element, LtNat32 *count);
// The element across the given element's longest edge, or none at the
// boundary.
void *RlRadiosityLongestNeighbour(RlRadiosityEntity *entity, void *element);
