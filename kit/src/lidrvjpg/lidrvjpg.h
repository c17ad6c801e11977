// The kit's JPEG image driver (module 79, "lidrvjpg"): an output driver
// that turns every image sent to it into one JFIF stream in its output
// file, an input driver that recognises JPEG files and decodes them into a
// kit image through the image-drawing driver, and an in-memory codec that
// the archive layer uses as image codec 3. All coding is libjpeg-turbo's.
//
// One driver state exists per process, so nothing here is re-entrant: a
// write runs from ImageBegin to ImageEnd, a read or an in-memory operation
// within one call, and no two may overlap.
#pragma once

#include "lidriver.h"

// Codes of the module (number 79).
enum : LtNat32
{
    RL_JPG_MODULE = 79,
    // The module's own controls: the quality (0 to 100, default 85), the
    // input smoothing factor (0 to 100, default 0) and whether the output
    // file is rewound before each image (default true).
    RL_JPG_CONTROL_QUALITY = 0x4F0001,
    RL_JPG_CONTROL_SMOOTHING = 0x4F0002,
    RL_JPG_CONTROL_REWIND = 0x4F0003,
    // The driver's output file (a FILE pointer; none is standard output).
    RL_JPG_CONTROL_FILE = 0x1A000D,
    RL_JPG_CONTROL_FILE_SUFFIX = 0x1A0003,
    // The callback codes that hand out the in-memory codec.
    RL_JPG_CB_DECOMPRESS = 0x4F0400,
    RL_JPG_CB_COMPRESS = 0x4F0401,
    // The diagnostic every message of the library is posted as.
    RL_JPG_MESSAGE = 793
};

// The module's entry; the same entry makes its driver (LiDriverCreate).
LI_EXPORT LtStatus LiEntryDriverJPG(LtNat32 query, LtData *answer);

// Compresses the image's width x height pixels (the first three bytes of
// each pixel as R, G, B) into a new buffer of the kit allocator, which the
// caller releases with LiDeallocate. Both outputs are cleared first. 0 on
// success; 0x40000002 for a width or height of 0 or above 65535 or pixels
// of fewer than three bytes; 2 for a library error or a row the library
// did not take (nothing is handed out then).
LI_EXPORT LtStatus LiDriverJPGCompress(LtImage image, void **out_data, LtNat32 *out_size);

// Decodes size bytes of a JPEG stream into the image, whose width and
// height are set (its pixels are allocated when it has none). Only the
// rows and columns that both the stream and the image have are written; a
// truncated stream ends where its data end. 0 on success; 2 for a stream
// the library cannot decode; the allocation's status when pixels cannot
// be allocated; 0x40000002 for pixels of fewer than three bytes.
LI_EXPORT LtStatus LiDriverJPGDecompress(const void *data, LtNat32 size, LtImage image);
