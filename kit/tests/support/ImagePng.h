// Writes kit images to PNG files and reads PNG files into kit images, for
// tests that look at or keep the pictures they render. RGB images of depth
// 24 become RGB files and of depth 32 RGBA files; 8-bit (Lirt and display
// index) images become greyscale files. Reading makes an RGB image of
// depth 24 (depth 32 when the file has alpha; greyscale, palettes and
// 16-bit samples are expanded to 8-bit RGB).
#pragma once

#include "lidriver.h"

// Writes the image's full width and height through an exclusive temporary
// file beside the name, synced and renamed over it: 0, or 2 when the image
// has no pixels of a depth this writes or the file cannot be written.
LtStatus ImagePngWrite(LtImage image, const char *fileName);

// A new kit image holding the file's pixels, or none when the file cannot
// be read as a PNG.
LtImage ImagePngRead(const char *fileName);
