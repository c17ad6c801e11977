// Plug-in lights: application objects that take part in lighting without
// touching the shaders.
//
// A plug-in light carries callbacks that the shading module calls around
// every image, around the reflectance shading of every point and around
// every reflectance term. It is called for every material during an image
// when its image-begin callback answers 1 (a global light); otherwise only
// for the materials and reflectance classes it is attached to. Before a
// term a light may add to the colour and set bits of the light mask for
// the light terms it took over; bit 0x800 stops the lights after it, and the
// light groups are then evaluated only for the bits still clear.
//
// Lights are counted: by registration, by the image's active list and by
// every list reference (a material's among them). The registered list, the
// active list and the active flag live on the shading context, shared by
// every render thread's copy; registration is done while no render runs.
#pragma once

#include "sh_rayrq.h"

// Callback types (the numbers LiShadingPluginLightCallBackSet takes).
enum RlPluginLightCallBackType
{
    kRlPluginImageBegin = 0,
    kRlPluginImageEnd = 1,
    kRlPluginBeforeTerm = 4,
    kRlPluginAfterTerm = 5,
    kRlPluginBeforeShade = 6,
    kRlPluginAfterShade = 7,
    kRlPluginDetach = 8,
    kRlPluginUnregister = 9,
    kRlPluginBeforeGroupTerm = 10,
    kRlPluginAfterGroupTerm = 11
};
typedef LtStatus (*RlPluginImageBeginFunc)(RlPluginLight *light, LtInt32 *global);
typedef LtStatus (*RlPluginLightFunc)(RlPluginLight *light);
typedef LtStatus (*RlPluginBeforeTermFunc)(RlPluginLight *light, void *data, void *referenceData,
                                           RlShaderGlobals *globals, RlReflectanceClass *rclass,
                                           LtNat32 *mask, double *colour);
typedef LtStatus (*RlPluginAfterTermFunc)(RlPluginLight *light, void *data, void *referenceData,
                                          RlShaderGlobals *globals, RlReflectanceClass *rclass, LtNat32 mask,
                                          double *colour);
typedef LtStatus (*RlPluginBeforeGroupTermFunc)(RlPluginLight *light, void *data, void *referenceData,
                                                RlShaderGlobals *globals, LtLightGroup group,
                                                RlReflectanceClass *rclass, LtNat32 *mask, double *colour);
typedef LtStatus (*RlPluginAfterGroupTermFunc)(RlPluginLight *light, void *data, void *referenceData,
                                               RlShaderGlobals *globals, LtLightGroup group,
                                               RlReflectanceClass *rclass, LtNat32 mask, double *colour);
typedef LtStatus (*RlPluginShadeFunc)(RlPluginLight *light, void *data, void *referenceData,
                                      RlShaderGlobals *globals);

// Lights.
LI_EXPORT RlPluginLight *LiShadingPluginLightCreate(void);
LI_EXPORT LtStatus LiShadingPluginLightDestroy(RlPluginLight *light);
LI_EXPORT LtStatus LiShadingPluginLightSetData(RlPluginLight *light, void *data);
LI_EXPORT LtStatus LiShadingPluginLightGetData(RlPluginLight *light, void **data);
LI_EXPORT LtStatus LiShadingPluginLightCallBackSet(RlPluginLight *light, LtNat32 type, LtFunc callback);
LI_EXPORT LtStatus LiShadingPluginLightCallBackGet(RlPluginLight *light, LtNat32 type, LtFunc *callback);
LI_EXPORT LtStatus LiShadingPluginLightRegister(RlPluginLight *light);
LI_EXPORT LtStatus LiShadingPluginLightRegisterAsFirst(RlPluginLight *light);
LI_EXPORT LtStatus LiShadingPluginLightUnregister(RlPluginLight *light);
LI_EXPORT LtStatus LiShadingPluginLightIsRegistered(RlPluginLight *light, LtNat32 *registered);
LI_EXPORT RlPluginLightReference *LiShadingPluginLightListGet(void);
LI_EXPORT RlPluginLightReference *LiShadingPluginLightListSet(RlPluginLightReference *list);

// Reference lists.
LI_EXPORT RlPluginLightReference *LiPluginLightReferenceCreate(RlPluginLight *light);
LI_EXPORT LtStatus LiPluginLightReferenceDestroy(RlPluginLightReference *reference, LtNat32 release);
LI_EXPORT LtStatus LiPluginLightListDestroy(RlPluginLightReference *list, LtNat32 release);
LI_EXPORT RlPluginLightReference *LiPluginLightReferenceAppend(RlPluginLightReference *list,
                                                               RlPluginLightReference *more);
LI_EXPORT RlPluginLightReference *LiPluginLightReferenceRemove(RlPluginLightReference *reference);
LI_EXPORT RlPluginLightReference *LiPluginLightListRemove(RlPluginLightReference *list, RlPluginLight *light,
                                                          LtNat32 release);
LI_EXPORT RlPluginLightReference *LiPluginLightReferenceCopy(RlPluginLightReference *reference);
LI_EXPORT RlPluginLightReference *LiPluginLightListCopy(RlPluginLightReference *list);

// What the shading module runs: image start and end, around the
// reflectance shading of a point, and the module's terminate.
LI_EXPORT LtStatus RlPluginLightsImageBegin(void);
LI_EXPORT LtStatus RlPluginLightsImageEnd(void);
LI_EXPORT LtStatus RlPluginLightsPreShade(RlShadingContext *context);
LI_EXPORT LtStatus RlPluginLightsPostShade(RlShadingContext *context);
LI_EXPORT LtStatus RlPluginLightsTerminate(void);
// Whether the term callbacks must call plug-in lights: some light is
// registered or global for the image.
LI_EXPORT LtNat32 RlPluginLightsActive(const RlShadingContext *context);
// The active list of the current image.
LI_EXPORT RlPluginLightReference *RlPluginLightActiveList(const RlShadingContext *context);

// The reflectance-term callbacks with plug-in lights: one light group, and
// several.
LI_EXPORT LtStatus RlReflectanceTermSinglePlugin(RlShadingContext *context, RlReflectanceClass *rclass,
                                                 double *out);
LI_EXPORT LtStatus RlReflectanceTermGroupsPlugin(RlShadingContext *context, RlReflectanceClass *rclass,
                                                 double *out);
