// BenchRangeServer: a loopback HTTP server for the benchmarks that serves one
// file's byte ranges straight from the file, as a web server does (status 206
// with the matching Content-Range), reading only the bytes asked for.
#pragma once

#include <httplib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

class BenchRangeServer
{
public:
    BenchRangeServer(const std::string &path, unsigned long long size, const char *urlPath)
        : m_size(size), m_url_path(urlPath)
    {
        m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The handler answers ranges itself; the library's own range
        // handling is switched off by forgetting the parsed ranges.
        m_server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
            const_cast<httplib::Request &>(req).ranges.clear();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_server.Get(m_url_path,
                     [this](const httplib::Request &req, httplib::Response &res) { Serve(req, res); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_fd < 0 || m_port <= 0)
            return;
        m_thread = std::thread([this] {
            m_server.listen_after_bind();
            m_listen_returned = true;
        });
        // Stopping before the loop runs would leave it running for ever.
        while (!m_server.is_running() && !m_listen_returned)
            std::this_thread::yield();
    }
    // 0 when the file could not be opened or the server could not listen.
    int IsRunning() const { return m_server.is_running() ? 1 : 0; }
    ~BenchRangeServer()
    {
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
        if (m_fd >= 0)
            close(m_fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + m_url_path; }
    // Requests answered and body bytes sent so far (whole-file answers count
    // what the client took).
    void Counts(uint64_t *requests, uint64_t *bytes) const
    {
        *requests = m_requests;
        *bytes = m_bytes;
    }

private:
    void Serve(const httplib::Request &req, httplib::Response &res)
    {
        unsigned long long a = 0, b = 0;
        ++m_requests;
        if (!req.has_header("Range")) {
            // The whole file, read piece by piece as the client takes it.
            res.set_content_provider((size_t)m_size, "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink &sink) {
                                         std::string piece(std::min<size_t>(length, 1u << 20), '\0');
                                         ssize_t n = pread(m_fd, piece.data(), piece.size(), (off_t)offset);
                                         if (n <= 0 || !sink.write(piece.data(), (size_t)n))
                                             return false;
                                         m_bytes += (uint64_t)n;
                                         return true;
                                     });
            return;
        }
        if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%llu-%llu", &a, &b) != 2 ||
            a >= m_size || b < a) {
            res.status = 416;
            return;
        }
        if (b >= m_size)
            b = m_size - 1;
        std::string part((size_t)(b - a + 1), '\0');
        if (pread(m_fd, part.data(), part.size(), (off_t)a) != (ssize_t)part.size()) {
            res.status = 500;
            return;
        }
        res.status = 206;
        m_bytes += part.size();
        res.set_header("Content-Range",
                       "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" + std::to_string(m_size));
        res.set_content(std::move(part), "application/octet-stream");
    }

    unsigned long long m_size;
    std::string m_url_path;
    int m_fd = -1;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_listen_returned{false};
    std::atomic<uint64_t> m_requests{0};
    std::atomic<uint64_t> m_bytes{0};
};
