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

// Image begin: attaches the light to the diffuse term of the material of
// every radiosity mesh copy in the kit's primitive list; *attached is 2
// when there is one, else 0. Stops at the first failing status.
LtStatus RlRadiosityPluginLightAttach(RlPluginLight *light, LtInt32 *attached);
// Image end: detaches it from the materials of the primitive list.
LtStatus RlRadiosityPluginLightDetach(RlPluginLight *light);
// Before a reflectance term of a point on a mesh copy: adds the point's
// radiosity (its interpolated colour) divided by the copy's diffuse factor,
// and the ambient colour when the ambient term is on, and marks the light
// terms taken over: 0x7FF, 0x604 with the direct light removed, none with
// the area lights' removed as well.
LtStatus RlRadiosityPluginLightIlluminate(RlPluginLight *light, void *data, void *referenceData,
                                          RlShaderGlobals *globals, RlReflectanceClass *rclass, LtNat32 *mask,
                                          double *colour);
