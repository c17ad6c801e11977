// The radiosity plug-in light: while an image is shaded it adds the
// solution's radiosity to the diffuse shading of every point on a
// radiosity mesh copy, and takes over the light terms the solution already
// holds (all of them, or only the area lights' once the direct light has
// been taken out of the solution).
#pragma once

#include "lisystem.h"

struct RlPluginLight;
struct RlShaderGlobals;
struct RlReflectanceClass;

// Creates the light (0x20000006 when it cannot be made).
LtStatus RlRadiosityPluginLightCreate();
// Registers it with the shading module when that module runs; 0 (and
// nothing registered) without one.
LtStatus RlRadiosityPluginLightRegister();
// Unregisters and destroys it.
LtStatus RlRadiosityPluginLightDestroy();
RlPluginLight *RlRadiosityPluginLight();

// Image begin: the light takes part in the shading of every material this
// image (*global 1) when the kit's primitive list holds a radiosity mesh
// copy, else in none (0).
LtStatus RlRadiosityPluginLightAttach(RlPluginLight *light, LtInt32 *global);
// Image end: nothing to let go of.
LtStatus RlRadiosityPluginLightDetach(RlPluginLight *light);
// Before the diffuse term of a point on a mesh copy: adds the point's
// radiosity (its interpolated colour) divided by the copy's diffuse factor,
// and the ambient colour when the ambient term is on, and marks the light
// terms taken over: 0x7FF, 0x604 with the direct light removed, none with
// the area lights' removed as well.
LtStatus RlRadiosityPluginLightIlluminate(RlPluginLight *light, void *data, void *referenceData,
                                          RlShaderGlobals *globals, RlReflectanceClass *rclass, LtNat32 *mask,
                                          double *colour);
