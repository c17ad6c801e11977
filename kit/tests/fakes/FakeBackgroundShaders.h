// Background shaders (class 0x50007) for the OpenGL renderer's tests that
// the kit does not make yet, made by the test shader constructors under
// the names the renderer knows: "scaled image" ("image", "file name",
// "aspect mode", "keep aspect", "rotation", "x offset", "y offset" and
// "image brightness"). "plain", "graduated", "image" and "none" are the
// standard set's own; "two planes", "ray cube" and "environment" the
// classic library's; "mixed" and "clouds" the lite library's.
#pragma once

#include "lisystem.h"

// Registers the prototypes a kit has not got yet; answers the commits'
// statuses.
LtStatus FakeBackgroundShadersConstruct();
