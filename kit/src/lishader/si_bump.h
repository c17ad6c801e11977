// Bump maps: a grey-level relief image turned into a texture of its height
// gradients (channel 0 the horizontal, channel 1 the vertical luminance
// difference, each halved around 128), which perturbs the shading normal.
// Maps can be prepared for staggered tiling; maps read from files are
// shared through a list keyed by file name and tiling.
#pragma once

#include "si_tex.h"

LI_EXPORT RlTexture *LiBumpCreate(LtImage image);
// Mode 1 prepares vertical tiling with rows shifted sideways by the offset
// (a fraction of the width), mode 2 the same with rows and columns
// exchanged; other modes, or an offset of at most 1e-6, build plainly.
LI_EXPORT RlTexture *LiBumpTileCreate(LtImage image, LtInt32 mode, double offset);
LI_EXPORT RlTexture *LiBumpRead(const char *fileName);
// The shared map of the file for that tiling, with one reference more, or
// one read now; null when the file cannot be found or read.
LI_EXPORT RlTexture *LiBumpTileRead(const char *fileName, LtInt32 mode, double offset);
LI_EXPORT LtStatus LiBumpDestroy(RlTexture *bump);
// The shading normal perturbed by the map at the globals' texture
// coordinates, scaled by amount, written to normal; a null map leaves it.
LI_EXPORT LtStatus LiBumpSamplePoint(double *normal, double amount, RlTexture *bump);
LI_EXPORT LtStatus LiBumpSampleArea(double *normal, double amount, RlTexture *bump);
LI_EXPORT LtImage LiBumpGetSourceImage(RlTexture *bump);

// The module's initialise and terminate steps for bump maps: each empties
// the shared list (the maps in it are not freed; their holders release
// them). 0, or 2 outside the shading module's life (initialise only).
LI_EXPORT LtStatus RlBumpInitialise(void);
LI_EXPORT LtStatus RlBumpTerminate(void);
