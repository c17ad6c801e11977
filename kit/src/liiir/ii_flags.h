// What the shaders' flags words tell change detection. A shader whose
// flags word 4 has bit 0x80 gives another colour at every render (it
// follows time or another input the scene comparison does not see), so
// what it shades is never taken from the cache; a foreground shader (class
// 0x50006) is lit, so it shades again when the lighting changes.
#pragma once

#include "lishaddb.h"
#include "lishader.h"

// The flags word 4 bit of a shader that shades anew at every render.
constexpr LtNat32 kRlIIRShadesAnew = 0x80;

// Whether the shader shades anew at every render (bit 0x80 of its flags
// word 4); a null shader does not.
bool RlIIRShadesAnew(LtShader shader);
// Whether a foreground or background shader must shade again: it shades
// anew, or it is lit (a foreground shader, class 0x50006) and the lighting
// changed.
bool RlIIRSurroundingStale(LtShader shader, bool lightingChanged);
