// The OpenGL driver's calls (module 116) that the renderer makes. The
// driver is a module of its own, linked wherever the renderer is.
#pragma once

#include "lisystem.h"

LI_EXPORT LtStatus LiOGLDrvImageBegin(void);
LI_EXPORT LtStatus LiOGLDrvImageEnd(void);
LI_EXPORT LtStatus LiOGLDrvSwapBuffers(void);
LI_EXPORT LtStatus LiOGLDrvContextMakeCurrent(LtInt32 identifier);
LI_EXPORT LtStatus LiOGLDrvContextRelease(void);
LI_EXPORT LtInt32 LiOGLDrvContextGetCurrentID(void);
LI_EXPORT LtStatus LiOGLDrvContextGetData(LtNat32 item, LtData *answer);
LI_EXPORT LtStatus LiOGLDrvReleaseState(void);
LI_EXPORT LtStatus LiOGLDrvExtensionQuery(const char *name);
LI_EXPORT LtStatus LiOGLDrvExtensionGetFunction(const char *name, LtFunc *out);
LI_EXPORT LtStatus RlOGLDrvCgGetFunction(const char *name, LtFunc *out);
