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
#include <string>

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
    // The error code of an answer that shows the file on the server is no
    // longer the one that was opened.
    static constexpr int kChangedError = -4;
    // The error code of a size query, asked for a file to be read by
    // ranges, that the server answered with the whole file.
    static constexpr int kNoRangesError = -5;
    // What a download's error code means for its file (LcUFileURL::ERemoteFailure).
    static int FailureOf(int error);
    // Whether a download that failed with this error may succeed when asked
    // again: a refused or broken connection, a server error (5xx), a
    // request timeout or too many requests (408, 429), or an answer cut
    // short. A wrong answer is not retried: it would come again. A missing file, a changed file or a stall is not retried.
    static int IsRetryable(int error);

    // A failed request (a block download, the size query or a whole-file
    // download) whose error IsRetryable is asked again, up to attempts times
    // in all, waiting firstDelayMs before the second attempt and twice as
    // long before each later one, so that a server that drops a request now
    // and then does not fail the document. Tests shorten the waits.
    static constexpr int kDefaultAttempts = 3;
    static constexpr unsigned kDefaultRetryDelayMs = 200;
    static void SetRetryPolicy(int attempts, unsigned firstDelayMs);
    static int GetRetryAttempts();
    // The wait before attempt number attempt (1 for the second attempt).
    static unsigned GetRetryDelayMs(int attempt);

    static int Initialise();
    static int Terminate();

    static void *OpenConnection();
    static void CloseConnection(void *connection);

    // Asks for byte 0 alone. 1 and the size for a 206 answer whose
    // Content-Range is exactly "bytes 0-0/SIZE" (SIZE > 0), for a 416 answer
    // naming an empty file ("bytes */0"), or, from a server that ignores
    // ranges, for a final status of 100, 200, 201 or 202 with a well-formed
    // Content-Length. The body is never read.
    // validator (optional) receives what identifies this version of the
    // file: its ETag when the server gives a strong one, else its
    // Last-Modified date, else nothing. Retried as the retry policy says.
    // With needRanges, a server that ignores ranges fails the query
    // (kNoRangesError): the file is to be read block by block.
    // A thread with a wait hook (SetWaitHook) runs the query on a thread of
    // its own and waits for it as for a whole-file download; a hook that
    // answers 0 cancels it. The error of the last attempt stays for
    // GetLastError.
    static int QuerySize(const char *url, uint64_t *size, std::string *validator = nullptr,
                         int needRanges = 0);

    // The error code of this thread's last size query or whole-file
    // download, or of the block download that failed a file it reads (0
    // when none failed since the last query), with the URL asked (optional)
    // and how long the failed attempt ran (optional). SetLastError is for
    // the block cache, which hears of a block's failure on this thread.
    static int GetLastError(std::string *url = nullptr, uint64_t *elapsedMs = nullptr);
    static void SetLastError(const char *url, int error, uint64_t elapsedMs);
    // An error code in words, for a message that says why a file cannot be
    // read: "the server answered 404 Not Found", "the server does not serve
    // byte ranges", "the server timed out after 61 s" (with elapsedMs)...
    static std::string DescribeError(int error, uint64_t elapsedMs = 0);

    // Downloads bytes offset to offset + areaCount * areaSize - 1 of a file of
    // fileSize bytes, clipped at the end of the file, into the areas in turn
    // (each areaSize bytes). 1 with *received only for a 206 answer whose
    // Content-Range names exactly the asked range (and the file size, when the
    // server gives it) and whose body holds exactly that many bytes; a
    // Content-Range naming another size fails with kChangedError. *error
    // receives a curl or HTTP code. With cancel given, the download ends early
    // (a cancel error) once *cancel differs from generation. With a validator
    // (from QuerySize), the range is asked only of that version of the file
    // (If-Range): a whole-file answer, or an answer naming another ETag or
    // date, fails with kChangedError.
    // The transfer must go at least at the speed floor (GetSpeedFloor) or it
    // ends as stalled: its deadline is a fixed allowance plus its length at
    // that speed.
    static int DownloadRange(void *connection, const char *url, uint64_t offset, uint32_t areaSize,
                             unsigned char *const *areas, uint32_t areaCount, uint64_t fileSize,
                             uint32_t *received, int *error, const std::atomic<unsigned> *cancel = nullptr,
                             unsigned generation = 0, const char *validator = nullptr);

    // A range download that has not finished within kDeadlineAllowanceMs
    // plus its length at this many bytes a second has stalled. The default
    // ends a 1 MB run after about two minutes; tests set it high and the
    // allowance small so that a trickling server stalls at once.
    static constexpr unsigned kDefaultSpeedFloor = 10240;
    static constexpr unsigned kDefaultDeadlineAllowanceMs = 20000;
    static void SetSpeedFloor(unsigned bytesPerSecond, unsigned allowanceMs);
    static unsigned GetSpeedFloor();
    // The deadline of a range download of length bytes, in milliseconds.
    static uint64_t RangeDeadlineMs(uint64_t length);

    // Downloads the whole file into the open descriptor fd. 1 only for a 200
    // answer whose body was complete (as long as its Content-Length says).
    // The transfer runs on a thread of its own while the calling thread
    // waits for it in slices of kWaitSliceMs; after each slice the calling
    // thread reports progress (0 at the start, done / total as data arrive,
    // 1 at the end) and runs its wait hook (SetWaitHook), so progress
    // objects and windows are only ever touched by the thread that asked.
    // A progress or wait hook answer of 0 cancels the download (a cancel
    // error).
    // The download has the deadlines of a range download: it has stalled
    // (a stall error) once it has run longer than RangeDeadlineMs of the
    // size the server announced (of the bytes received so far when it
    // announced none), or received nothing for the stall limit. Retried as
    // the retry policy says, each attempt writing fd from its start; a
    // cancel or a stall is not retried. *error (optional) receives the last
    // attempt's curl or HTTP code (0 on success).
    static int DownloadFile(const char *url, int fd, LcUProgress *progress, int *error = nullptr);

    // How long a thread waiting for a whole-file download sleeps before it
    // looks again: short enough for a window to repaint smoothly and a
    // cancel to be felt at once, long enough to cost nothing.
    static constexpr unsigned kWaitSliceMs = 40;
    // What a waiting thread runs after each slice, for that thread only (a
    // user-interface thread pumps its events there); none to remove it.
    // The hook answers 0 to cancel what the thread waits for, else 1.
    // Answers the hook it replaces, with its data in *oldData.
    using WaitHook = int (*)(void *data);
    // Runs this thread's wait hook, if any: 1 when there is none or it
    // answered to go on, 0 when it cancelled. For the block cache, whose
    // waiting thread waits in slices too.
    static int RunWaitHook();
    static int HasWaitHook();
    static WaitHook SetWaitHook(WaitHook hook, void *data, void **oldData = nullptr);

    // The clock of the whole-file deadlines, in milliseconds (none: the
    // monotonic clock); tests move time by hand.
    using Clock = uint64_t (*)();
    static void SetClock(Clock clock);
    static uint64_t NowMs();

private:
    // One attempt each; *error receives a curl or HTTP code for IsRetryable
    // (-2 no complete answer, -3 a wrong one, -1 a local failure).
    static int QuerySizeOnce(const char *url, uint64_t *size, std::string *validator, int needRanges,
                             int *error);
    static int DownloadFileOnce(const char *url, int fd, LcUProgress *progress, int *error);
};
