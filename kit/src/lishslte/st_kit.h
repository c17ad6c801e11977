// Kit operations of the image, view and shading modules that the
// background, tone and shadow-catcher shaders call. They are weak here, as
// the rest of the set declares what other modules give it: the set's test
// programs link it with some of those modules only, and the shipped
// library defines them all (tests/link/check-library-symbols.sh fails on an
// undefined one). Each caller says what it does without the operation.
#pragma once

#include "lidriver.h"
#include "sh_pipe.h"

struct _LtView;

LI_EXPORT LtImage LiImageRead(const char *name) __attribute__((weak));
LI_EXPORT LtStatus LiImageDestroy(LtImage image) __attribute__((weak));
LI_EXPORT _LtView *LiViewGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiViewGetResolution(_LtView *view, LtNat32 *width, LtNat32 *height, double *aspect)
    __attribute__((weak));
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void) __attribute__((weak));
LI_EXPORT LtStatus LiShaderExecute(LtShader shader) __attribute__((weak));
LI_EXPORT LtShader LiBackgroundGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiShadowTerm(double *out, LtInt32 mode, double level, LtNat32 mask) __attribute__((weak));
