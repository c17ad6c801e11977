// The kit's TIFF image driver (module 40, "lidrvtif") over libtiff: an
// output driver that writes every image sent to it as one baseline RGB
// TIFF (8 bits a sample, uncompressed strips, the driver title as the
// image description) in its output file, and an input driver that reads
// any TIFF libtiff can turn into RGBA rows into a kit image.
#pragma once

#include "lidriver.h"

enum : LtNat32
{
    RL_TIF_MODULE = 40
};

// The module's entry; the same entry makes its driver (LiDriverCreate).
LI_EXPORT LtStatus LiEntryDriverTif(LtNat32 query, LtData *answer);

// The reader's two steps, which other drivers of TIFF-based files call on
// an image whose source stream is set. The probe answers 0 and sets the
// image's width and height for a TIFF within the kit's image limits, else
// 2 without a diagnostic; the stream is rewound first. The reader fills
// the image (its pixels allocated when it has none) through the image
// driver: 0, 2 for a file libtiff cannot decode, or the allocation's
// status.
LI_EXPORT LtStatus LiDriverTifInputTest(LtImage image);
LI_EXPORT LtStatus LiDriverTifInputData(LtImage image);
