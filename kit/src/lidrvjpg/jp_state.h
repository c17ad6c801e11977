// The JPEG driver's one state record and the library hooks it installs.
//
// Errors of the library end in a longjmp to the state's jump buffer, which
// every operation arms with setjmp before its first library call: the
// functions that arm it hold no object with a destructor, and whatever
// they change after arming and read after a jump is volatile.
#pragma once

#include "lidrvjpg.h"

struct _LtDriver;

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// The library's standard error manager with the kit's error exit and
// message hooks, the jump buffer an error returns to, and the silent flag
// (nonzero: the hooks post nothing).
struct RlJpgErrorManager
{
    jpeg_error_mgr base;
    jmp_buf jump;
    LtInt32 silent;
};

struct RlJpgState
{
    // The stream the writer writes to; not owned. None means stdout.
    FILE *file;
    _LtDriver *driver;
    RlJpgErrorManager error;
    LtNat32 quality;
    LtNat32 smoothing;
    LtBoolean rewind;
    jpeg_compress_struct compress;
    jpeg_decompress_struct decompress;
    // Whether the writer's compression object is open (ImageBegin to
    // ImageEnd).
    bool writing;
};

// The quality, smoothing and rewind defaults of a new state.
constexpr LtNat32 kRlJpgDefaultQuality = 85;
constexpr LtNat32 kRlJpgDefaultSmoothing = 0;
// The largest width or height a JPEG frame header can carry.
constexpr int64_t kRlJpgMaxSide = 65535;
// The answers for a missing file or an impossible size, and for a library
// error.
constexpr LtStatus kRlJpgRefused = 0x40000002;
constexpr LtStatus kRlJpgFailed = 2;
// The decompressor's working memory: at least 64 MB, else eight times the
// bytes of the image it fills (a progressive stream of the image's own size
// needs about two bytes a sample).
constexpr size_t kRlJpgMinWorkBytes = size_t{64} << 20;
constexpr size_t kRlJpgWorkPerImageByte = 8;

// The process's state, or none before initialise and after terminate.
RlJpgState *RlJpgStateGet();

// Re-installs the error manager (kit hooks over the library's standard
// one) with the silent flag; returns it for the library object's err.
jpeg_error_mgr *RlJpgErrorInstall(RlJpgState *s, bool silent);

// Sets up the state's compression object for width x height RGB rows:
// library defaults, the quality with forced baseline tables, the
// smoothing factor; starts compression with all tables and writes the
// driver title, when there is one, as a comment marker. The object is
// created and given its destination by the caller.
void RlJpgCompressStart(RlJpgState *s, JDIMENSION width, JDIMENSION height);

// The driver callbacks of the writer and the reader.
LtStatus RlJpgImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1);
LtStatus RlJpgScanRGBNat8(LtInt32 row, const unsigned char *rgb);
LtStatus RlJpgImageEnd();
LtStatus RlJpgInputTest(LtImage image);
LtStatus RlJpgInputData(LtImage image);
