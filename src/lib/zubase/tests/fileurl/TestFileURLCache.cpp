// The block cache over local files and over a real loopback HTTP server:
// reads match the file, only touched blocks are fetched, misbehaving servers
// give a failed status and never wrong bytes, closing one file leaves the
// others' reads alone, and written blocks reach the file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <string>

#include "AsciiWide.h"
#include "BytePattern.h"
#include "LoopbackHttpServer.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLBlock.h"
#include "fileurl/LcUFileURLHandle.h"
#include "fileurl/LcUFileURLHttp.h"
#include "fileurl/LcUFileURLManager.h"
#include "fileurl/LcUResolvedURL.h"
#include "platform/LcUSysFilePosix.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using basetest::Widen;

using basetest::Pattern;

// The loopback document server plus routes that misbehave: one ignores
// Range, one answers block ranges with an error page, one sends the wrong range,
// one closes early, one sends only the first block of a longer range, one is
// missing and one answers a plain GET with 206.
class Server : public LoopbackHttpServer
{
public:
    explicit Server(std::string body) : LoopbackHttpServer(std::move(body))
    {
        httplib::Server &raw = Raw();
        raw.Get("/ignore.tkd", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content(Body(), "application/octet-stream");
        });
        raw.Get("/error.tkd", [this](const httplib::Request &req, httplib::Response &res) {
            if (req.has_header("Range") && req.get_header_value("Range") != "bytes=0-0") {
                res.status = 500;
                res.set_content("<html>error</html>", "text/html");
            } else
                ServeRange(req, res, eCORRECT);
        });
        raw.Get("/wrong.tkd", [this](const httplib::Request &req, httplib::Response &res) {
            ServeRange(req, res, eSHIFTED);
        });
        raw.Get("/short.tkd", [this](const httplib::Request &req, httplib::Response &res) {
            ServeRange(req, res, eCLOSE_EARLY);
        });
        raw.Get("/missing.tkd", [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
        // Answers a range of several blocks with its first block alone, honestly labelled.
        raw.Get("/capped.tkd", [this](const httplib::Request &req, httplib::Response &res) {
            unsigned long long a = 0, b = 0;
            if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%llu-%llu", &a, &b) == 2 && b > a &&
                b - a >= kBlock) {
                b = a + kBlock - 1;
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" +
                                                    std::to_string(Body().size()));
                res.set_content(Body().substr(size_t(a), size_t(kBlock)), "application/octet-stream");
                return;
            }
            ServeRange(req, res, eCORRECT);
        });
        raw.Get("/partial.tkd", [](const httplib::Request &, httplib::Response &res) {
            res.status = 206;
            res.set_header("Content-Range", "bytes 0-9/10");
            res.set_content("0123456789", "application/octet-stream");
        });
        m_started = Start();
    }
    int m_started = 0;
};

// A server that has frozen: the size query is answered, but a block range
// gets its headers and then nothing, until Thaw(); from then on it answers
// correctly.
class FreezingServer : public LoopbackHttpServer
{
public:
    explicit FreezingServer(std::string body) : LoopbackHttpServer(std::move(body))
    {
        Raw().Get("/frozen.tkd", [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard<std::mutex> guard(m_freeze_lock);
                if (m_thawed || req.get_header_value("Range") == "bytes=0-0") {
                    ServeRange(req, res, eCORRECT);
                    return;
                }
                ++m_frozen_requests;
            }
            res.status = 206;
            res.set_content_provider(size_t(kBlock), "application/octet-stream",
                                     [this](size_t, size_t, httplib::DataSink &) {
                                         std::unique_lock<std::mutex> hold(m_freeze_lock);
                                         m_thaw_signal.wait(hold, [this] { return m_thawed; });
                                         return false;
                                     });
        });
        m_started = Start();
    }
    // Frozen answers end before the server stops.
    ~FreezingServer() { Thaw(); }

    void Thaw()
    {
        {
            std::lock_guard<std::mutex> guard(m_freeze_lock);
            m_thawed = true;
        }
        m_thaw_signal.notify_all();
    }
    // Block ranges that reached the server while it was frozen.
    int FrozenRequests()
    {
        std::lock_guard<std::mutex> guard(m_freeze_lock);
        return m_frozen_requests;
    }
    int m_started = 0;

private:
    std::mutex m_freeze_lock;
    std::condition_variable m_thaw_signal;
    bool m_thawed = false;
    int m_frozen_requests = 0;
};

class FileURLCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUFileURL::Initialise();
        LcUFileURLManager::SetBackgroundDelay(1u << 30);
        char dir[] = "/tmp/fileurltestXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        setenv("XDG_CACHE_HOME", (m_dir + "/cache").c_str(), 1);
    }
    void TearDown() override
    {
        LcUFileURLManager::SetBackgroundDelay(LcUFileURL::kIdleBeforeBackgroundMs);
        LcUFileURLHttp::SetStallLimit(0);
        std::string cmd = m_dir;
        LcUSysFilePosix::RemoveTree(m_dir);
        LcUFileURL::Terminate();
    }
    std::string WriteFile(const char *name, const std::string &data)
    {
        std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
        return path;
    }
    std::string m_dir;
};

} // namespace

TEST_F(FileURLCache, LocalReadsInAnnouncedOrderMatchTheFile)
{
    std::string data = Pattern(5 * 65536 + 123);
    std::string path = WriteFile("local.tkd", data);
    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LcUFileURL::GetFileSize(h), data.size());
    EXPECT_FALSE(url.IsRemote(h));
    // Pieces that straddle blocks, announced first, read in that order.
    const uint64_t pos[] = {0, 65530, 200000, 5 * 65536};
    const uint32_t len[] = {100, 70000, 90000, 123};
    for (int i = 0; i < 4; ++i)
        url.PrepareRead(h, pos[i], len[i]);
    for (int i = 0; i < 4; ++i) {
        std::string got(len[i], '\0');
        ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, pos[i], got.data(), len[i]), LcUFileURL::eDONE) << i;
        EXPECT_EQ(got, data.substr(size_t(pos[i]), len[i])) << i;
    }
    // Past the end: failed, not zeros.
    char buffer[16];
    EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, data.size() - 4, buffer, 16), LcUFileURL::eFAILED);
    // A never announced range: the test says failed.
    EXPECT_EQ(url.TestRead(h, 3 * 65536, 10), LcUFileURL::eFAILED);
    url.CloseURL(h);
}

TEST_F(FileURLCache, ReadLocalReadsAnUnchangedFileStraightAndLeavesOtherFilesQueuedBlocks)
{
    const std::string a = Pattern(4 * 65536), b = Pattern(5 * 65536 + 123);
    const std::string pa = WriteFile("a.tkd", a), pb = WriteFile("b.tkd", b);
    LcUFileURL url;
    LcUFileURLHandle *ha = url.OpenURL(Widen(pa).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    LcUFileURLHandle *hb = url.OpenURL(Widen(pb).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_TRUE(ha && hb);
    LcUFileURLManager *manager = url.GetManager();
    url.PrepareRead(ha, 0, uint32_t(a.size()));
    const int queued = manager->GetRequestCount() + manager->GetBufferCount();
    ASSERT_EQ(queued, 4);
    struct Case
    {
        uint64_t pos;
        uint32_t len;
        int ok;
    };
    const Case cases[] = {
        {0, 100, 1},
        {65530, 70000, 1},
        {0, uint32_t(b.size()), 1},
        {b.size() - 1, 1, 1},
        // Past the end, or nothing: left to Read, which fails the first.
        {b.size() - 4, 16, 0},
        {b.size() + 1, 1, 0},
        {100, 0, 0},
    };
    uint64_t total = hb->GetReadTotal();
    // Descriptors of the file's own where ReadLocal reads: each reads the
    // same bytes, after the handle is closed too, and is closed on exec.
    std::vector<std::pair<int, const Case *>> readers;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pos);
        std::string got(c.len + 1, '#');
        ASSERT_EQ(url.ReadLocal(hb, c.pos, got.data(), c.len), c.ok);
        if (c.ok) {
            EXPECT_EQ(got.substr(0, c.len), b.substr(size_t(c.pos), c.len));
            EXPECT_EQ(got.back(), '#');
            total += c.len;
        }
        EXPECT_EQ(hb->GetReadTotal(), total);
        const int fd = url.OpenLocalReader(hb, c.pos, c.len);
        EXPECT_EQ(fd >= 0, c.ok != 0);
        if (fd >= 0) {
            EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
            readers.emplace_back(fd, &c);
        }
        EXPECT_EQ(hb->GetReadTotal(), total);
    }
    // The other file's blocks are all still queued, and read in their order.
    EXPECT_EQ(manager->GetRequestCount() + manager->GetBufferCount(), queued);
    std::string got(a.size(), '\0');
    ASSERT_EQ(url.Read(ha, LcUFileURL::eWAIT, 0, got.data(), 65536), LcUFileURL::eDONE);
    EXPECT_EQ(got.substr(0, 65536), a.substr(0, 65536));
    // A read of the other file through the blocks drops them.
    char c = 0;
    ASSERT_EQ(url.Read(hb, LcUFileURL::eWAIT, 7, &c, 1), LcUFileURL::eDONE);
    EXPECT_EQ(c, b[7]);
    EXPECT_EQ(manager->GetRequestCount() + manager->GetBufferCount(), 0);
    url.CloseURL(ha);
    url.CloseURL(hb);
    ASSERT_EQ(readers.size(), 4u);
    for (const auto &reader : readers) {
        const Case &c = *reader.second;
        std::string got(c.len, '#');
        EXPECT_EQ(pread(reader.first, got.data(), c.len, off_t(c.pos)), ssize_t(c.len));
        EXPECT_EQ(got, b.substr(size_t(c.pos), c.len));
        EXPECT_EQ(close(reader.first), 0);
    }
}

TEST_F(FileURLCache, ReadLocalLeavesToReadAFileWrittenRemoteOrChangedSinceItsOpen)
{
    const std::string data = Pattern(3 * 65536 + 10);
    const std::string other = Pattern(3 * 65536 + 11).substr(1);
    Server server(data);
    ASSERT_TRUE(server.m_started);
    enum Kind
    {
        eWRITABLE,
        eREMOTE,
        eCUT_SHORT,
        eREWRITTEN,
        eTOUCHED
    };
    const Kind kinds[] = {eWRITABLE, eREMOTE, eCUT_SHORT, eREWRITTEN, eTOUCHED};
    for (Kind kind : kinds) {
        SCOPED_TRACE(kind);
        const std::string path = WriteFile("changed.tkd", data);
        LcUFileURL url;
        LcUFileURLHandle *h = nullptr;
        if (kind == eREMOTE)
            h = url.OpenURL(Widen(server.Url("/doc.tkd")).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        else
            h = url.OpenURL(Widen(path).c_str(), kind == eWRITABLE ? 0 : LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        // The first block in the cache, as a reader would leave it.
        std::string got(100, '\0');
        ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), 100), LcUFileURL::eDONE);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        if (kind == eCUT_SHORT) {
            ASSERT_EQ(truncate(path.c_str(), off_t(65536 + 50)), 0);
        }
        if (kind == eREWRITTEN)
            WriteFile("changed.tkd", other);
        if (kind == eREWRITTEN || kind == eTOUCHED) {
            // A later time than the open's, however coarse the clock.
            struct timespec times[2] = {st.st_atim, st.st_mtim};
            times[1].tv_sec += 10;
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        // Within the file as it is now, too.
        got.assign(100, '\0');
        EXPECT_EQ(url.ReadLocal(h, 10, got.data(), 100), 0);
        EXPECT_EQ(url.ReadLocal(h, 65536, got.data(), 40), 0);
        EXPECT_EQ(url.OpenLocalReader(h, 10, 100), -1);
        if (kind != eREWRITTEN) {
            ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 65536, got.data(), 40), LcUFileURL::eDONE);
            EXPECT_EQ(got.substr(0, 40), data.substr(65536, 40));
        }
        url.CloseURL(h);
    }
}

TEST_F(FileURLCache, WrittenBlocksReachTheFileOnClose)
{
    std::string data = Pattern(3 * 65536 + 10);
    std::string path = WriteFile("write.tkd", data);
    {
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), 0);
        ASSERT_NE(h, nullptr);
        std::string patch(70000, 'Z');
        url.PrepareWrite(h, 60000, 70000);
        ASSERT_EQ(url.Write(h, LcUFileURL::eWAIT, 60000, patch.data(), 70000), LcUFileURL::eDONE);
        url.CloseURL(h);
    }
    std::ifstream in(path, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected = data;
    expected.replace(60000, 70000, std::string(70000, 'Z'));
    ASSERT_EQ(got.size(), data.size()); // the last block does not grow the file
    EXPECT_EQ(got, expected);
}

TEST_F(FileURLCache, AppendingWritesANewFile)
{
    std::string path = WriteFile("append.tkd", "");
    std::string data = Pattern(150000);
    {
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), LcUFileURL::eOPEN_WRITE_APPEND);
        ASSERT_NE(h, nullptr);
        for (size_t at = 0; at < data.size(); at += 10000) {
            uint32_t n = uint32_t(std::min<size_t>(10000, data.size() - at));
            ASSERT_EQ(url.Write(h, LcUFileURL::eWAIT, at, data.data() + at, n), LcUFileURL::eDONE);
        }
        EXPECT_EQ(LcUFileURL::GetFileSize(h), data.size());
        url.EndAppend(h);
        url.CloseURL(h);
    }
    std::ifstream in(path, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, data);
}

TEST_F(FileURLCache, ClosingOneFileLeavesAnotherFilesReads)
{
    std::string a = Pattern(4 * 65536), b = Pattern(4 * 65536 + 5);
    std::string pa = WriteFile("a.tkd", a), pb = WriteFile("b.tkd", b);
    LcUFileURL url;
    LcUFileURLHandle *ha = url.OpenURL(Widen(pa).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    LcUFileURLHandle *hb = url.OpenURL(Widen(pb).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_TRUE(ha && hb);
    url.PrepareRead(ha, 0, uint32_t(a.size()));
    url.PrepareRead(hb, 0, uint32_t(b.size()));
    url.CloseURL(ha);
    std::string got(b.size(), '\0');
    ASSERT_EQ(url.Read(hb, LcUFileURL::eWAIT, 0, got.data(), uint32_t(got.size())), LcUFileURL::eDONE);
    EXPECT_EQ(got, b);
    url.CloseURL(hb);
}

TEST_F(FileURLCache, RemoteReadsFetchOnlyTouchedBlocks)
{
    std::string data = Pattern(10 * 65536 + 1);
    Server server(data);
    ASSERT_TRUE(server.m_started);
    uint64_t size = 0;
    ASSERT_TRUE(LcUFileURL::GetURLSize(Widen(server.Url("/doc.tkd")).c_str(), &size));
    EXPECT_EQ(size, data.size());
    // The size query asks for byte 0 alone, and no block.
    EXPECT_EQ(server.SizeProbes(), 1);
    EXPECT_LE(server.BodyBytesSent(), 1u);
    EXPECT_TRUE(server.Blocks().empty());
    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(Widen(server.Url("/doc.tkd")).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(url.IsRemote(h));
    // The private cache file is named from a hash in this process's
    // auto-delete folder, and its name is gone once it is open.
    std::string local = LcUSysFilePosix::ToNative(h->GetLocalPath());
    LcUWideStringBuffer temp;
    ASSERT_TRUE(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &temp));
    std::string tempDir = LcUSysFilePosix::ToNative(temp.GetString());
    EXPECT_EQ(local.rfind(tempDir + "/TarnwickSR", 0), 0u) << local;
    EXPECT_EQ(local.find("doc"), std::string::npos);
    struct stat named;
    EXPECT_NE(lstat(local.c_str(), &named), 0);
    url.PrepareRead(h, 70000, 100);
    url.PrepareRead(h, 3 * 65536 - 10, 20);
    url.PrepareRead(h, 10 * 65536, 1);
    std::string got(100, '\0');
    ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 70000, got.data(), 100), LcUFileURL::eDONE);
    EXPECT_EQ(got, data.substr(70000, 100));
    got.assign(20, '\0');
    ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 3 * 65536 - 10, got.data(), 20), LcUFileURL::eDONE);
    EXPECT_EQ(got, data.substr(3 * 65536 - 10, 20));
    char last = 0;
    ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 10 * 65536, &last, 1), LcUFileURL::eDONE);
    EXPECT_EQ(last, data.back());
    EXPECT_EQ(server.Blocks(), (std::multiset<uint64_t>{1, 2, 3, 10}));
    url.CloseURL(h);
    EXPECT_FALSE(LcUSysFile::ExistsW(Widen(local).c_str()));
}

TEST_F(FileURLCache, MisbehavingServersGiveFailedStatus)
{
    std::string data = Pattern(3 * 65536);
    Server server(data);
    ASSERT_TRUE(server.m_started);
    for (const char *path : {"/error.tkd", "/wrong.tkd", "/short.tkd"}) {
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url(path)).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr) << path;
        std::string got(1000, 'q');
        url.PrepareRead(h, 65536, 1000);
        EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 65536, got.data(), 1000), LcUFileURL::eFAILED) << path;
        EXPECT_EQ(got, std::string(1000, 'q')) << path;
        url.CloseURL(h);
    }
    uint64_t size = 7;
    EXPECT_FALSE(LcUFileURL::GetURLSize(Widen(server.Url("/missing.tkd")).c_str(), &size));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(LcUFileURL::GetURLSize(Widen(server.Url("/partial.tkd")).c_str(), &size));
    LcUFileURL url;
    EXPECT_EQ(url.OpenURL(Widen(server.Url("/missing.tkd")).c_str(), 0), nullptr);
    // A server that ignores ranges cannot serve a file read by blocks: the
    // open is refused, though the file's size is known.
    EXPECT_EQ(url.OpenURL(Widen(server.Url("/ignore.tkd")).c_str(), LcUFileURL::eOPEN_READ_ONLY), nullptr);
    EXPECT_EQ(LcUFileURLHttp::GetLastError(), LcUFileURLHttp::kNoRangesError);
    EXPECT_TRUE(LcUFileURL::GetURLSize(Widen(server.Url("/ignore.tkd")).c_str(), &size));
}

TEST_F(FileURLCache, ResolveDownloadsPrivatelyOrIntoTheCache)
{
    std::string data = Pattern(100000);
    Server server(data);
    ASSERT_TRUE(server.m_started);
    std::string name = server.Url("/doc.tkd");
    LcUResolvedURL *r = LcUFileURL::ResolveURL(Widen(name).c_str(), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsPrivateDownload());
    std::string path = LcUSysFilePosix::ToNative(r->GetPath());
    std::ifstream in(path, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, data);
    LcUFileURL::CloseResolvedURL(r, 1);
    EXPECT_FALSE(LcUSysFile::ExistsW(Widen(path).c_str()));
    LcUWideStringBuffer cached;
    ASSERT_TRUE(LcUFileURL::ResolveURLName(Widen(name).c_str(), &cached));
    std::string cachedPath = LcUSysFilePosix::ToNative(cached.GetString());
    EXPECT_EQ(cachedPath.rfind(m_dir + "/cache/tarnwick/urlcache/TarnwickSR", 0), 0u) << cachedPath;
    EXPECT_TRUE(LcUSysFile::ExistsW(cached.GetString()));
    // A local name resolves to itself and is never deleted.
    std::string localPath = WriteFile("keep.tkd", "x");
    r = LcUFileURL::ResolveURL(Widen(localPath).c_str(), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->IsPrivateDownload());
    LcUFileURL::CloseResolvedURL(r, 1);
    EXPECT_TRUE(LcUSysFile::ExistsW(Widen(localPath).c_str()));
}

TEST_F(FileURLCache, SizeQueryAsksForOneByte)
{
    // Large enough that a server sending the whole body would be noticed.
    std::string data = Pattern(4 << 20);
    Server server(data);
    ASSERT_TRUE(server.m_started);
    uint64_t size = 0;
    ASSERT_TRUE(LcUFileURL::GetURLSize(Widen(server.Url("/doc.tkd")).c_str(), &size));
    EXPECT_EQ(size, data.size());
    EXPECT_EQ(server.SizeProbes(), 1);
    // The asked byte, unless the query had already closed the connection.
    EXPECT_LE(server.BodyBytesSent(), 1u);
    // A server that ignores ranges gives the size in its Content-Length.
    ASSERT_TRUE(LcUFileURL::GetURLSize(Widen(server.Url("/ignore.tkd")).c_str(), &size));
    EXPECT_EQ(size, data.size());
}

TEST_F(FileURLCache, SizeQueryChecksTheAnswerStrictly)
{
    struct Case
    {
        int status;
        const char *range; // Content-Range, or null for none
        int ok;
        uint64_t size;
    };
    const Case cases[] = {
        {206, "bytes 0-0/5000", 1, 5000},
        {206, "bytes 0-0/1", 1, 1},
        {206, "bytes 0-0/0", 0, 0},    // byte 0 of an empty file
        {206, "bytes 0-1/5000", 0, 0}, // more than was asked
        {206, "bytes 1-1/5000", 0, 0}, // another byte
        {206, "bytes 0-0/*", 0, 0},    // size unknown
        {206, "bytes 0-0/50x0", 0, 0},
        {206, "bytes 0-0/-5", 0, 0},
        {206, "bytes 0-0/ 5000", 0, 0},
        {206, "bytes 0-0/+5000", 0, 0},
        {206, "items 0-0/5000", 0, 0},
        {206, "bytes 0-0/99999999999999999999999", 0, 0}, // past 64 bits
        {206, nullptr, 0, 0},
        {416, "bytes */0", 1, 0}, // an empty file has no byte 0
        {416, "bytes */5000", 0, 0},
        {416, nullptr, 0, 0},
    };
    LoopbackHttpServer answers("");
    int i = 0;
    for (const Case &c : cases) {
        answers.Raw().Get("/case" + std::to_string(i++) + ".tkd",
                          [c](const httplib::Request &, httplib::Response &res) {
                              res.status = c.status;
                              if (c.range)
                                  res.set_header("Content-Range", c.range);
                              if (c.status == 206)
                                  res.set_content("x", "application/octet-stream");
                          });
    }
    ASSERT_TRUE(answers.Start());
    i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + (c.range ? c.range : "(none)"));
        uint64_t size = 7;
        EXPECT_EQ(LcUFileURL::GetURLSize(
                      Widen(answers.Url(("/case" + std::to_string(i++) + ".tkd").c_str())).c_str(), &size),
                  c.ok);
        EXPECT_EQ(size, c.size);
    }
}

TEST_F(FileURLCache, StalledServerFailsTheFilesOtherDownloadsAtOnce)
{
    LcUFileURLHttp::SetStallLimit(1);
    const uint32_t blocks = 16; // more than the download queue holds
    std::string data = Pattern(blocks * 65536);
    FreezingServer server(data);
    ASSERT_TRUE(server.m_started);
    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(Widen(server.Url("/frozen.tkd")).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);
    url.PrepareRead(h, 0, blocks * 65536);
    std::string got(blocks * 65536, 'q');
    EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), uint32_t(got.size())), LcUFileURL::eFAILED);
    // One round of downloads reached the server; the file's other queued
    // downloads were dropped without a request, and its running ones ended.
    EXPECT_LE(server.FrozenRequests(), LcUFileURL::kDownloadThreads);
    // A block whose download was queued fails at once, without a new request.
    EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 5 * 65536, got.data(), 100), LcUFileURL::eFAILED);
    EXPECT_LE(server.FrozenRequests(), LcUFileURL::kDownloadThreads);
    EXPECT_EQ(LcUFileURL::GetRemoteFailure(h), LcUFileURL::eREMOTE_STALLED);
    // The stalled file asks its server nothing more, even once it answers
    // again; opening the document again reads it.
    server.Thaw();
    const int ranges = server.RangeRequests();
    url.CancelPreparedRequests(h);
    url.PrepareRead(h, 0, 2 * 65536);
    EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), 2 * 65536), LcUFileURL::eFAILED);
    EXPECT_EQ(server.RangeRequests(), ranges);
    url.CloseURL(h);
    h = url.OpenURL(Widen(server.Url("/frozen.tkd")).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);
    url.PrepareRead(h, 0, 2 * 65536);
    ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), 2 * 65536), LcUFileURL::eDONE);
    EXPECT_EQ(got.substr(0, 2 * 65536), data.substr(0, 2 * 65536));
    EXPECT_EQ(LcUFileURL::GetRemoteFailure(h), LcUFileURL::eREMOTE_OK);
    url.CloseURL(h);
    EXPECT_LE(server.FrozenRequests(), LcUFileURL::kDownloadThreads);
}

// A server that answered the open and the first block, then fails every
// later range: the failed range is retried a bounded number of times, then
// the file fails for good. Reads, tests and idle time of the failed file
// answer "failed" at once and never ask the server again, so a reader that
// polls it cannot spin on "would block".
TEST_F(FileURLCache, ServerFailingAfterTheOpenFailsTheFileWithoutAskingAgain)
{
    LcUFileURLHttp::SetRetryPolicy(3, 1);
    struct Case
    {
        LoopbackHttpServer::EFault fault;
        int requests_for_the_failed_run; // the first attempt and its retries
    };
    const Case cases[] = {{LoopbackHttpServer::eERROR_500, 3},
                          {LoopbackHttpServer::eDROP, 3},
                          {LoopbackHttpServer::eNOT_FOUND, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.fault));
        std::string data = Pattern(12 * 65536);
        LoopbackHttpServer server(data);
        server.SetFaultPlan([&c](int n) { return n == 0 ? LoopbackHttpServer::eCORRECT : c.fault; });
        ASSERT_TRUE(server.Start());
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        std::string got(4 * 65536, 'q');
        url.PrepareRead(h, 0, 65536);
        ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), 65536), LcUFileURL::eDONE);
        EXPECT_EQ(got.substr(0, 65536), data.substr(0, 65536));
        got.assign(4 * 65536, 'q');
        url.PrepareRead(h, 2 * 65536, 4 * 65536);
        EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 2 * 65536, got.data(), 4 * 65536), LcUFileURL::eFAILED);
        EXPECT_EQ(got, std::string(4 * 65536, 'q'));
        EXPECT_EQ(LcUFileURL::GetRemoteFailure(h), LcUFileURL::eREMOTE_NETWORK);
        EXPECT_EQ(server.RangeRequests(), 1 + c.requests_for_the_failed_run);
        // A reader polling the file, as a frame waiting for its geometry
        // does: every answer is "failed", none "would block", and the
        // server hears nothing more.
        for (int round = 0; round < 200; ++round) {
            const uint64_t pos = uint64_t(2 + round % 10) * 65536;
            url.PrepareRead(h, pos, 100);
            ASSERT_EQ(url.TestRead(h, pos, 100), LcUFileURL::eFAILED) << round;
            ASSERT_EQ(url.Read(h, LcUFileURL::eTEST, pos, got.data(), 100), LcUFileURL::eFAILED) << round;
        }
        // The block read before the failure may still be on its way into the
        // local cache file on the I/O thread; once that is done no work is
        // left, since a failed file starts no download.
        int idle = 1;
        for (int step = 0; idle && step < 1000000; ++step)
            idle = url.OnIdle();
        EXPECT_EQ(idle, 0) << "no background work is left for a failed file";
        EXPECT_EQ(server.RangeRequests(), 1 + c.requests_for_the_failed_run);
        // The block read before the failure still reads from the cache.
        url.PrepareRead(h, 0, 100);
        EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), 100), LcUFileURL::eDONE);
        url.CloseURL(h);
    }
    LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts, LcUFileURLHttp::kDefaultRetryDelayMs);
}

// A server that fails every other request: each failed range is asked once
// more and the whole file reads right.
TEST_F(FileURLCache, FailedRangesAreRetriedAndTheFileReads)
{
    LcUFileURLHttp::SetRetryPolicy(3, 1);
    std::string data = Pattern(8 * 65536 + 99);
    LoopbackHttpServer server(data);
    server.SetFaultPlan(
        [](int n) { return n % 2 == 0 ? LoopbackHttpServer::eERROR_500 : LoopbackHttpServer::eCORRECT; });
    ASSERT_TRUE(server.Start());
    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);
    // One block after another, so that the requests reach the server in
    // turn: each block's first request fails and its retry succeeds.
    const uint64_t blocks[] = {0, 3, 6, 8};
    for (uint64_t b : blocks) {
        url.PrepareRead(h, b * 65536, 10);
        std::string got(10, '\0');
        ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, b * 65536, got.data(), 10), LcUFileURL::eDONE) << b;
        EXPECT_EQ(got, data.substr(size_t(b * 65536), 10)) << b;
    }
    EXPECT_EQ(LcUFileURL::GetRemoteFailure(h), LcUFileURL::eREMOTE_OK);
    EXPECT_EQ(server.RangeRequests(), 2 * 4);
    url.CloseURL(h);
    LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts, LcUFileURLHttp::kDefaultRetryDelayMs);
}

// The size query of an open and a whole-file download are retried as block
// ranges are: a server that fails the first requests with a server error,
// "too many requests" or a body cut short is asked again with back-off and
// the file opens or downloads whole; a missing file is asked once; a server
// that fails every attempt fails the open after the last one.
TEST_F(FileURLCache, SizeQueriesAndWholeDownloadsAreRetriedAsRangesAre)
{
    LcUFileURLHttp::SetRetryPolicy(3, 1);
    struct Case
    {
        int failing; // requests that fail before the server answers right
        LoopbackHttpServer::EFault fault;
        bool opens;   // whether the open (its size query) succeeds
        int requests; // size queries the open makes, failed ones included
    };
    const Case cases[] = {
        {1, LoopbackHttpServer::eERROR_500, true, 2},  {2, LoopbackHttpServer::eERROR_500, true, 3},
        {2, LoopbackHttpServer::eERROR_429, true, 3},  {3, LoopbackHttpServer::eERROR_500, false, 3},
        {1, LoopbackHttpServer::eNOT_FOUND, false, 1}, {0, LoopbackHttpServer::eCORRECT, true, 1},
    };
    const std::string data = Pattern(3 * 65536 + 17);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.failing) + " failing with fault " + std::to_string(int(c.fault)));
        LoopbackHttpServer server(data);
        ASSERT_TRUE(server.Start());
        server.SetRequestFaults(c.failing, c.fault);
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        EXPECT_EQ(h != nullptr, c.opens);
        EXPECT_EQ(server.FaultedRequests() + server.SizeProbes(), c.requests);
        EXPECT_EQ(server.SizeProbes(), c.opens ? 1 : 0);
        if (!h)
            continue;
        std::string got(data.size(), '\0');
        url.PrepareRead(h, 0, uint32_t(data.size()));
        ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), uint32_t(data.size())), LcUFileURL::eDONE);
        EXPECT_EQ(got, data);
        url.CloseURL(h);
    }

    // Whole-file downloads: the size query answers, then the download
    // itself fails the given number of times.
    struct Whole
    {
        int failing;
        LoopbackHttpServer::EFault fault;
        bool downloads;
        int downloadRequests; // failed ones included
    };
    const Whole wholes[] = {
        {2, LoopbackHttpServer::eDROP, true, 3},       {2, LoopbackHttpServer::eERROR_500, true, 3},
        {1, LoopbackHttpServer::eERROR_429, true, 2},  {3, LoopbackHttpServer::eDROP, false, 3},
        {1, LoopbackHttpServer::eNOT_FOUND, false, 1},
    };
    for (const Whole &w : wholes) {
        SCOPED_TRACE(std::to_string(w.failing) + " whole downloads failing with fault " +
                     std::to_string(int(w.fault)));
        LoopbackHttpServer server(data);
        // The size query goes through; the faults begin with the first
        // request for the whole file.
        int wholeAsked = 0;
        server.Raw().Get("/whole.tkd", [&](const httplib::Request &req, httplib::Response &res) {
            if (!req.has_header("Range") && ++wholeAsked == 1)
                server.SetRequestFaults(w.failing, w.fault);
            server.ServeRange(req, res, LoopbackHttpServer::eCORRECT);
        });
        ASSERT_TRUE(server.Start());
        LcUResolvedURL *r = LcUFileURL::ResolveURL(Widen(server.Url("/whole.tkd")).c_str(), 0);
        EXPECT_EQ(r != nullptr, w.downloads);
        EXPECT_EQ(server.FaultedRequests() + server.WholeFileRequests(), w.downloadRequests);
        EXPECT_EQ(server.SizeProbes(), 1);
        if (!r)
            continue;
        std::ifstream in(LcUSysFilePosix::ToNative(r->GetPath()), std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, data);
        LcUFileURL::CloseResolvedURL(r, 1);
    }
    LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts, LcUFileURLHttp::kDefaultRetryDelayMs);
}

// The file is replaced on the server after it was opened: ranges are asked
// only of the opened version (If-Range), and the new one fails the file
// instead of mixing its bytes with the old ones.
TEST_F(FileURLCache, FileChangedOnTheServerFailsInsteadOfMixingVersions)
{
    struct Case
    {
        const char *etag_before, *etag_after, *date_before, *date_after;
    };
    const Case cases[] = {
        {"\"v1\"", "\"v2\"", "Mon, 07 Dec 2026 10:00:00 GMT", "Mon, 07 Dec 2026 10:00:00 GMT"},
        {"", "", "Mon, 07 Dec 2026 10:00:00 GMT", "Tue, 08 Dec 2026 09:00:00 GMT"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date_after);
        std::string before = Pattern(6 * 65536), after(6 * 65536, 'n');
        LoopbackHttpServer server(before);
        server.SetVersion(c.etag_before, c.date_before);
        ASSERT_TRUE(server.Start());
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        std::string got(100, 'q');
        url.PrepareRead(h, 0, 100);
        ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), 100), LcUFileURL::eDONE);
        EXPECT_EQ(got, before.substr(0, 100));
        server.SwapBody(after, c.etag_after, c.date_after);
        got.assign(100, 'q');
        url.PrepareRead(h, 4 * 65536, 100);
        EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 4 * 65536, got.data(), 100), LcUFileURL::eFAILED);
        EXPECT_EQ(got, std::string(100, 'q'));
        EXPECT_EQ(LcUFileURL::GetRemoteFailure(h), LcUFileURL::eREMOTE_CHANGED);
        EXPECT_EQ(server.WholeFileForRange(), 1) << "asked once, not retried";
        url.CloseURL(h);
    }
}

// A server that trickles a byte every few tens of milliseconds: the range's
// deadline follows its length at the speed floor, so the download ends as
// stalled instead of taking hours, and is not asked again.
TEST_F(FileURLCache, TricklingServerStallsByTheSpeedFloor)
{
    // 64 KB at 1 MB/s plus 50 ms: a quarter of a second, against an hour
    // that the server would take.
    LcUFileURLHttp::SetSpeedFloor(1u << 20, 50);
    std::string data = Pattern(4 * 65536);
    LoopbackHttpServer server(data);
    server.SetFaultPlan([](int) { return LoopbackHttpServer::eTRICKLE; });
    ASSERT_TRUE(server.Start());
    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    ASSERT_NE(h, nullptr);
    std::string got(100, 'q');
    url.PrepareRead(h, 65536, 100);
    EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 65536, got.data(), 100), LcUFileURL::eFAILED);
    EXPECT_EQ(LcUFileURL::GetRemoteFailure(h), LcUFileURL::eREMOTE_STALLED);
    EXPECT_EQ(server.RangeRequests(), 1);
    url.CloseURL(h);
    LcUFileURLHttp::SetSpeedFloor(LcUFileURLHttp::kDefaultSpeedFloor,
                                  LcUFileURLHttp::kDefaultDeadlineAllowanceMs);
}

// A reader that found its block not there yet sleeps in WaitForTransfer
// until the download ends, whichever way it ends: its data came, the server
// failed it (after the retries), or it passed its deadline. The wait is
// unbounded here: only the download's end can end it. With nothing running
// the wait answers at once.
TEST_F(FileURLCache, WaitingForABlockEndsWhenItsDownloadEndsAnyWay)
{
    LcUFileURLHttp::SetRetryPolicy(3, 1);
    // A trickling range passes its deadline after a quarter of a second.
    LcUFileURLHttp::SetSpeedFloor(1u << 20, 50);
    constexpr unsigned kForever = 3600u * 1000u;
    struct Case
    {
        LoopbackHttpServer::EFault fault;
        LcUFileURL::EStatus status;
        LcUFileURL::ERemoteFailure failure;
    };
    const Case cases[] = {
        {LoopbackHttpServer::eCORRECT, LcUFileURL::eDONE, LcUFileURL::eREMOTE_OK},
        {LoopbackHttpServer::eERROR_500, LcUFileURL::eFAILED, LcUFileURL::eREMOTE_NETWORK},
        {LoopbackHttpServer::eTRICKLE, LcUFileURL::eFAILED, LcUFileURL::eREMOTE_STALLED},
    };
    const std::string data = Pattern(4 * 65536);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.fault));
        LoopbackHttpServer server(data);
        server.SetFaultPlan([&c](int) { return c.fault; });
        ASSERT_TRUE(server.Start());
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(url.WaitForTransfer(kForever), -1) << "nothing runs before a read is asked for";
        std::string got(100, 'q');
        // The range is held until the test has seen the block missing, so
        // a download quicker than the test cannot end before it looks.
        server.FreezeAfter(0);
        url.PrepareRead(h, 65536, 100);
        ASSERT_EQ(url.Read(h, LcUFileURL::eTEST, 65536, got.data(), 100), LcUFileURL::eWOULD_BLOCK);
        server.Thaw();
        EXPECT_EQ(url.WaitForTransfer(kForever), 1);
        EXPECT_EQ(url.Read(h, LcUFileURL::eTEST, 65536, got.data(), 100), c.status);
        EXPECT_EQ(LcUFileURL::GetRemoteFailure(h), c.failure);
        if (c.status == LcUFileURL::eDONE) {
            EXPECT_EQ(got, data.substr(65536, 100));
        }
        url.CloseURL(h);
    }
    LcUFileURLHttp::SetSpeedFloor(LcUFileURLHttp::kDefaultSpeedFloor,
                                  LcUFileURLHttp::kDefaultDeadlineAllowanceMs);
    LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts, LcUFileURLHttp::kDefaultRetryDelayMs);
}

TEST_F(FileURLCache, ContiguousBlocksComeInOneRequestAndMatchALocalRead)
{
    std::string data = Pattern(40 * 65536 + 777);
    std::string path = WriteFile("same.tkd", data);
    Server server(data);
    ASSERT_TRUE(server.m_started);
    // A read of twelve contiguous blocks asks for them in one range.
    {
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url("/doc.tkd")).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        std::string got(12 * 65536, '\0');
        url.PrepareRead(h, 3 * 65536, 12 * 65536);
        ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, 3 * 65536, got.data(), 12 * 65536), LcUFileURL::eDONE);
        EXPECT_EQ(got, data.substr(3 * 65536, 12 * 65536));
        using Range = std::pair<uint64_t, uint64_t>;
        EXPECT_EQ(server.Ranges(), (std::vector<Range>{{3 * 65536, 15 * 65536 - 1}}));
        url.CloseURL(h);
    }
    // Announced pieces in odd places, read remotely and locally: the same bytes.
    struct Piece
    {
        uint64_t pos;
        uint32_t len;
    };
    const Piece pieces[] = {{0, 10},
                            {10, 200000},
                            {300000, 1},
                            {300001, 65536 * 5 + 3},
                            {20 * 65536 - 1, 2},
                            {39 * 65536, 65536 + 777}};
    std::vector<std::string> local, remote;
    for (const std::string &name : {path, server.Url("/doc.tkd")}) {
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(name).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr) << name;
        std::vector<std::string> &out = name == path ? local : remote;
        for (const Piece &p : pieces)
            url.PrepareRead(h, p.pos, p.len);
        for (const Piece &p : pieces) {
            std::string got(p.len, '\0');
            ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, p.pos, got.data(), p.len), LcUFileURL::eDONE)
                << name << " " << p.pos;
            out.push_back(got);
        }
        url.CloseURL(h);
    }
    EXPECT_EQ(remote, local);
    EXPECT_EQ(local[5], data.substr(39 * 65536));
    // The second file asked for whole blocks only, none twice.
    std::vector<std::pair<uint64_t, uint64_t>> ranges = server.Ranges();
    std::multiset<uint64_t> blocks;
    for (size_t i = 1; i < ranges.size(); ++i) {
        EXPECT_EQ(ranges[i].first % 65536, 0u);
        EXPECT_EQ((ranges[i].second + 1) % 65536, 0u);
        for (uint64_t b = ranges[i].first / 65536; b <= ranges[i].second / 65536; ++b)
            blocks.insert(b);
    }
    EXPECT_EQ(blocks.size(), std::set<uint64_t>(blocks.begin(), blocks.end()).size());
}

TEST_F(FileURLCache, WrongAnswersToLongRangesFailCleanly)
{
    std::string data = Pattern(8 * 65536);
    Server server(data);
    ASSERT_TRUE(server.m_started);
    for (const char *path : {"/capped.tkd", "/wrong.tkd", "/short.tkd", "/error.tkd"}) {
        SCOPED_TRACE(path);
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url(path)).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        std::string got(4 * 65536, 'q');
        url.PrepareRead(h, 65536, 4 * 65536);
        EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 65536, got.data(), 4 * 65536), LcUFileURL::eFAILED);
        EXPECT_EQ(got, std::string(4 * 65536, 'q'));
        // None of the run's blocks holds data, so none is read from the cache.
        for (uint64_t b = 1; b <= 4; ++b) {
            int state = url.GetManager()->GetBlockState(h, b);
            EXPECT_TRUE(state != LcUFileURLBlock::eCLEAN && state != LcUFileURLBlock::eDIRTY)
                << b << " " << state;
        }
        url.CloseURL(h);
    }
}

// A frame that must not wait tests its geometry's range with
// TestReadNoWait: a remote range that no queue holds (never announced,
// dropped by a read of a later block while its download is held, or
// downloaded and then let go by such a read) is announced and answered as
// on its way, where TestRead answers failed and a read would wait for the
// transfer; once the server answers (or the cache is read), the range reads
// right, a downloaded one without asking the server again. A local range, or one of a file whose downloads failed for good,
// is answered as TestRead answers it, and the failed file's server hears
// nothing more.
TEST_F(FileURLCache, ANoWaitTestAnnouncesARemoteRangeThatNoQueueHolds)
{
    LcUFileURLHttp::SetRetryPolicy(1, 1);
    constexpr unsigned kForever = 3600u * 1000u;
    const std::string data = Pattern(8 * 65536);
    const uint64_t a = 2 * 65536, b = 5 * 65536;
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "never announced");
        LoopbackHttpServer server(data);
        // The range of block 2 is held until Thaw.
        server.SetFaultsWithin(a, a + 65536, LoopbackHttpServer::eHOLD);
        ASSERT_TRUE(server.Start());
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        std::string got(100, 'q');
        if (dropped) {
            url.PrepareRead(h, a, 100);
            url.PrepareRead(h, b, 100);
            // The read of block 5 drops block 2 from the buffer queue while
            // the server holds its download.
            while (server.HeldRequests() == 0)
                std::this_thread::yield();
            ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, b, got.data(), 100), LcUFileURL::eDONE);
            EXPECT_EQ(got, data.substr(size_t(b), 100));
        }
        EXPECT_EQ(url.TestRead(h, a, 100), LcUFileURL::eFAILED);
        EXPECT_EQ(url.TestReadNoWait(h, a, 100), LcUFileURL::eWOULD_BLOCK);
        server.Thaw();
        LcUFileURL::EStatus status;
        while ((status = url.TestReadNoWait(h, a, 100)) == LcUFileURL::eWOULD_BLOCK)
            url.WaitForTransfer(kForever);
        EXPECT_EQ(status, LcUFileURL::eDONE);
        ASSERT_EQ(url.Read(h, LcUFileURL::eTEST, a, got.data(), 100), LcUFileURL::eDONE);
        EXPECT_EQ(got, data.substr(size_t(a), 100));
        url.CloseURL(h);
    }
    {
        SCOPED_TRACE("downloaded before");
        LoopbackHttpServer server(data);
        ASSERT_TRUE(server.Start());
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        std::string got(100, 'q');
        for (const uint64_t pos : {a, b}) {
            url.PrepareRead(h, pos, 100);
            ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, pos, got.data(), 100), LcUFileURL::eDONE);
        }
        const int asked = server.RangeRequests();
        EXPECT_EQ(url.TestRead(h, a, 100), LcUFileURL::eFAILED);
        LcUFileURL::EStatus status = url.TestReadNoWait(h, a, 100);
        EXPECT_NE(status, LcUFileURL::eFAILED);
        while (status == LcUFileURL::eWOULD_BLOCK) {
            url.WaitForTransfer(kForever);
            status = url.TestReadNoWait(h, a, 100);
        }
        EXPECT_EQ(status, LcUFileURL::eDONE);
        ASSERT_EQ(url.Read(h, LcUFileURL::eTEST, a, got.data(), 100), LcUFileURL::eDONE);
        EXPECT_EQ(got, data.substr(size_t(a), 100));
        EXPECT_EQ(server.RangeRequests(), asked);
        url.CloseURL(h);
    }
    {
        SCOPED_TRACE("failed for good");
        LoopbackHttpServer server(data);
        server.SetFaultPlan([](int) { return LoopbackHttpServer::eNOT_FOUND; });
        ASSERT_TRUE(server.Start());
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        std::string got(100, 'q');
        url.PrepareRead(h, a, 100);
        ASSERT_EQ(url.Read(h, LcUFileURL::eWAIT, a, got.data(), 100), LcUFileURL::eFAILED);
        ASSERT_NE(LcUFileURL::GetRemoteFailure(h), LcUFileURL::eREMOTE_OK);
        const int asked = server.RangeRequests();
        EXPECT_EQ(url.TestReadNoWait(h, b, 100), LcUFileURL::eFAILED);
        EXPECT_EQ(server.RangeRequests(), asked);
        url.CloseURL(h);
    }
    {
        SCOPED_TRACE("local");
        const std::string path = WriteFile("local.tkd", data);
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(path).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(url.TestReadNoWait(h, a, 100), LcUFileURL::eFAILED);
        EXPECT_EQ(url.GetManager()->GetRequestCount() + url.GetManager()->GetBufferCount(), 0);
        url.CloseURL(h);
    }
    LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts, LcUFileURLHttp::kDefaultRetryDelayMs);
}
