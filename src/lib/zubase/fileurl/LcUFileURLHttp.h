#pragma once
// LcUFileURLHttp: the HTTP and HTTPS transfers of the file URL layer, over
// libcurl: the size query (a GET of the first byte, stopped once its headers
// are in), the download of one block with a range request, and the download
// of a whole file. Every request names itself "Tarnwick-Skyrail", verifies
// TLS peers, takes proxies from the usual environment variables and follows
// at most a few redirects, to http and https only.
//
// A connection is an opaque pointer owned by the caller; each download
// worker keeps its own, so the transfers of one worker reuse its connection.
#include <atomic>
#include <cstdint>

class LcUProgress;

class LcUFileURLHttp
{
public:
    static constexpr const char *kUserAgent = "Tarnwick-Skyrail";
    // A transfer that receives nothing for this long has stalled and ends.
    static constexpr unsigned kDefaultStallLimitSeconds = 60;

    // The stall limit of every later transfer (0: the default); tests shorten it.
    static void SetStallLimit(unsigned seconds);
    static unsigned GetStallLimit();
    // Whether a download's error code says that it stalled, or that it was
    // cancelled through its generation.
    static int IsStallError(int error);
    static int IsCancelError(int error);

    static int Initialise();
    static int Terminate();

    static void *OpenConnection();
    static void CloseConnection(void *connection);

    // Asks for byte 0 alone. 1 and the size for a 206 answer whose
    // Content-Range is exactly "bytes 0-0/SIZE" (SIZE > 0), for a 416 answer
    // naming an empty file ("bytes */0"), or, from a server that ignores
    // ranges, for a final status of 100, 200, 201 or 202 with a well-formed
    // Content-Length. The body is never read.
    static int QuerySize(const char *url, uint64_t *size);

    // Downloads bytes offset to offset + areaCount * areaSize - 1 of a file of
    // fileSize bytes, clipped at the end of the file, into the areas in turn
    // (each areaSize bytes). 1 with *received only for a 206 answer whose
    // Content-Range names exactly the asked range (and the file size, when the
    // server gives it) and whose body holds exactly that many bytes. *error
    // receives a curl or HTTP code. With cancel given, the download ends early
    // (a cancel error) once *cancel differs from generation.
    static int DownloadRange(void *connection, const char *url, uint64_t offset, uint32_t areaSize,
                             unsigned char *const *areas, uint32_t areaCount, uint64_t fileSize,
                             uint32_t *received, int *error, const std::atomic<unsigned> *cancel = nullptr,
                             unsigned generation = 0);

    // Downloads the whole file into the open descriptor fd. 1 only for a 200
    // answer whose body was complete (as long as its Content-Length says).
    // progress receives 0 at the start, done / total as data arrive and 1 at the
    // end; its answers are ignored.
    static int DownloadFile(const char *url, int fd, LcUProgress *progress);
};
