// Adaptive subdivision of radiosity elements: where the radiosity that a
// shooting step brought varies too much across an element, the element is
// split by longest-edge bisection along its longest-edge propagation path,
// so that the mesh stays conforming and its triangles well shaped. Every
// new vertex and element is given this step's energy from the batch, so
// that the solution stays consistent in the middle of a step.
#pragma once

#include "rp_entity.h"
#include "rp_source.h"

// One pass after another over the entity's elements, splitting those whose
// vertex colours differ by more than the mesh accuracy allows, until a pass
// splits nothing. An interrupt is asked for between passes and every update
// budget of splits; when the application asks to stop, the passes end and
// 64 is answered (the next step's subdivision goes on, the colours still
// varying). A split never makes an edge shorter than a millionth of the
// scene's (or the entity's) diagonal. With a batch
// (the one the entity has just received) each midpoint receives it too;
// without one it keeps the mean of its ends' colours before this step.
LtStatus RlRadiosityAdaptiveSubdivide(RlRadiosityEntity *entity, const RlRadiositySource *batch);
// The same for element sampling, on colour plus each vertex's delta entry:
// a split takes the element's delta out of its vertices, and the two
// halves receive the batch at their centres and share it out again.
// Whether the last subdivision ended with a pass that split nothing.
bool RlRadiosityLastSubdivideSettled();
LtStatus RlRadiosityAdaptiveSubdivideDelta(RlRadiosityEntity *entity, const RlRadiositySource *batch);
// Splits one element along its longest-edge propagation path: *count is
// the number of triangles bisected. 2 for no element.
LtStatus RlRadiosityElementRefine(RlRadiosityEntity *entity, void *element, const RlRadiositySource *batch,
                                  LtNat32 *count);
// The same with the element-sampling bookkeeping (delta entries, inverse
// face counts, element centres).
LtStatus RlRadiosityElementRefineDelta(RlRadiosityEntity *entity, void *element,
                                       const RlRadiositySource *batch, LtNat32 *count);
// The element across the given element's longest edge, or none at the
// boundary.
void *RlRadiosityLongestNeighbour(RlRadiosityEntity *entity, void *element);
