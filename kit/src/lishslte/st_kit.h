// Kit operations of the image, view and shading modules that the
// background, tone and shadow-catcher shaders call; every program that
// links these shaders links the modules that define them.
#pragma once

#include "lidriver.h"
#include "sh_pipe.h"

struct _LtView;

LI_EXPORT LtImage LiImageRead(const char *name);
LI_EXPORT LtStatus LiImageDestroy(LtImage image);
LI_EXPORT _LtView *LiViewGet(void);
LI_EXPORT LtStatus LiViewGetResolution(_LtView *view, LtNat32 *width, LtNat32 *height, double *aspect);
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);
LI_EXPORT LtStatus LiShaderExecute(LtShader shader);
LI_EXPORT LtShader LiBackgroundGet(void);
LI_EXPORT LtStatus LiShadowTerm(double *out, LtInt32 mode, double level, LtNat32 mask);
