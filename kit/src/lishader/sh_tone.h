// The image-wide shaders of the shading context: the tone list that turns
// the linear colours of shading into display values (and its inverse, back),
// the background shader that colours pixels no primitive covers, and the
// foreground shader laid over every shaded colour; with their scales, tone
// modes and colour clamping, the shading of empty pixels and the automatic
// set-up of tone shaders from a rendered image.
#pragma once

#include "lisystem.h"

struct RlShaderGlobals;
struct RlShadingContext;
struct _LtShader;
typedef _LtShader *LtShader;
struct _LtShadeContext;
typedef _LtShadeContext *LtShadeContext;

// A tone list is a generic reference list of shaders: it is its last
// element, and a walk starts at the element after it (the oldest).
typedef RlGenericReference RlToneList;

constexpr LtNat32 kRlForegroundClass = 0x50006, kRlBackgroundClass = 0x50007, kRlToneClass = 0x5000C;

// The empty-pixel hook (shader globals, shading context, flags) and the
// empty-pixel functions (shading context, toned wanted, keep colour).
typedef LtStatus (*RlEmptyPixelHookFunc)(RlShaderGlobals *globals, RlShadingContext *context, LtNat32 flags);
typedef LtStatus (*RlEmptyPixelFunc)(RlShadingContext *context, LtNat32 toned, LtNat32 keepColour);
// Flags of LiEmptyPixelShade.
constexpr LtNat32 kRlEmptyPixelDefaults = 0x1, kRlEmptyPixelEyeRay = 0x2, kRlEmptyPixelToned = 0x4,
                  kRlEmptyPixelReselect = 0x8, kRlEmptyPixelKeepModI = 0x10, kRlEmptyPixelKeepColour = 0x20,
                  kRlEmptyPixelForceEyeRay = 0x40;

LI_EXPORT LtStatus LiToneListSet(RlToneList *list);
LI_EXPORT RlToneList *LiToneListGet(void);
LI_EXPORT RlGenericReference *LiToneInverseListGet(void);
LI_EXPORT LtStatus LiToneShade(void);
LI_EXPORT LtStatus LiInverseToneShade(void);
LI_EXPORT LtStatus LiShaderEvaluateTone(LtShadeContext context, double *colour);
LI_EXPORT LtStatus LiShaderEvaluateInverseTone(LtShadeContext context, double *colour);
LI_EXPORT LtStatus LiToneListAutoSetup(RlToneList *list);
// The sampling scale of the automatic set-up from the current view.
LI_EXPORT LtStatus RlToneAutoSetupScale(double *scale);
LI_EXPORT LtStatus LiBackgroundSet(LtShader shader);
LI_EXPORT LtStatus LiForegroundSet(LtShader shader);
LI_EXPORT LtShader LiBackgroundGet(void);
LI_EXPORT LtShader LiForegroundGet(void);
LI_EXPORT LtStatus LiEmptyPixelShade(LtNat32 flags);
LI_EXPORT LtStatus RlEmptyPixelShadeDefault(RlShaderGlobals *globals, RlShadingContext *context,
                                            LtNat32 flags);
LI_EXPORT LtStatus RlEmptyPixelNone(RlShadingContext *context, LtNat32 toned, LtNat32 keepColour);
LI_EXPORT LtStatus RlEmptyPixelBackground(RlShadingContext *context, LtNat32 toned, LtNat32 keepColour);
LI_EXPORT LtStatus RlEmptyPixelForeground(RlShadingContext *context, LtNat32 toned, LtNat32 keepColour);
LI_EXPORT LtStatus RlEmptyPixelBoth(RlShadingContext *context, LtNat32 toned, LtNat32 keepColour);
LI_EXPORT LtStatus RlEmptyPixelFunctionSelect(RlShadingContext *context);
LI_EXPORT LtStatus RlToneModesResolve(RlShadingContext *context);
// Controls 0x50008 and 0x5000E to 0x50012; 2 for another control.
LI_EXPORT LtStatus RlToneControlSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlToneControlGet(LtNat32 code, LtData *value);
// The shading module's lifecycle steps.
LI_EXPORT LtStatus RlToneInitialise(void);
LI_EXPORT LtStatus RlBackgroundInitialise(void);
LI_EXPORT LtStatus RlForegroundInitialise(void);
LI_EXPORT LtStatus RlToneTerminate(void);
LI_EXPORT LtStatus RlBackgroundTerminate(void);
LI_EXPORT LtStatus RlForegroundTerminate(void);

// The view module's parameter read, which the automatic set-up's scale
// and the shading context's view pointers come from.
LI_EXPORT LtStatus LiViewParamGet(LtNat32 parameter, LtData *result);
// What these calls use of other modules, each only when present.
#define RL_TONE_WEAK __attribute__((weak))
struct RlScreenBuffer;
LI_EXPORT LtStatus LiScreenBufferDestroy(RlScreenBuffer *buffer) RL_TONE_WEAK;
LI_EXPORT LtStatus LiScreenBufferSet(RlScreenBuffer *buffer) RL_TONE_WEAK;
#undef RL_TONE_WEAK
// The shade context's colour read and write, the shading module's own.
LI_EXPORT LtStatus RlShadeContextToGlobals(LtShadeContext context, RlShaderGlobals *globals);
LI_EXPORT LtStatus LiShadeContextSetCo(LtShadeContext context, const double *colour);
