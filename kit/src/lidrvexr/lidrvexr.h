// The kit's EXR image driver (module 157, "lidrvexr") over OpenEXR's RGBA
// interface: an output driver that collects each image's rows as 32-bit
// floats and writes them, at the image's end, as one OpenEXR file of half
// floats (scan lines or tiles) in its output file, and an input driver
// that reads OpenEXR files into high-dynamic-range kit images of 32-bit
// float RGB pixels.
#pragma once

#include "lidriver.h"

enum : LtNat32
{
    RL_EXR_MODULE = 157,
    // The module's own controls: channel selection (0 RGB, 1 luminance,
    // 2 luminance and chroma), layout (0 scan lines, 1 tiles), tile width
    // and tile height.
    RL_EXR_CONTROL_CHANNELS = 0x9D0001,
    RL_EXR_CONTROL_LAYOUT = 0x9D0002,
    RL_EXR_CONTROL_TILE_WIDTH = 0x9D0003,
    RL_EXR_CONTROL_TILE_HEIGHT = 0x9D0004,
    // The kit's compression control (0 none, 1 run-length, 3 zlib in 16
    // lines, 4 zlib by line, 5 wavelet, 6 lossy 24-bit float).
    RL_EXR_CONTROL_COMPRESSION = 0x1A001C
};

// The module's entry; the same entry makes its driver (LiDriverCreate).
LI_EXPORT LtStatus LiEntryDriverExr(LtNat32 query, LtData *answer);
