// The radiosity final gather class (class 1 of the kit's final gather):
// a renderer gathering light from an emitting primitive asks this class
// for light samples or irradiance at a point, and the module answers with
// an area light it builds over a copy of that primitive.
#pragma once

#include "lisystem.h"

struct RlFinalGather;

// Registers class 1 with its six call-backs when the final gather's module
// runs (0 and nothing registered without it); a failing class creation is
// answered at once, the registrations' statuses are joined.
LtStatus RlRadiosityGatherRegister();
// Destroys the class when it was registered.
LtStatus RlRadiosityGatherUnregister();

// The class's call-backs. Argument 0 of a gather is the caller's primitive
// reference; argument 1 the module's record (its area light and the
// primitives' copy), none when the gather could not be begun.
LtStatus RlRadiosityGatherBegin(void *data, LtNat32 classNumber, RlFinalGather **gather);
LtStatus RlRadiosityGatherEnd(RlFinalGather *gather);
// Arguments 2 "min lod", 3 "max lod" and 4 "error bound" go to the area
// light (a change prepares the light again before the next samples); any
// other number answers 0x40000012.
LtStatus RlRadiosityGatherSetArg(RlFinalGather *gather, LtNat32 index, const LtData *value);
LtStatus RlRadiosityGatherGetArg(RlFinalGather *gather, LtNat32 index, LtData *value);
// The area light's ring of samples at the point (none on failure).
LtStatus RlRadiosityGatherSamples(RlFinalGather *gather, const double *position, const double *normal,
                                  void **samples);
// The sum of the samples' colours times their intensities, plus the
// ambient colour with the ambient term on; lit when any channel is above 0.
LtStatus RlRadiosityGatherIrradiance(RlFinalGather *gather, const double *position, const double *normal,
                                     double *irradiance, LtNat32 *lit);
