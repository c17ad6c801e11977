// Receiving a batch of shooting patches at an entity's vertices (the
// vertex mode of the shooting step) and handing what the elements reflect
// over to their patches' unshot radiosity.
#pragma once

#include "rp_energy.h"
#include "rp_entity.h"

// Every vertex of the entity's mesh copy gathers what the sources send to
// it on the entity's first patch's plane: its delta radiosity becomes k E
// and k E is added to its colour (k the diffuse factor); a vertex the
// batch does not light gets a zero delta. 0x40000012 for an entity without
// a patch; the first failing transfer's status otherwise.
LtStatus RlRadiosityEntityReceivePatches(RlRadiosityEntity *entity, const RlRadiosityPatchSource *sources,
                                         size_t count, const RlRadiosityTransferCriteria &criteria, double k);
// The power an element reflects of its vertices' deltas, a (rho . D) / 3
// with D the sum of the three deltas and rho its patch's cached
// reflectance (black while the patch has none), scaled to the scene's
// unit; its patch's unshot radiosity gains (a / patch area) D / 3.
double RlRadiosityElementToPatch(RlRadiosityEntity *entity, void *element);
// Adds RlRadiosityElementToPatch of every element of the entity to *power.
void RlRadiosityEntityReflectedPower(RlRadiosityEntity *entity, double *power);
