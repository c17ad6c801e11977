// libtiff's client handle over a C stream the caller owns: reads, writes
// and seeks go through the stream, offsets count from where the stream
// stood when the handle was opened (so a TIFF can follow other data), and
// closing the handle leaves the stream open. Warnings and errors of the
// library are not printed: an error only marks the handle failed.
#pragma once

#include <cstdio>

#include <tiffio.h>

struct RlTifStream
{
    FILE *file = nullptr;
    off_t base = 0;
    // The end of what was written, where a writer leaves the stream.
    off_t end = 0;
    bool failed = false;
};

// Opens libtiff over the stream in mode "r" or "w"; none when libtiff
// refuses the stream's contents.
TIFF *RlTifOpen(RlTifStream *stream, const char *mode);
