// Background shaders (class 0x50007) for the OpenGL renderer's tests, made
// by the test shader constructors under the names the renderer knows:
// "plain" ("colour"), "graduated" ("top colour", "bottom colour"), "image"
// ("image", "file name"), "scaled image" (those two with "aspect mode",
// "keep aspect", "rotation", "x offset", "y offset" and "image
// brightness"), "two planes" ("front shader"), "ray cube" ("primary
// shader"), "none", "environment", "mixed" (uniform, so not bakeable),
// and "clouds", a 2D
// background whose colour follows the screen position so that it can be
// baked.
#pragma once

#include "lisystem.h"

// Registers the prototypes a kit has not got yet; answers the commits'
// statuses.
LtStatus FakeBackgroundShadersConstruct();
