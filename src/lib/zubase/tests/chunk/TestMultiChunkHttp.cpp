// A segmented multi-chunk read over a real loopback HTTP server: opening one
// sub-stream fetches the blocks of the table and of the segments it spans,
// not the rest of the document.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "MultiChunkTestUtil.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"

namespace {

std::basic_string<unsigned short> W(const std::string &s)
{
    std::basic_string<unsigned short> r;
    for (char c : s)
        r += (unsigned short)(unsigned char)c;
    return r;
}

// Serves one document with byte ranges and records the 64 KB blocks asked for.
class RangeServer
{
public:
    explicit RangeServer(std::string body) : m_body(std::move(body))
    {
        m_server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
            const_cast<httplib::Request &>(req).ranges.clear();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_server.Get("/doc.tkd", [this](const httplib::Request &req, httplib::Response &res) {
            if (!req.has_header("Range")) {
                res.set_content(m_body, "application/octet-stream");
                return;
            }
            unsigned long long a = 0, b = 0;
            if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%llu-%llu", &a, &b) != 2 ||
                a >= m_body.size()) {
                res.status = 416;
                return;
            }
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_blocks.insert(a / 65536);
                ++m_requests;
            }
            if (b >= m_body.size())
                b = m_body.size() - 1;
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" +
                                                std::to_string(m_body.size()));
            res.set_content(m_body.substr((size_t)a, (size_t)(b - a + 1)), "application/octet-stream");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~RangeServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/doc.tkd"; }
    std::set<std::uint64_t> Blocks()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_blocks;
    }

private:
    std::string m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::set<std::uint64_t> m_blocks;
    int m_requests = 0;
};

}  // namespace

TEST(MultiChunkHttpTest, OneSubStreamFetchesOnlyItsSegments)
{
    LcUChunkStream::Initialise();
    // No background completion of the local copy while the test looks.
    LcUFileURLManager::SetBackgroundDelay(3600u * 1000u);
    MultiSpec spec;
    spec.version = 6;
    spec.segment = 65536;
    spec.streams = MakeStreams(120, 20000);
    LcUChunkFileBuffer file;
    ASSERT_TRUE(WriteMultiDoc(&file, spec));
    std::string body((const char *)file.GetSink(), (size_t)file.GetFilePtr());
    std::uint64_t blocks = (body.size() + 65535) / 65536;
    ASSERT_GT(blocks, 30u);
    RangeServer server(body);
    {
        LcUFileURL url;
        std::basic_string<unsigned short> name = W(server.Url());
        LcUFileURLHandle *handle = url.OpenURL(name.c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(handle, nullptr);
        LcUChunkFileURLHandle remote(&url, handle);
        {
            TestMultiDocReader reader(&remote, spec);
            ASSERT_TRUE(reader.ReadContents());
            TestMultiReader *multi = reader.Multi();
            ASSERT_TRUE(multi->ReadMultiChunkContents());
            std::set<std::uint64_t> tableBlocks = server.Blocks();
            const int index = 60;
            multi->PrepareReadStream(index);
            std::string read;
            ASSERT_TRUE(multi->ReadSub(index, &read));
            EXPECT_EQ(read, spec.streams[index]);
            std::set<std::uint64_t> fetched = server.Blocks();
            // The sub-stream spans at most two segments of at most two blocks each.
            EXPECT_LE(fetched.size(), tableBlocks.size() + 4) << "of " << blocks;
            EXPECT_LT(fetched.size(), blocks / 4);
            // Without waiting, a sub-stream whose blocks have not been asked
            // for answers would-block or reads; it never gives wrong bytes.
            int wouldBlock = 0;
            std::string other;
            if (multi->ReadSub(100, &other, 0, &wouldBlock)) {
                EXPECT_EQ(other, spec.streams[100]);
            } else {
                EXPECT_EQ(wouldBlock, 1);
            }
            ASSERT_TRUE(multi->ReadSub(100, &other));
            EXPECT_EQ(other, spec.streams[100]);
        }
        url.CloseURL(handle);
    }
    LcUFileURLManager::SetBackgroundDelay(5000u);
    LcUChunkStream::Terminate();
}
