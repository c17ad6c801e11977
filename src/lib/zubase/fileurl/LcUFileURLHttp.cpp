// HTTP and HTTPS transfers of the file URL layer over libcurl.
#include "fileurl/LcUFileURLHttp.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "chunk/LcUProgress.h"
#include "fileurl/LcUFileURL.h"

namespace
{

std::mutex s_init_lock;
int s_init_count = 0;
std::atomic<unsigned> s_stall_limit{LcUFileURLHttp::kDefaultStallLimitSeconds};
std::atomic<unsigned> s_speed_floor{LcUFileURLHttp::kDefaultSpeedFloor};
std::atomic<unsigned> s_deadline_allowance_ms{LcUFileURLHttp::kDefaultDeadlineAllowanceMs};
std::atomic<int> s_retry_attempts{LcUFileURLHttp::kDefaultAttempts};
std::atomic<unsigned> s_retry_delay_ms{LcUFileURLHttp::kDefaultRetryDelayMs};
// The wait before a retry never grows beyond this, whatever the attempt.
constexpr unsigned kMaxRetryDelayMs = 10000;

std::string_view Trim(std::string_view v)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
        v.remove_suffix(1);
    return v;
}

int ParseU64(std::string_view v, uint64_t *out)
{
    v = Trim(v);
    if (v.empty())
        return 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

int HeaderIs(std::string_view line, std::string_view name, std::string_view *value)
{
    if (line.size() <= name.size() || line[name.size()] != ':')
        return 0;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower((unsigned char)line[i]) != std::tolower((unsigned char)name[i]))
            return 0;
    *value = Trim(line.substr(name.size() + 1));
    return 1;
}

// The total of a Content-Range value that is prefix followed by nothing but
// decimal digits; 0 for anything else.
int RangeTotal(std::string_view value, std::string_view prefix, uint64_t *total)
{
    if (value.size() <= prefix.size() || value.compare(0, prefix.size(), prefix) != 0)
        return 0;
    std::string_view digits = value.substr(prefix.size());
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), *total);
    return r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

// The headers of the response being received; reset by each status line, so
// only the final response of a redirect chain or 100-continue counts.
struct Headers
{
    int m_status = 0;
    int m_has_length = 0;
    int m_length_ok = 0;
    uint64_t m_length = 0;
    int m_has_range = 0;
    std::string m_range;
    int m_complete = 0;    // the final response's headers are all in
    int m_stop_at_end = 0; // abort the transfer once they are
    std::string m_etag;
    std::string m_last_modified;
};

size_t OnHeader(char *text, size_t size, size_t count, void *user)
{
    Headers *h = static_cast<Headers *>(user);
    size_t n = size * count;
    std::string_view line(text, n);
    if (line.compare(0, 5, "HTTP/") == 0) {
        const int stop = h->m_stop_at_end;
        *h = Headers();
        h->m_stop_at_end = stop;
        size_t sp = line.find(' ');
        uint64_t code = 0;
        if (sp != std::string_view::npos && line.size() >= sp + 4 && ParseU64(line.substr(sp + 1, 3), &code))
            h->m_status = int(code);
        return n;
    }
    std::string_view value;
    if (HeaderIs(line, "Content-Length", &value)) {
        h->m_has_length = 1;
        h->m_length_ok = ParseU64(value, &h->m_length);
    } else if (HeaderIs(line, "Content-Range", &value)) {
        h->m_has_range = 1;
        h->m_range.assign(value);
    } else if (HeaderIs(line, "ETag", &value)) {
        h->m_etag.assign(value);
    } else if (HeaderIs(line, "Last-Modified", &value)) {
        h->m_last_modified.assign(value);
    } else if (Trim(line).empty()) {
        // End of one response's headers: interim and redirect answers go on.
        int interim = h->m_status >= 100 && h->m_status < 200;
        int redirect = h->m_status >= 300 && h->m_status < 400;
        if (!interim && !redirect) {
            h->m_complete = 1;
            if (h->m_stop_at_end)
                return 0;
        }
    }
    return n;
}

// What identifies the version of the file an answer comes from: a strong
// ETag, else the Last-Modified date, else nothing. A weak ETag may not be
// used to ask for a range.
std::string ValidatorOf(const Headers &headers)
{
    if (!headers.m_etag.empty() && headers.m_etag.compare(0, 2, "W/") != 0)
        return headers.m_etag;
    return headers.m_last_modified;
}

// Whether an answer's own ETag or date contradicts the validator of the
// open; an answer that names neither is taken as it is.
int ContradictsValidator(const Headers &headers, std::string_view validator)
{
    if (validator.empty())
        return 0;
    if (validator.front() == '"')
        return !headers.m_etag.empty() && headers.m_etag != validator;
    return !headers.m_last_modified.empty() && headers.m_last_modified != validator;
}

void CommonOptions(CURL *curl, const char *url, Headers *headers)
{
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, LcUFileURLHttp::kUserAgent);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server ends the transfer rather than blocking a worker forever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(s_stall_limit.load()));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, headers);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, nullptr);
}

// Scatters a range's body over equal data areas, refusing bytes past them.
struct BlockSink
{
    unsigned char *const *m_areas;
    uint32_t m_area_size;
    uint64_t m_capacity;
    uint64_t m_received = 0;
    int m_overflow = 0;
};

size_t OnBlockData(char *data, size_t size, size_t count, void *user)
{
    BlockSink *sink = static_cast<BlockSink *>(user);
    size_t n = size * count;
    if (n > sink->m_capacity - sink->m_received) {
        sink->m_overflow = 1;
        return 0;
    }
    size_t done = 0;
    while (done < n) {
        uint64_t area = sink->m_received / sink->m_area_size;
        uint32_t at = uint32_t(sink->m_received % sink->m_area_size);
        size_t piece = std::min<size_t>(n - done, sink->m_area_size - at);
        memcpy(sink->m_areas[area] + at, data + done, piece);
        done += piece;
        sink->m_received += piece;
    }
    return n;
}

size_t OnDiscard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// Ends a block download once its handle's generation has moved on.
struct CancelCheck
{
    const std::atomic<unsigned> *m_generation;
    unsigned m_expected;
};

int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const CancelCheck *check = static_cast<const CancelCheck *>(user);
    return check->m_generation->load() != check->m_expected;
}

std::atomic<LcUFileURLHttp::Clock> s_clock{nullptr};
thread_local LcUFileURLHttp::WaitHook t_wait_hook = nullptr;
thread_local void *t_wait_data = nullptr;
thread_local int t_last_error = 0;
thread_local uint64_t t_last_elapsed_ms = 0;
thread_local std::string t_last_url;

// Ends a transfer once its flag is set (a cancel by the waiting thread).
int OnCancelFlag(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<int> *>(user)->load() ? 1 : 0;
}

// Runs curl's transfer on a thread of its own while this thread waits for
// it in slices of kWaitSliceMs. After each slice report (when given) and
// the thread's wait hook run; once either answered 0, *cancel is set, which
// the transfer's progress function turns into its end. The waiting thread
// goes on running its hook until the transfer has ended.
CURLcode PerformWaiting(CURL *curl, std::atomic<int> *cancel, const std::function<int()> &report)
{
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    CURLcode rc = CURLE_OK;
    std::thread transfer([&] {
        const CURLcode result = curl_easy_perform(curl);
        std::lock_guard<std::mutex> guard(lock);
        rc = result;
        finished = true;
        ended.notify_all();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            if (ended.wait_for(guard, std::chrono::milliseconds(LcUFileURLHttp::kWaitSliceMs),
                               [&] { return finished; }))
                break;
        }
        if (!cancel->load() && report && !report())
            cancel->store(1);
        if (t_wait_hook && !t_wait_hook(t_wait_data))
            cancel->store(1);
    }
    transfer.join();
    return rc;
}

// The reason phrase of the statuses a file server answers with.
const char *ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 410:
        return "Gone";
    case 412:
        return "Precondition Failed";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return nullptr;
    }
}

// What a whole-file download's transfer thread and the thread waiting for
// it share: counts and flags only, so the waiting thread alone touches
// progress objects.
struct FileSink
{
    int m_fd;
    Headers *m_headers;
    std::atomic<uint64_t> m_written{0};
    std::atomic<uint64_t> m_announced{0};
    int m_failed = 0;
    // Set by the waiting thread when its progress answered 0.
    std::atomic<int> m_cancel{0};
    // Set by the transfer when it passed its deadline.
    std::atomic<int> m_late{0};
    uint64_t m_start_ms = 0;
};

size_t OnFileData(char *data, size_t size, size_t count, void *user)
{
    FileSink *sink = static_cast<FileSink *>(user);
    size_t n = size * count;
    if (sink->m_headers->m_status != 200) {
        sink->m_failed = 1;
        return 0;
    }
    if (sink->m_headers->m_length_ok)
        sink->m_announced = sink->m_headers->m_length;
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(sink->m_fd, data + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            sink->m_failed = 1;
            return 0;
        }
        done += size_t(w);
    }
    sink->m_written += n;
    return n;
}

// Ends a whole-file transfer that was cancelled or has passed its deadline:
// the deadline of a range of the announced size, or, while the server
// announced none, of the bytes received so far.
int OnFileProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    FileSink *sink = static_cast<FileSink *>(user);
    if (sink->m_cancel)
        return 1;
    const uint64_t announced = sink->m_announced;
    const uint64_t length = announced ? announced : sink->m_written.load();
    if (LcUFileURLHttp::NowMs() - sink->m_start_ms > LcUFileURLHttp::RangeDeadlineMs(length)) {
        sink->m_late = 1;
        return 1;
    }
    return 0;
}

// The fraction of a download done, 0 while its size is unknown.
double Fraction(const FileSink &sink)
{
    const uint64_t total = sink.m_announced;
    if (!total)
        return 0.0;
    return std::min(1.0, double(sink.m_written.load()) / double(total));
}

} // namespace

void LcUFileURLHttp::SetStallLimit(unsigned seconds)
{
    s_stall_limit = seconds ? seconds : kDefaultStallLimitSeconds;
}

unsigned LcUFileURLHttp::GetStallLimit()
{
    return s_stall_limit;
}

int LcUFileURLHttp::IsStallError(int error)
{
    return error == CURLE_OPERATION_TIMEDOUT;
}

int LcUFileURLHttp::IsCancelError(int error)
{
    return error == CURLE_ABORTED_BY_CALLBACK;
}

int LcUFileURLHttp::FailureOf(int error)
{
    if (error == 0)
        return LcUFileURL::eREMOTE_OK;
    if (IsStallError(error))
        return LcUFileURL::eREMOTE_STALLED;
    if (error == kChangedError)
        return LcUFileURL::eREMOTE_CHANGED;
    return LcUFileURL::eREMOTE_NETWORK;
}

int LcUFileURLHttp::IsRetryable(int error)
{
    switch (error) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case -2: // no status line
    case 408:
    case 429:
        return 1;
    default:
        return error >= 500 && error < 600;
    }
}

void LcUFileURLHttp::SetSpeedFloor(unsigned bytesPerSecond, unsigned allowanceMs)
{
    s_speed_floor = bytesPerSecond ? bytesPerSecond : kDefaultSpeedFloor;
    s_deadline_allowance_ms = allowanceMs;
}

unsigned LcUFileURLHttp::GetSpeedFloor()
{
    return s_speed_floor;
}

uint64_t LcUFileURLHttp::RangeDeadlineMs(uint64_t length)
{
    return s_deadline_allowance_ms + length * 1000 / s_speed_floor;
}

void LcUFileURLHttp::SetRetryPolicy(int attempts, unsigned firstDelayMs)
{
    s_retry_attempts = attempts < 1 ? 1 : attempts;
    s_retry_delay_ms = firstDelayMs;
}

int LcUFileURLHttp::GetRetryAttempts()
{
    return s_retry_attempts;
}

unsigned LcUFileURLHttp::GetRetryDelayMs(int attempt)
{
    uint64_t delay = s_retry_delay_ms;
    for (int i = 1; i < attempt && delay < kMaxRetryDelayMs; ++i)
        delay *= 2;
    return unsigned(std::min<uint64_t>(delay, kMaxRetryDelayMs));
}

int LcUFileURLHttp::Initialise()
{
    std::lock_guard<std::mutex> guard(s_init_lock);
    if (s_init_count++ == 0 && curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        s_init_count = 0;
        return 0;
    }
    return 1;
}

int LcUFileURLHttp::Terminate()
{
    std::lock_guard<std::mutex> guard(s_init_lock);
    if (s_init_count == 0)
        return 0;
    if (--s_init_count == 0)
        curl_global_cleanup();
    return 1;
}

void *LcUFileURLHttp::OpenConnection()
{
    return curl_easy_init();
}

void LcUFileURLHttp::CloseConnection(void *connection)
{
    if (connection)
        curl_easy_cleanup(static_cast<CURL *>(connection));
}

int LcUFileURLHttp::QuerySizeOnce(const char *url, uint64_t *size, std::string *validator, int needRanges,
                                  int *error)
{
    *error = -1;
    CURL *curl = curl_easy_init();
    if (!curl)
        return 0;
    Headers headers;
    headers.m_stop_at_end = 1;
    CommonOptions(curl, url, &headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnDiscard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    // One byte is asked for, so that a server that honours ranges sends one
    // byte of body rather than as much as it can before the connection closes.
    curl_easy_setopt(curl, CURLOPT_RANGE, "0-0");
    // Stopped on purpose once the headers are in (a write error then). A
    // thread that pumps its events while it waits asks from another one.
    std::atomic<int> cancel{0};
    CURLcode rc;
    if (t_wait_hook) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnCancelFlag);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel);
        rc = PerformWaiting(curl, &cancel, nullptr);
    } else
        rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (cancel) {
        *error = int(CURLE_ABORTED_BY_CALLBACK);
        return 0;
    }
    if (!headers.m_complete) {
        *error = rc != CURLE_OK && rc != CURLE_WRITE_ERROR ? int(rc) : -2;
        return 0;
    }
    *error = headers.m_status;
    uint64_t total = 0;
    if (headers.m_status == 206) {
        // "bytes 0-0/SIZE": exactly the byte asked for, of a known size.
        if (!headers.m_has_range || !RangeTotal(headers.m_range, "bytes 0-0/", &total) || total == 0) {
            *error = -3;
            return 0;
        }
        *size = total;
        if (validator)
            *validator = ValidatorOf(headers);
        return 1;
    }
    if (headers.m_status == 416) {
        // Not even byte 0 exists: an empty file, when the answer says so.
        if (!headers.m_has_range || !RangeTotal(headers.m_range, "bytes */", &total) || total != 0) {
            *error = -3;
            return 0;
        }
        return 1;
    }
    // A server that ignores ranges answers with the whole file.
    int accepted = headers.m_status == 100 || headers.m_status == 200 || headers.m_status == 201 ||
                   headers.m_status == 202;
    if (!accepted)
        return 0;
    if (needRanges) {
        *error = kNoRangesError;
        return 0;
    }
    if (!headers.m_has_length || !headers.m_length_ok) {
        *error = -3;
        return 0;
    }
    *size = headers.m_length;
    if (validator)
        *validator = ValidatorOf(headers);
    return 1;
}

int LcUFileURLHttp::QuerySize(const char *url, uint64_t *size, std::string *validator, int needRanges)
{
    if (size)
        *size = 0;
    if (validator)
        validator->clear();
    SetLastError(url, 0, 0);
    if (!url || !size)
        return 0;
    int error = 0;
    const int attempts = GetRetryAttempts();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(GetRetryDelayMs(attempt)));
        const uint64_t start = NowMs();
        if (QuerySizeOnce(url, size, validator, needRanges, &error))
            return 1;
        SetLastError(url, error, NowMs() - start);
        if (!IsRetryable(error))
            break;
    }
    return 0;
}

int LcUFileURLHttp::GetLastError(std::string *url, uint64_t *elapsedMs)
{
    if (url)
        *url = t_last_url;
    if (elapsedMs)
        *elapsedMs = t_last_elapsed_ms;
    return t_last_error;
}

void LcUFileURLHttp::SetLastError(const char *url, int error, uint64_t elapsedMs)
{
    t_last_url = url ? url : "";
    t_last_error = error;
    t_last_elapsed_ms = elapsedMs;
}

std::string LcUFileURLHttp::DescribeError(int error, uint64_t elapsedMs)
{
    if (error >= 100 && error < 1000) {
        const char *reason = ReasonPhrase(error);
        return "the server answered " + std::to_string(error) + (reason ? std::string(" ") + reason : "");
    }
    switch (error) {
    case 0:
        return std::string();
    case kChangedError:
        return "the file changed on the server while it was being read";
    case kNoRangesError:
        return "the server does not serve byte ranges";
    case -1:
        return "a local failure stopped the transfer";
    case -2:
        return "the server closed the connection without an answer";
    case -3:
        return "the server's answer was malformed";
    case CURLE_OPERATION_TIMEDOUT:
        return "the server timed out after " + std::to_string((elapsedMs + 500) / 1000) + " s";
    case CURLE_ABORTED_BY_CALLBACK:
        return "the transfer was cancelled";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "the server's name could not be resolved";
    case CURLE_COULDNT_CONNECT:
        return "the connection to the server was refused";
    default:
        return std::string("the connection failed (") + curl_easy_strerror(CURLcode(error)) + ")";
    }
}

int LcUFileURLHttp::RunWaitHook()
{
    return !t_wait_hook || t_wait_hook(t_wait_data);
}

int LcUFileURLHttp::HasWaitHook()
{
    return t_wait_hook != nullptr;
}

int LcUFileURLHttp::DownloadRange(void *connection, const char *url, uint64_t offset, uint32_t areaSize,
                                  unsigned char *const *areas, uint32_t areaCount, uint64_t fileSize,
                                  uint32_t *received, int *error, const std::atomic<unsigned> *cancel,
                                  unsigned generation, const char *validator)
{
    *received = 0;
    *error = 0;
    CURL *curl = static_cast<CURL *>(connection);
    uint64_t length = uint64_t(areaSize) * areaCount;
    if (!curl || !url || !areas || length == 0 || length > UINT32_MAX || offset >= fileSize) {
        *error = -1;
        return 0;
    }
    for (uint32_t i = 0; i < areaCount; ++i)
        if (!areas[i]) {
            *error = -1;
            return 0;
        }
    uint64_t last = offset + length - 1;
    if (last > fileSize - 1)
        last = fileSize - 1;
    uint64_t expected = last - offset + 1;
    curl_easy_reset(curl);
    Headers headers;
    CommonOptions(curl, url, &headers);
    BlockSink sink{areas, areaSize, expected};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBlockData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, (long)CURL_HTTP_VERSION_1_0);
    // The asked range always runs to the last block's end, as in the request
    // format; the answer is clipped at the end of the file.
    std::string range = std::to_string(offset) + "-" + std::to_string(offset + length - 1);
    curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    struct curl_slist *list = nullptr;
    list = curl_slist_append(list, "Cache-Control: no-cache");
    list = curl_slist_append(list, "Pragma: no-cache");
    list = curl_slist_append(list, "Connection: keep-alive");
    std::string_view opened = validator ? validator : "";
    if (!opened.empty())
        list = curl_slist_append(list, ("If-Range: " + std::string(opened)).c_str());
    // The deadline grows with the length, so that only a server slower than
    // the floor fails; the low-speed limit still ends one that sends nothing.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(RangeDeadlineMs(expected)));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    CancelCheck check{cancel, generation};
    if (cancel) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &check);
    }
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(list);
    // The file on the server is another one now: under If-Range a changed
    // file comes whole (200) with its new ETag or date, and a server that
    // ignores If-Range sends the range with them. A whole file naming the
    // opened version comes from a server that ignores ranges: a wrong
    // answer, not a change.
    if (headers.m_complete && !opened.empty() &&
        (headers.m_status == 412 ||
         ((headers.m_status == 200 || headers.m_status == 206) && ContradictsValidator(headers, opened)))) {
        *error = kChangedError;
        return 0;
    }
    if (rc != CURLE_OK) {
        *error = int(rc);
        return 0;
    }
    if (headers.m_status != 206 || !headers.m_has_range) {
        *error = headers.m_status ? headers.m_status : -2;
        return 0;
    }
    // "bytes first-last/total" naming exactly the range that was asked.
    std::string_view cr = headers.m_range;
    uint64_t first = 0, end = 0, total = 0;
    int ok = cr.compare(0, 6, "bytes ") == 0;
    size_t dash = cr.find('-'), slash = cr.find('/');
    ok = ok && dash != std::string_view::npos && slash != std::string_view::npos && dash < slash &&
         ParseU64(cr.substr(6, dash - 6), &first) && ParseU64(cr.substr(dash + 1, slash - dash - 1), &end);
    if (ok && Trim(cr.substr(slash + 1)) != "*") {
        ok = ParseU64(cr.substr(slash + 1), &total);
        // Another size is another file: one replaced since the open.
        if (ok && total != fileSize) {
            *error = kChangedError;
            return 0;
        }
    }
    if (!ok || first != offset || end != last || sink.m_overflow || sink.m_received != expected) {
        *error = -3;
        return 0;
    }
    *received = uint32_t(sink.m_received);
    return 1;
}

int LcUFileURLHttp::DownloadFileOnce(const char *url, int fd, LcUProgress *progress, int *error)
{
    *error = -1;
    CURL *curl = curl_easy_init();
    if (!curl)
        return 0;
    Headers headers;
    CommonOptions(curl, url, &headers);
    FileSink sink{fd, &headers};
    sink.m_start_ms = NowMs();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnFileData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnFileProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    int go_on = !progress || progress->Progress(0.0);
    if (!go_on) {
        // Cancelled before it began: nothing is asked of the server.
        curl_easy_cleanup(curl);
        *error = int(CURLE_ABORTED_BY_CALLBACK);
        return 0;
    }

    // The transfer on a thread of its own; this thread waits, reports and
    // runs its wait hook until it ends.
    double reported = 0.0;
    const CURLcode rc = PerformWaiting(curl, &sink.m_cancel, [&] {
        const double fraction = Fraction(sink);
        if (progress && go_on && fraction > reported) {
            reported = fraction;
            go_on = progress->Progress(fraction);
        }
        return go_on;
    });
    curl_easy_cleanup(curl);

    if (sink.m_cancel)
        *error = int(CURLE_ABORTED_BY_CALLBACK);
    else if (sink.m_late)
        *error = int(CURLE_OPERATION_TIMEDOUT);
    else if (headers.m_complete && headers.m_status != 200)
        *error = headers.m_status;
    else if (sink.m_failed)
        *error = -1; // the local file refused the bytes: asking again would not help
    else if (rc != CURLE_OK)
        *error = int(rc);
    else if (headers.m_has_length && (!headers.m_length_ok || headers.m_length != sink.m_written))
        *error = headers.m_length_ok ? int(CURLE_PARTIAL_FILE) : -3;
    else {
        *error = 0;
        if (progress)
            progress->Progress(1.0);
        return 1;
    }
    return 0;
}

int LcUFileURLHttp::DownloadFile(const char *url, int fd, LcUProgress *progress, int *errorOut)
{
    int error = -1;
    if (errorOut)
        *errorOut = error;
    if (!url || fd < 0)
        return 0;
    const int attempts = GetRetryAttempts();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(GetRetryDelayMs(attempt)));
            // The next attempt writes the file from its start.
            if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
                break;
        }
        const uint64_t start = NowMs();
        const int ok = DownloadFileOnce(url, fd, progress, &error);
        SetLastError(url, error, ok ? 0 : NowMs() - start);
        if (errorOut)
            *errorOut = error;
        if (ok)
            return 1;
        if (!IsRetryable(error))
            break;
    }
    return 0;
}

LcUFileURLHttp::WaitHook LcUFileURLHttp::SetWaitHook(WaitHook hook, void *data, void **oldData)
{
    WaitHook old = t_wait_hook;
    if (oldData)
        *oldData = t_wait_data;
    t_wait_hook = hook;
    t_wait_data = hook ? data : nullptr;
    return old;
}

void LcUFileURLHttp::SetClock(Clock clock)
{
    s_clock = clock;
}

uint64_t LcUFileURLHttp::NowMs()
{
    if (Clock clock = s_clock.load())
        return clock();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}
