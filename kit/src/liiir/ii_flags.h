// What the shaders' flags words tell change detection. A shader whose
// flags word 4 has bit 0x80 gives another colour at every render (it
// follows time or another input the scene comparison does not see), so
// what it shades is never taken from the cache; a reflectance shader with
// bit 0x20 or 0x40 in that word reads the foreground or the background,
// so its kept light terms go when those change; a foreground shader (class
// 0x50006) is lit, so it shades again when the lighting changes.
#pragma once

#include "lishaddb.h"
#include "lishader.h"

// The flags word 4 bit of a shader that shades anew at every render.
constexpr LtNat32 kRlIIRShadesAnew = 0x80;
// Reflectance flags: reads the foreground, reads the background.
constexpr LtNat32 kRlIIRReadsForeground = 0x20, kRlIIRReadsBackground = 0x40;

// Whether the shader shades anew at every render (bit 0x80 of its flags
// word 4); a null shader does not.
bool RlIIRShadesAnew(LtShader shader);
// Whether a foreground or background shader must shade again: it shades
// anew, or it is lit (a foreground shader, class 0x50006) and the lighting
// changed.
bool RlIIRSurroundingStale(LtShader shader, bool lightingChanged);
// Whether some shader of the tone list shades anew.
bool RlIIRToneShadesAnew();
// Whether a surface of the material must shade again though nothing it
// was compared on changed: one of its colour, reflectance, transparency
// and displacement shaders shades anew.
bool RlIIRMaterialShadesAnew(LtMaterial material);
// Whether the material's kept light terms no longer hold: its reflectance
// shader shades anew, or reads the foreground and that changed, or reads
// the background and that changed.
bool RlIIRMaterialTermsStale(LtMaterial material, bool foregroundChanged, bool backgroundChanged);
