// The kit calls the renderer makes into other modules: their headers, and
// the calls no header of theirs declares.
#pragma once

#include "ligeom.h"
#include "limeshio.h"
#include "lishader.h"
#include "liview.h"
#include "lixform.h"
#include "si_contx.h"

// Shader database.
LI_EXPORT LtShader LiShaderCreate(LtNat32 shaderClass, const char *name);
LI_EXPORT int RlShaderPrototypeExists(LtNat32 shaderClass, const char *name);
LI_EXPORT LtStatus LiShaderDestroy(LtShader shader);
LI_EXPORT LtStatus LiShaderReset(LtShader shader);
LI_EXPORT LtStatus LiShaderSetArg(LtShader shader, const char *name, const LtData *value);
LI_EXPORT LtStatus LiShaderGetArg(LtShader shader, const char *name, LtData *out);
LI_EXPORT LtStatus LiShaderEnquire(LtShader shader, LtNat32 *shaderClass, const char **name, LtNat32 *count,
                                   const char *const **names);
LI_EXPORT LtShaderPrototype LiShaderGetShaderPrototype(LtShader shader);
LI_EXPORT LtStatus LiShaderPrototypeEnquire(LtShaderPrototype prototype, LtNat32 enquiry, const LtData *data,
                                            LtData *out);
LI_EXPORT LtStatus LiShaderExecuteEntry(LtShader shader, LtNat32 code, LtData *arguments);

// Shading state.
LI_EXPORT LtShadeContext LiShadeContextCreate(void);
LI_EXPORT LtShadeContext LiShadeContextDestroy(LtShadeContext context);
LI_EXPORT LtMaterial LiMaterialCreate(void);
LI_EXPORT LtStatus LiMaterialDestroy(LtMaterial material);
LI_EXPORT LtGenericLight LiLightAliasGetLight(LtShader light);
LI_EXPORT LtStatus LiShaderPushEnvironment(void);
LI_EXPORT LtStatus LiShaderPopEnvironment(void);
LI_EXPORT LtStatus LiShaderGlobalsReset(void);
LI_EXPORT RlToneList *LiToneListGet(void);
LI_EXPORT LtStatus LiToneListSet(RlToneList *list);
LI_EXPORT LtStatus LiToneListAutoSetup(RlToneList *list);
LI_EXPORT LtShader LiBackgroundGet(void);
LI_EXPORT LtShaderReference *LiLightListGet(void);

// Geometry and transforms.
LI_EXPORT LtPrimitive LiPrimitiveCreate(LtContents contents, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveDestroy(LtPrimitive primitive);
LI_EXPORT LtReference *LiPrimitiveListGet(void);
LI_EXPORT LtStatus LiPrimitiveListSet(LtReference *ring);
LI_EXPORT LtTransform LiTransformCreate(void);
LI_EXPORT LtStatus LiTransformDestroy(LtTransform transform);

// Views.
LI_EXPORT LtView LiViewGet(void);
LI_EXPORT LtStatus LiViewSet(LtView view);
LI_EXPORT LtStatus LiViewEvaluate(LtView view);
LI_EXPORT LtStatus LiViewGetParameter(LtView view, LtNat32 parameter, LtData *value);
LI_EXPORT LtStatus LiViewGetOpenGLMatrices(LtView view, double *model, double *projection);
LI_EXPORT LtStatus LiViewGetOpenGLViewingVolume(LtView view, LtNat32 *projection, double *left, double *right,
                                                double *bottom, double *top, double *nearPlane,
                                                double *farPlane);
