// A stand-in for the kit's images (module 30): an image is its size, its
// depth and a pixel buffer, enough for the IO manager's codecs; the JPEG
// driver functions run over libjpeg-turbo, and the image driver reads and
// writes 8-bit RGB PNG files through libpng.
#pragma once

#include "liiomgr.h"

#include <cstdio>
#include <list>
#include <string>
#include <utility>
#include <vector>

struct _LtImage
{
    LtNat32 width = 0, height = 0, bitsPerPixel = 24;
    std::vector<unsigned char> pixels;
    LtNat32 xOffset = 0, yOffset = 0, rowOffset = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // The format is the pixel type: 0 to 2 byte components, 3 float
    // components.
    LtNat32 format = 0, samplingType = 1;
    std::vector<float> samples;
    // Named attributes in the order set; string values point into `texts`.
    std::vector<std::pair<std::string, LtData>> attributes;
    std::list<std::string> texts;
    // Whether pixel data was allocated (a 0x0 image has none).
    bool hasData = false;
    // The image's name (a read image's file name).
    std::string name;
};

LtImage FakeImageCreate(LtNat32 width, LtNat32 height, LtNat32 bitsPerPixel);
void FakeImageDestroy(LtImage image);
// Whether the pointer is an image made here and not destroyed yet.
bool FakeImageIsLive(const void *image);
// The image module's duplicate and destroy, which the session manager's
// class icons use.
LI_EXPORT LtImage LiImageDuplicate(LtImage image);
LI_EXPORT LtStatus LiImageDestroy(LtImage image);
// Reads a PNG file as a 24-bit image named by the file name; none when it
// cannot be read. A name that is not there is searched along the second
// image search path (control 0x50018); only regular files are opened.
// Reports progress 0x1A0102 (with the name) and 0x1A0108 around the read.
LI_EXPORT LtImage LiImageRead(const char *fileName);
// Reads a PNG from an open file from where it stands, or, without one, the
// named file; none when it cannot be read.
LI_EXPORT LtImage LiImageReadFromFile(FILE *file, const char *fileName);
// Writes a 24-bit image as an RGB PNG file through an exclusive temporary
// file beside it, synced and renamed over the name; 2 on failure.
LtStatus FakeImageWritePng(LtImage image, const char *fileName);

// The image record's name, and its duplicate into a slot (0x20000012 for
// null arguments).
LI_EXPORT const char *RlImageGetName(LtImage image);
LI_EXPORT LtStatus LiImageDup(LtImage image, LtImage *copy);
