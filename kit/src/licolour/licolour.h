// The colour utilities module (module 81, "licolour"): high-dynamic-range
// colours packed into one 32-bit word, RGB to and from the hue models HLS
// and HSV, the chromaticity of a black body, and bringing colours back into
// range while keeping their brightness. The functions keep no state and
// write only the caller's storage.
//
// A packed colour holds the red, green and blue mantissas in bits 0-7,
// 8-15 and 16-23 and a shared signed exponent e (two's complement, no
// bias) in bits 24-31; a channel is mantissa * 2^(e - 8). Black is
// 0x80000000. Hues are degrees in [0, 360), -1 for a grey.
#pragma once

#include "lisystem.h"

LI_EXPORT LtStatus LiColourRGBFloatToRGBEInt32(const double rgb[3], LtNat32 *packed);
LI_EXPORT LtStatus LiColourRGBEInt32ToRGBFloat(LtNat32 packed, double rgb[3]);
LI_EXPORT LtStatus LiColourRGBNat8ToRGBEInt32(const uint8_t rgb[3], LtNat32 *packed);
LI_EXPORT LtStatus LiColourRGBEInt32ToRGBNat8(LtNat32 packed, uint8_t rgb[3]);

// hls is hue, lightness, saturation; hsv is hue, saturation, value.
LI_EXPORT LtStatus LiColourRGBFloatToHLS(const double rgb[3], double hls[3]);
LI_EXPORT LtStatus LiColourHLSToRGBFloat(const double hls[3], double rgb[3]);
// 2 when the colour is a grey and so has no hue.
LI_EXPORT LtStatus LiColourRGBFloatToHSV(const double rgb[3], double hsv[3]);
// 0x40000002 for a hue outside [0, 360], or a hue other than -1 on a grey.
LI_EXPORT LtStatus LiColourHSVToRGBFloat(const double hsv[3], double rgb[3]);

// The chromaticity (x, y, z) of a black body at temperature kelvin, under
// the CIE 1931 2-degree observer; returns xyz.
LI_EXPORT double *LiColourTemperatureToXYZ(double kelvin, double xyz[3]);

// Both desaturate towards the colour's grey, whose level is kept: the
// first lifts negative channels to 0.0001, the second also brings channels
// above 1 down to 0.9999. A grey at or below 0.0001 gives black, and (for
// the second) one at or above 0.9999 gives white.
LI_EXPORT void LiColourClipNonNegative(double rgb[3]);
LI_EXPORT void LiColourClip(double rgb[3]);

LI_EXPORT LtStatus LiEntryColourUtilities(LtNat32 query, LtData *answer);
