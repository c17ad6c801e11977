// The kit's current environment map as an OpenGL texture: one record in the
// renderer state, rebuilt when the kit environment or the driver context in
// use changes. A cube environment becomes a cube map of its six faces, each
// reoriented from the kit's face frame into OpenGL's; a single-image
// environment becomes a 2D texture. Reflective materials and the
// environment background bind it.
//
// The in-place square image operations reorient a kit image of 8-bit pixels
// (1, 3 or 4 bytes) or of float RGB; any other image is refused with 2.
#pragma once

#include "og_state.h"

struct _LtImage;
typedef _LtImage *LtImage;

// The faces and images are this size, in pixels, on each side.
inline constexpr LtNat32 kRlOpenGLEnvImageSize = 256;

// The record, built when needed: valid, from the current environment and in
// the driver context in use. Null when there is no renderer state.
RlOpenGLEnvTexture *RlOpenGLEnvTextureGet();
// 1 when the record is valid, was built in the driver context in use and
// from the current kit environment; else 0.
LtInt32 RlOpenGLEnvTextureIsValid(const RlOpenGLEnvTexture *record);
// Clears the valid flag when the record is valid and the environment is
// null or the one it was built from; answers 0.
LtStatus RlOpenGLEnvTextureInvalidate(const void *environment, LtNat32 flags);
// Empties a record, and deletes its texture in the context that made it
// (the failure to make that context current is answered, the texture left).
LtStatus RlOpenGLEnvTextureInit(RlOpenGLEnvTexture *record);
LtStatus RlOpenGLEnvTextureRelease(RlOpenGLEnvTexture *record);

// Square image operations, in place: pixel (i, j) with (j, i); with
// (n-1-j, n-1-i); row i with row n-1-i; column j with column n-1-j.
LtStatus RlImageTranspose(LtImage image);
LtStatus RlImageAntiTranspose(LtImage image);
LtStatus RlImageFlipRows(LtImage image);
LtStatus RlImageFlipColumns(LtImage image);
