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
// unit; its patch's unshot radiosity gains (a / patch area) D / 3. With
// element sampling D is the element's own delta, taken whole.
double RlRadiosityElementToPatch(RlRadiosityEntity *entity, void *element);
// Adds RlRadiosityElementToPatch of every element of the entity to *power.
void RlRadiosityEntityReflectedPower(RlRadiosityEntity *entity, double *power);

// The patch's colour under its entity's material, evaluated through the
// shading pipeline once and cached; black, uncached (diagnostic 1272), when
// the evaluation fails, so that the next call tries again.
LtStatus RlRadiosityPatchReflectance(RlRadiosityPatch *patch, double colour[3]);
// Evaluates the reflectance of every patch of the entity not yet cached.
void RlRadiosityEntityReflectances(RlRadiosityEntity *entity);

// An entity's diffuse factor (its mesh copy's rp_diffuse_factor); 1 when
// the mesh copy keeps none.
double RlRadiosityEntityDiffuseFactor(const RlRadiosityEntity *entity);

// The power still to shoot: over the entities that do not emit, their
// patches' area times (reflectance . unshot radiosity), scaled to the
// scene's unit, plus the power of the lights still waiting.
double RlRadiosityUnshotPower(RlRadiosityEntity *first);
// The convergence after a complete batch whose receivers reflected R and
// whose shooters carried S: 0 while lights wait; else the state's
// converged power and percentage follow (as the step's stop rule wants:
// above 99.999999 it is exactly 100).
double RlRadiosityConvergence(double R, double S);
// What every reset execute starts with: the maximum radiosity forgotten;
// a restart (0x60004) zeroes the ambient colour, converged power and
// percentage and goes back to the initial unshot power; a full reset
// (0x60003, 0x60006) zeroes those, the last unshot power, the ambient
// option and the scene size.
void RlRadiosityEnergyRestart(LtNat32 execute);

// The area-weighted average of the patches' reflectances times their
// entities' diffuse factors over the solution's total area, clamped to
// 0.95, and its luminance beside white's; black and 0 without area.
void RlRadiosityAverageReflectance();
// The ambient colour from every patch's reflected unshot radiosity over
// the total area and one minus the average reflectance (computed first
// when its luminance ratio is 0).
void RlRadiosityAmbientUpdate();
