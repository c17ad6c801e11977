// Material to texture reduction: LiRLAMaterialToLower bakes an entity's
// material into one texture image with two texture repeat scales, for
// renderers that can show nothing richer. It renders a unit square covered
// by the material off screen and puts back every piece of the kit's
// rendering state it changed. Internal to the kit.
#pragma once

#include "LcTagIntObjects.h"
#include "LcTagIntShader.h"
#include "liiomgr.h"
#include "limeshio.h"
#include "lisesman.h"
#include "sn_light.h"
#include "sn_prim.h"

struct _LtGeometryState;
typedef _LtGeometryState *LtGeometryState;
struct _LtDriver;
struct RlShadingContext;

// Services of the primitive model, views, image drivers, images and the
// shader database, modules the session manager does not link; without
// them the reduction answers 0x20000012.
#define LW_WEAK __attribute__((weak))
LI_EXPORT LtGeometryState LiGeometryStateCreate(void) LW_WEAK;
LI_EXPORT LtStatus LiGeometryStateDestroy(LtGeometryState state) LW_WEAK;
LI_EXPORT LtGeometryState LiGeometryStateGet(void) LW_WEAK;
LI_EXPORT LtStatus LiGeometryStateSet(LtGeometryState state) LW_WEAK;
LI_EXPORT LtReference *LiPrimitiveListGet(void) LW_WEAK;
LI_EXPORT LtStatus LiPrimitiveListSet(LtReference *list) LW_WEAK;
LI_EXPORT LtView LiViewGet(void);
LI_EXPORT LtStatus LiViewSet(LtView view);
LI_EXPORT LtStatus LiViewAutoClipping(LtView view);
LI_EXPORT LtShader LiBackgroundGet(void) LW_WEAK;
LI_EXPORT LtStatus LiBackgroundSet(LtShader shader) LW_WEAK;
LI_EXPORT LtShaderReference *LiLightListGet(void) LW_WEAK;
LI_EXPORT LtStatus LiLightListSet(LtShaderReference *list) LW_WEAK;
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT _LtDriver *LiDriverFindFromName(const char *name);
LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver);
LI_EXPORT LtImage LiImageRead(const char *fileName);
LI_EXPORT LtStatus LiMaterialGetAverageColour(LtMaterial material, double *colour) LW_WEAK;
LI_EXPORT LtStatus LiShaderGlobalsReset(void) LW_WEAK;
LI_EXPORT RlShadingContext *RlShadingContextGet(void) LW_WEAK;
LI_EXPORT LtStatus LiShaderReset(LtShader shader) LW_WEAK;
LI_EXPORT LtStatus LiShaderExecute(LtShader shader) LW_WEAK;
#undef LW_WEAK

// The longest side an image of the reduction may have: a texture larger
// than that is refused rather than rendered at its own size.
inline constexpr LtNat32 kRlLowerImageLimit = 8192;
