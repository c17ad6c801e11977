/*
 * Lets libtiff work on a C stream that may already hold other data. RlTifOpen notes the current
 * position as the base, and Seek and Size translate between file positions and offsets from it.
 * The same RlTifStream serves as client handle and as the error handler's user data, so it must
 * outlive the TIFF handle.
 */
#include "tf_stream.h"

#include <sys/types.h>

namespace
{

constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;

RlTifStream *Of(thandle_t handle)
{
    return static_cast<RlTifStream *>(handle);
}

tmsize_t Read(thandle_t handle, void *data, tmsize_t size)
{
    return size <= 0 ? 0 : static_cast<tmsize_t>(std::fread(data, 1, size_t(size), Of(handle)->file));
}

tmsize_t Write(thandle_t handle, void *data, tmsize_t size)
{
    RlTifStream *s = Of(handle);
    // A negative size would turn into a huge size_t.
    if (size <= 0)
        return 0;
    const size_t written = std::fwrite(data, 1, size_t(size), s->file);
    const off_t at = ftello(s->file);
    // The end only moves forward: after a picture reaching 900, a header rewrite ending at 108
    // leaves it at 900.
    if (at > s->end)
        s->end = at;
    return static_cast<tmsize_t>(written);
}

toff_t Seek(thandle_t handle, toff_t offset, int whence)
{
    RlTifStream *s = Of(handle);
    off_t to = static_cast<off_t>(offset);
    // Only absolute offsets need the base: with base 100, offset 8 seeks to 108 and returns 8.
    if (whence == SEEK_SET)
        to += s->base;
    if (fseeko(s->file, to, whence) != 0)
        return static_cast<toff_t>(-1);
    const off_t at = ftello(s->file);
    return at < s->base ? static_cast<toff_t>(-1) : static_cast<toff_t>(at - s->base);
}

int Close(thandle_t)
{
    return 0;
}

toff_t Size(thandle_t handle)
{
    RlTifStream *s = Of(handle);
    const off_t at = ftello(s->file);
    if (at < 0 || fseeko(s->file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(s->file);
    // libtiff expects a size query to leave the position alone.
    fseeko(s->file, at, SEEK_SET);
    return end > s->base ? static_cast<toff_t>(end - s->base) : 0;
}

int Map(thandle_t, void **, toff_t *)
{
    return 0;
}

void Unmap(thandle_t, void *, toff_t) {}

int Quiet(TIFF *, void *user, const char *, const char *, va_list)
{
    if (user)
        static_cast<RlTifStream *>(user)->failed = true;
    // Nonzero stops libtiff from going on to its global handler, which would print.
    return 1;
}

int Silent(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

} // namespace

TIFF *RlTifOpen(RlTifStream *stream, const char *mode)
{
    const off_t at = ftello(stream->file);
    // A stream that cannot tell its position counts from 0.
    stream->base = stream->end = at < 0 ? 0 : at;
    stream->failed = false;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    // A hostile file cannot make libtiff take more than this at once.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    // "m": no memory mapping, the stream is read through its own calls.
    const char *full = mode[0] == 'r' ? "rm" : "wm";
    TIFF *tiff =
        TIFFClientOpenExt("stream", full, stream, Read, Write, Seek, Close, Size, Map, Unmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}
