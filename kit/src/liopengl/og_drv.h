// The OpenGL driver's calls (module 116) that the renderer makes. The
// driver is a module of its own: every call is declared weak and tested
// for null before it is made.
#pragma once

#include "lisystem.h"

#define OG_DRV_WEAK __attribute__((weak))

LI_EXPORT LtStatus LiOGLDrvImageBegin(void) OG_DRV_WEAK;
LI_EXPORT LtStatus LiOGLDrvImageEnd(void) OG_DRV_WEAK;
LI_EXPORT LtStatus LiOGLDrvSwapBuffers(void) OG_DRV_WEAK;
LI_EXPORT LtStatus LiOGLDrvContextMakeCurrent(LtInt32 identifier) OG_DRV_WEAK;
LI_EXPORT LtStatus LiOGLDrvContextRelease(void) OG_DRV_WEAK;
LI_EXPORT LtInt32 LiOGLDrvContextGetCurrentID(void) OG_DRV_WEAK;
LI_EXPORT LtStatus LiOGLDrvContextGetData(LtNat32 item, LtData *answer) OG_DRV_WEAK;
LI_EXPORT LtStatus LiOGLDrvReleaseState(void) OG_DRV_WEAK;
LI_EXPORT LtStatus LiOGLDrvExtensionQuery(const char *name) OG_DRV_WEAK;
LI_EXPORT LtStatus LiOGLDrvExtensionGetFunction(const char *name, LtFunc *out) OG_DRV_WEAK;
LI_EXPORT LtStatus RlOGLDrvCgGetFunction(const char *name, LtFunc *out) OG_DRV_WEAK;
