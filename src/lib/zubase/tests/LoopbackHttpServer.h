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
// Start() returns only once the server accepts connections, so that stopping
// it in the destructor never races with the listening loop's start.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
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
        eSHIFTED = 1,    // the next range's bytes under this range's Content-Range
        eCLOSE_EARLY = 2 // announces the whole range and closes after half of it
    };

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

    // Answers a request for the document: the whole body without a Range
    // header, else the range (clipped to the body) with status 206, or 416
    // for a range that cannot be parsed or starts past the end.
    void ServeRange(const httplib::Request &req, httplib::Response &res, EFault fault)
    {
        if (!req.has_header("Range")) {
            SendCounted(res, m_body);
            return;
        }
        unsigned long long a = 0, b = 0;
        if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%llu-%llu", &a, &b) != 2 ||
            a >= m_body.size() || b < a) {
            res.status = 416;
            return;
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (a == 0 && b == 0)
                ++m_size_probes;
            else
                m_ranges.emplace_back(a, b);
        }
        // Faults are for block ranges: a size query is answered correctly.
        if (a == 0 && b == 0)
            fault = eCORRECT;
        if (b >= m_body.size())
            b = m_body.size() - 1;
        size_t n = (size_t)(b - a + 1);
        res.status = 206;
        unsigned long long shift = fault == eSHIFTED ? 1 : 0;
        res.set_header("Content-Range", "bytes " + std::to_string(a + shift) + "-" +
                                            std::to_string(b + shift) + "/" + std::to_string(m_body.size()));
        std::string part = m_body.substr((size_t)a, n);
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
};
