// The kit calls the renderer makes into other modules: their headers, and
// each call declared weak again, since the renderer is linked into
// programs that leave some modules out; every call is tested for null.
#pragma once

#include "ligeom.h"
#include "limeshio.h"
#include "lishader.h"
#include "liview.h"
#include "lixform.h"
#include "si_contx.h"

#define OG_KIT_WEAK __attribute__((weak))

// Shader database.
LI_EXPORT LtShader LiShaderCreate(LtNat32 shaderClass, const char *name) OG_KIT_WEAK;
LI_EXPORT int RlShaderPrototypeExists(LtNat32 shaderClass, const char *name) OG_KIT_WEAK;
LI_EXPORT LtStatus LiShaderDestroy(LtShader shader) OG_KIT_WEAK;
LI_EXPORT LtStatus LiShaderReset(LtShader shader) OG_KIT_WEAK;
LI_EXPORT LtStatus LiShaderSetArg(LtShader shader, const char *name, const LtData *value) OG_KIT_WEAK;
LI_EXPORT LtStatus LiShaderGetArg(LtShader shader, const char *name, LtData *out) OG_KIT_WEAK;
LI_EXPORT LtStatus LiShaderEnquire(LtShader shader, LtNat32 *shaderClass, const char **name, LtNat32 *count,
                                   const char *const **names) OG_KIT_WEAK;
LI_EXPORT LtShaderPrototype LiShaderGetShaderPrototype(LtShader shader) OG_KIT_WEAK;
LI_EXPORT LtStatus LiShaderPrototypeEnquire(LtShaderPrototype prototype, LtNat32 enquiry, const LtData *data,
                                            LtData *out) OG_KIT_WEAK;
LI_EXPORT LtStatus LiShaderExecuteEntry(LtShader shader, LtNat32 code, LtData *arguments) OG_KIT_WEAK;

// Shading state.
LI_EXPORT LtShadeContext LiShadeContextCreate(void) OG_KIT_WEAK;
LI_EXPORT LtShadeContext LiShadeContextDestroy(LtShadeContext context) OG_KIT_WEAK;
LI_EXPORT LtMaterial LiMaterialCreate(void) OG_KIT_WEAK;
LI_EXPORT LtStatus LiMaterialDestroy(LtMaterial material) OG_KIT_WEAK;
LI_EXPORT LtGenericLight LiLightAliasGetLight(LtShader light) OG_KIT_WEAK;
LI_EXPORT LtStatus LiShaderPushEnvironment(void) OG_KIT_WEAK;
LI_EXPORT LtStatus LiShaderPopEnvironment(void) OG_KIT_WEAK;
LI_EXPORT LtStatus LiShaderGlobalsReset(void) OG_KIT_WEAK;
LI_EXPORT RlToneList *LiToneListGet(void) OG_KIT_WEAK;
LI_EXPORT LtStatus LiToneListSet(RlToneList *list) OG_KIT_WEAK;
LI_EXPORT LtStatus LiToneListAutoSetup(RlToneList *list) OG_KIT_WEAK;
LI_EXPORT LtShader LiBackgroundGet(void) OG_KIT_WEAK;
LI_EXPORT LtShaderReference *LiLightListGet(void) OG_KIT_WEAK;

// Geometry and transforms.
LI_EXPORT LtPrimitive LiPrimitiveCreate(LtContents contents, LtNat32 flags) OG_KIT_WEAK;
LI_EXPORT LtStatus LiPrimitiveDestroy(LtPrimitive primitive) OG_KIT_WEAK;
LI_EXPORT LtReference *LiPrimitiveListGet(void) OG_KIT_WEAK;
LI_EXPORT LtStatus LiPrimitiveListSet(LtReference *ring) OG_KIT_WEAK;
LI_EXPORT LtTransform LiTransformCreate(void) OG_KIT_WEAK;
LI_EXPORT LtStatus LiTransformDestroy(LtTransform transform) OG_KIT_WEAK;

// Views.
LI_EXPORT LtView LiViewGet(void) OG_KIT_WEAK;
LI_EXPORT LtStatus LiViewSet(LtView view) OG_KIT_WEAK;
LI_EXPORT LtStatus LiViewEvaluate(LtView view) OG_KIT_WEAK;
LI_EXPORT LtStatus LiViewGetParameter(LtView view, LtNat32 parameter, LtData *value) OG_KIT_WEAK;
LI_EXPORT LtStatus LiViewGetOpenGLMatrices(LtView view, double *model, double *projection) OG_KIT_WEAK;
LI_EXPORT LtStatus LiViewGetOpenGLViewingVolume(LtView view, LtNat32 *projection, double *left, double *right,
                                                double *bottom, double *top, double *nearPlane,
                                                double *farPlane) OG_KIT_WEAK;
