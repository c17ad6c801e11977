// The EXR driver's one state for the process: the output stream, the
// window and float pixels of the image being collected, and the settings
// a write uses.
#pragma once

#include "lidrvexr.h"

#include <cstdio>
#include <vector>

struct RlExrState
{
    // The stream the writer writes to; not owned.
    FILE *file = nullptr;
    LtInt32 x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    // Width x height pixels of three floats, rows top first; empty when no
    // image is begun.
    std::vector<float> pixels;
    bool begun = false;
    LtNat32 compression = 4;
    LtNat32 channels = 0;
    LtNat32 layout = 0;
    LtNat32 tileWidth = 100, tileHeight = 100;
};

constexpr LtStatus kRlExrRefused = 0x40000002;
constexpr LtStatus kRlExrNoMemory = 0x40000006;
constexpr LtStatus kRlExrBadValue = 2;
constexpr LtStatus kRlExrBadCode = 18;
constexpr LtStatus kRlExrUnsupported = 256;
constexpr LtStatus kRlExrOtherType = 0x102;

// The process's state, or none outside initialise and terminate.
RlExrState *RlExrStateGet();

// The library calls: the collected picture written to the stream at its
// position in the state's layout and settings, a probe of an image's
// stream and the read of its pixels. 0 or 0x40000002.
LtStatus RlExrWrite(RlExrState *s);
LtStatus RlExrProbe(LtImage image);
LtStatus RlExrRead(LtImage image);

// The driver callbacks.
LtStatus RlExrImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1);
LtStatus RlExrImageEnd();
LtStatus RlExrScanRGBNat8(LtInt32 row, const unsigned char *rgb);
LtStatus RlExrScanRGBFloat(LtInt32 row, const double *rgb);
LtStatus RlExrScanRGBAFloat(LtInt32 row, const double *rgba);
LtStatus RlExrControlSet(LtNat32 code, const LtData *value);
LtStatus RlExrControlGet(LtNat32 code, LtData *value);
