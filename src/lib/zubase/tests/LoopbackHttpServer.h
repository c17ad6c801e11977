// LoopbackHttpServer: an HTTP server on 127.0.0.1 for tests of remote reads.
//
// It serves one document at "/doc.tkd" and answers byte ranges itself, the
// way a correct server does (status 206 and a Content-Range naming exactly the
// bytes sent), so that a test sees every range request and can count them,
// and the body bytes it sent. A request for byte 0 alone is how a client asks
// for the size; those are counted apart from the block ranges.
// Tests add routes of their own through Raw() before Start(); ServeRange can
// answer those with deliberate faults (shifted bytes, a connection closed
// half way) in every range but the size query's.
//
// A fault plan (SetFaultPlan) makes the document's block ranges fail on
// purpose, by their number in arrival order: an error status, a connection
// closed before the body, or a body that trickles. With a version
// (SetVersion) every answer names the file's ETag and date, and a range
// asked If-Range of another version gets the whole file, as a correct server
// answers; SwapBody replaces the file and its version while clients read,
// and SetFaultsWithin fails the ranges of one part of the file (or replaces
// the file at the first of them).
//
// FreezeAfter makes the server stop answering the document after some
// requests: later ones are held, unanswered, until Thaw or the server's
// end, as a server that hangs does. A block range planned to fail with
// eHOLD is held the same way, so that a server can hang on one part of the
// file only (SetFaultsWithin). SetIgnoreRanges makes it answer every
// request with the whole file (status 200), as a server that does not
// serve byte ranges does.
//
// Start() returns only once the server accepts connections, so that stopping
// it in the destructor never races with the listening loop's start.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class LoopbackHttpServer
{
public:
    static constexpr std::uint64_t kBlock = 65536;

    // How ServeRange answers a range request.
    enum EFault
    {
        eCORRECT = 0,
        eSHIFTED = 1,     // the next range's bytes under this range's Content-Range
        eCLOSE_EARLY = 2, // announces the whole range and closes after half of it
        eERROR_500 = 3,   // "500 Internal Server Error" with a small page
        eNOT_FOUND = 4,   // "404 Not Found"
        eDROP = 5,        // announces the range and closes before any byte of it
        eTRICKLE = 6,     // sends the range a byte every kTrickleMs
        eERROR_429 = 7,   // "429 Too Many Requests"
        eHOLD = 8         // held unanswered until Thaw, then answered correctly
    };
    static constexpr int kTrickleMs = 50;

    explicit LoopbackHttpServer(std::string body) : m_body(std::move(body))
    {
        // The handlers answer ranges themselves: the library's own range
        // handling is switched off by forgetting the parsed ranges before
        // routing.
        m_server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
            const_cast<httplib::Request &>(req).ranges.clear();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_server.Get("/doc.tkd", [this](const httplib::Request &req, httplib::Response &res) {
            ServeRange(req, res, eCORRECT);
        });
    }

    ~LoopbackHttpServer()
    {
        m_stopping = true;
        Thaw();
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    // For routes of a test's own; only before Start.
    httplib::Server &Raw() { return m_server; }

    // Binds to a free port and runs the server on a thread of its own; 1 once
    // it accepts connections, 0 when it could not bind or listen.
    int Start()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return 0;
        m_thread = std::thread([this] {
            m_server.listen_after_bind();
            m_listen_returned = true;
        });
        while (!m_server.is_running() && !m_listen_returned)
            std::this_thread::yield();
        return m_server.is_running() ? 1 : 0;
    }

    std::string Url(const char *path = "/doc.tkd") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    const std::string &Body() const { return m_body; }

    // The fault of the document's block range number n (0 for the first
    // after the size queries); eCORRECT for every range without a plan.
    void SetFaultPlan(std::function<EFault(int)> plan)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_plan = std::move(plan);
    }
    // The block ranges that lie inside [from, to) of the file fail with
    // fault. With a replacement instead, the first of them replaces the
    // file and its version (as SwapBody) and is answered from the old one,
    // so that the later ones ask of another version.
    void SetFaultsWithin(std::uint64_t from, std::uint64_t to, EFault fault, std::string replacement = {},
                         std::string etag = {}, std::string lastModified = {})
    {
        auto replaced = std::make_shared<std::atomic<bool>>(false);
        SetFaultPlan([this, from, to, fault, replacement, etag, lastModified, replaced](int n) {
            const auto range = Ranges()[(size_t)n];
            if (range.first < from || range.second >= to)
                return eCORRECT;
            if (!replacement.empty() && !replaced->exchange(true))
                SwapBody(replacement, etag, lastModified);
            return fault;
        });
    }
    // The next count requests for the document, of any kind (size query,
    // whole file or block range), fail with fault (a status, or eDROP: the
    // answer is announced and the connection closed before its body); they
    // are counted by FaultedRequests and nowhere else.
    void SetRequestFaults(int count, EFault fault)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_request_faults = count;
        m_request_fault = fault;
    }
    int FaultedRequests()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_faulted_requests;
    }
    // Requests for the document after the first count are held unanswered
    // until Thaw (0: every one from now on).
    void FreezeAfter(int count)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_freeze_after = m_requests + count;
        m_frozen = true;
    }
    void Thaw()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_frozen = false;
            m_released = true;
        }
        m_thawed.notify_all();
    }
    // Requests held so far by a freeze or a planned hold.
    int HeldRequests()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_held;
    }
    // Every later request for the document is answered with the whole file.
    void SetIgnoreRanges(bool ignore)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_ignore_ranges = ignore;
    }

    // Whole-file requests answered (without a Range header).
    int WholeFileRequests()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_whole_files;
    }

    // The ETag and Last-Modified that every answer names (empty: none).
    void SetVersion(std::string etag, std::string lastModified)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_etag = std::move(etag);
        m_last_modified = std::move(lastModified);
    }
    // Replaces the file and its version, as a new upload does.
    void SwapBody(std::string body, std::string etag, std::string lastModified)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_body = std::move(body);
        m_etag = std::move(etag);
        m_last_modified = std::move(lastModified);
    }

    // Answers a request for the document: the whole body without a Range
    // header, else the range (clipped to the body) with status 206, or 416
    // for a range that cannot be parsed or starts past the end.
    void ServeRange(const httplib::Request &req, httplib::Response &res, EFault fault)
    {
        std::string body, etag, lastModified;
        std::function<EFault(int)> plan;
        EFault forced = eCORRECT;
        bool ignoreRanges = false;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            if (m_frozen && ++m_requests > m_freeze_after) {
                ++m_held;
                m_thawed.wait(guard, [this] { return !m_frozen; });
                if (m_stopping)
                    return;
            } else if (!m_frozen)
                ++m_requests;
            ignoreRanges = m_ignore_ranges;
            body = m_body;
            etag = m_etag;
            lastModified = m_last_modified;
            plan = m_plan;
            if (m_request_faults > 0) {
                --m_request_faults;
                ++m_faulted_requests;
                forced = m_request_fault;
            }
        }
        if (forced != eCORRECT) {
            if (forced == eDROP) {
                res.set_content_provider(body.size(), "application/octet-stream",
                                         [](size_t, size_t, httplib::DataSink &) { return false; });
                return;
            }
            res.status = forced == eERROR_429 ? 429 : forced == eNOT_FOUND ? 404 : 500;
            res.set_content("<html>not now</html>", "text/html");
            return;
        }
        if (!etag.empty())
            res.set_header("ETag", etag);
        if (!lastModified.empty())
            res.set_header("Last-Modified", lastModified);
        // A range asked of another version of the file gets the whole file.
        const bool otherVersion = req.has_header("If-Range") && req.get_header_value("If-Range") != etag &&
                                  req.get_header_value("If-Range") != lastModified;
        if (!req.has_header("Range") || otherVersion || ignoreRanges) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                ++(req.has_header("Range") ? m_whole_for_range : m_whole_files);
            }
            SendCounted(res, body);
            return;
        }
        unsigned long long a = 0, b = 0;
        if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%llu-%llu", &a, &b) != 2 ||
            a >= body.size() || b < a) {
            res.status = 416;
            return;
        }
        int number = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (a == 0 && b == 0)
                ++m_size_probes;
            else {
                number = (int)m_ranges.size();
                m_ranges.emplace_back(a, b);
            }
        }
        // Faults are for block ranges: a size query is answered correctly.
        if (a == 0 && b == 0)
            fault = eCORRECT;
        else if (fault == eCORRECT && plan)
            fault = plan(number);
        if (fault == eHOLD) {
            std::unique_lock<std::mutex> guard(m_lock);
            ++m_held;
            m_thawed.wait(guard, [this] { return m_released || m_stopping; });
            if (m_stopping)
                return;
            fault = eCORRECT;
        }
        if (fault == eERROR_500 || fault == eNOT_FOUND) {
            res.status = fault == eERROR_500 ? 500 : 404;
            res.set_content(fault == eERROR_500 ? "<html>error</html>" : "<html>gone</html>", "text/html");
            return;
        }
        if (b >= body.size())
            b = body.size() - 1;
        size_t n = (size_t)(b - a + 1);
        res.status = 206;
        unsigned long long shift = fault == eSHIFTED ? 1 : 0;
        res.set_header("Content-Range", "bytes " + std::to_string(a + shift) + "-" +
                                            std::to_string(b + shift) + "/" + std::to_string(body.size()));
        std::string part = body.substr((size_t)a, n);
        if (fault == eDROP) {
            res.set_content_provider(n, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
            return;
        }
        if (fault == eTRICKLE) {
            // Ends when the client goes or the server stops.
            res.set_content_provider(n, "application/octet-stream",
                                     [this, part](size_t offset, size_t, httplib::DataSink &sink) {
                                         if (m_stopping || !sink.write(part.data() + offset, 1))
                                             return false;
                                         m_body_bytes += 1;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(kTrickleMs));
                                         return !m_stopping.load();
                                     });
            return;
        }
        if (fault == eCLOSE_EARLY) {
            res.set_content_provider(n, "application/octet-stream",
                                     [this, part](size_t offset, size_t, httplib::DataSink &sink) {
                                         if (offset >= part.size() / 2)
                                             return false;
                                         if (sink.write(part.data(), part.size() / 2))
                                             m_body_bytes += part.size() / 2;
                                         return true;
                                     });
            return;
        }
        SendCounted(res, std::move(part));
    }

    // Sends data as the body in 64 KB pieces, counting the bytes that went
    // out (a client that closes early stops the count).
    void SendCounted(httplib::Response &res, std::string data)
    {
        size_t n = data.size();
        res.set_content_provider(
            n, "application/octet-stream",
            [this, data = std::move(data)](size_t offset, size_t length, httplib::DataSink &sink) {
                size_t piece = std::min<size_t>(length, kBlock);
                if (!sink.write(data.data() + offset, piece))
                    return false;
                m_body_bytes += piece;
                return true;
            });
    }

    // Body bytes sent so far, over every route that sends through ServeRange.
    std::uint64_t BodyBytesSent() const { return m_body_bytes; }
    // Requests for byte 0 alone (size queries).
    int SizeProbes()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_size_probes;
    }

    // Every block range asked for (first and last byte as requested), in
    // arrival order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Ranges()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_ranges;
    }
    int RangeRequests()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return (int)m_ranges.size();
    }
    // Range requests answered with the whole file because they were asked
    // of another version.
    int WholeFileForRange()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_whole_for_range;
    }
    // The 64 KB blocks that the ranges asked for cover (clipped to the
    // body), once per request that covers them.
    std::multiset<std::uint64_t> Blocks()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::multiset<std::uint64_t> blocks;
        std::uint64_t size = m_body.size();
        for (const auto &range : m_ranges) {
            std::uint64_t last = std::min<std::uint64_t>(range.second, size ? size - 1 : 0);
            for (std::uint64_t b = range.first / kBlock; b <= last / kBlock; ++b)
                blocks.insert(b);
        }
        return blocks;
    }
    std::set<std::uint64_t> DistinctBlocks()
    {
        std::multiset<std::uint64_t> all = Blocks();
        return std::set<std::uint64_t>(all.begin(), all.end());
    }

private:
    std::string m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_listen_returned{false};
    std::mutex m_lock;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_ranges;
    int m_size_probes = 0;
    std::atomic<std::uint64_t> m_body_bytes{0};
    std::function<EFault(int)> m_plan;
    std::string m_etag;
    std::string m_last_modified;
    int m_whole_for_range = 0;
    int m_whole_files = 0;
    int m_request_faults = 0;
    EFault m_request_fault = eCORRECT;
    int m_faulted_requests = 0;
    int m_requests = 0;
    int m_freeze_after = 0;
    bool m_frozen = false;
    bool m_released = false; // Thaw ends every planned hold for good
    int m_held = 0;
    std::condition_variable m_thawed;
    bool m_ignore_ranges = false;
    std::atomic<bool> m_stopping{false};
};
