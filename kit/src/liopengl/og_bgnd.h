// Backgrounds: at the start of a frame the renderer clears the frame buffer
// and fills it with the scene's background shader (class 0x50007). Each
// kind becomes a clear colour, a screen quad with vertex colours, or a
// textured screen quad whose texture is made once per shader and OpenGL
// context and kept in the renderer's background cache.
//
// Images named by a document ("file name") are read through the kit's
// image reader; every texture size is fitted to a power of two within the
// maximum background texture size and the context's limit before any
// buffer is allocated.
#pragma once

#include "og_state.h"

// One cached background texture: the shader (the key), the texture, the
// size of its source image, its aspect and the driver context it lives in.
struct RlGLBackgroundTexture
{
    LtShader shader;
    LtNat32 texture;
    LtNat32 image_width, image_height;
    double aspect;
    LtInt32 context_id;
};

// Clears and draws the background (null: the current background).
LI_EXPORT LtStatus LiOpenGLBackgroundSet(LtShader background);
// Drops the cached texture of a background shader (following "front
// shader" of "two planes" and "primary shader" of "ray cube"); 2 for none.
LtStatus RlGLBackgroundInvalidate(LtShader shader);
// The renderer's shader invalidation of a background.
LtStatus RlOpenGLBackgroundInvalidate(LtShader background, LtNat32 flags);

// The rotation a "scaled image" takes for its "rotation" value: 90, 180 or
// 270 within a relative tolerance, else 0.
LtInt32 RlGLScaledImageRotation(double rotation);

// Where a "scaled image" lies: the start (x0, y0) in screen units and the
// scales (sx, sy) in texture units per screen unit, for the aspect mode,
// rotation, viewport W x H (before the exchange for 90 and 270) and image
// iw x ih, with the offsets of modes 0 and 1; and whether the texture
// repeats (modes 0 and 1).
struct RlGLScaledImagePlacement
{
    double x0, y0, sx, sy;
    bool repeat;
};
RlGLScaledImagePlacement RlGLScaledImagePlace(LtInt32 mode, LtInt32 rotation, double width, double height,
                                              double imageWidth, double imageHeight, double xOffset,
                                              double yOffset);
// The texture coordinates of the corners (1, 1), (-1, 1), (-1, -1), (1, -1)
// for a placement and rotation.
void RlGLScaledImageCorners(const RlGLScaledImagePlacement &p, LtInt32 rotation, double corners[4][2]);
