// Whole-file downloads (file sets and referenced model files) from a real
// loopback HTTP server: a server that trickles is stopped by the deadline
// of the size it announced (or of what it sent, when it announced none),
// the progress object hears of the download as it runs and can cancel it,
// and the thread that asked runs its wait hook while it waits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "chunk/LcUProgress.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLHttp.h"

namespace
{

std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 131 + 7) & 0xFF);
    return s;
}

// A clock moved by hand: the trickling server below moves it a minute on
// for every byte it sends, so the deadline passes after a few bytes however
// fast or slow the machine is.
std::atomic<std::uint64_t> g_now{0};
std::uint64_t HandClock()
{
    return g_now.load();
}
constexpr std::uint64_t kMinuteMs = 60 * 1000;

// Records every fraction reported, with the thread that reported it, and
// answers 0 (cancel) from the first fraction above cancelAbove.
class RecordingProgress : public LcUProgress
{
public:
    explicit RecordingProgress(double cancelAbove = 2.0) : m_cancel_above(cancelAbove) {}
    int Progress(double fraction) override
    {
        m_fractions.push_back(fraction);
        m_threads.push_back(std::this_thread::get_id());
        if (fraction > 0.0 && fraction < 1.0)
            m_seen_part.store(true);
        return fraction > m_cancel_above ? 0 : 1;
    }
    std::vector<double> m_fractions;
    std::vector<std::thread::id> m_threads;
    std::atomic<bool> m_seen_part{false};

private:
    double m_cancel_above;
};

class FileURLWholeDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUFileURL::Initialise();
        LcUFileURLHttp::SetRetryPolicy(3, 1);
        char path[] = "/tmp/wholedownloadXXXXXX";
        m_fd = mkstemp(path);
        ASSERT_GE(m_fd, 0);
        unlink(path);
    }
    void TearDown() override
    {
        LcUFileURLHttp::SetClock(nullptr);
        LcUFileURLHttp::SetWaitHook(nullptr, nullptr);
        LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts,
                                       LcUFileURLHttp::kDefaultRetryDelayMs);
        if (m_fd >= 0)
            close(m_fd);
        LcUFileURL::Terminate();
    }
    std::string Written() const
    {
        std::string out;
        char buffer[65536];
        for (off_t at = 0;;) {
            ssize_t n = pread(m_fd, buffer, sizeof buffer, at);
            if (n <= 0)
                break;
            out.append(buffer, size_t(n));
            at += n;
        }
        return out;
    }
    int m_fd = -1;
};

// A server that sends a byte at a time, with or without announcing the
// size: the download stops as stalled once the deadline (of the announced
// size, or of the bytes sent so far) has passed, long before the file is
// in, and is not asked again.
TEST_F(FileURLWholeDownload, ATricklingServerIsStoppedByTheDeadline)
{
    const std::string body = Pattern(1 << 20);
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with Content-Length" : "chunked, no size");
        std::atomic<int> asked{0};
        std::atomic<std::uint64_t> sent{0};
        std::atomic<bool> stopping{false};
        LoopbackHttpServer server(body);
        server.Raw().Get("/slow.tkf", [&](const httplib::Request &, httplib::Response &res) {
            ++asked;
            auto trickle = [&](size_t offset, httplib::DataSink &sink) {
                if (stopping || offset >= body.size() || !sink.write(body.data() + offset, 1))
                    return false;
                ++sent;
                g_now += kMinuteMs;
                // The pace of the server, not of the test: nothing waits on it.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return true;
            };
            if (announced)
                res.set_content_provider(body.size(), "application/octet-stream",
                                         [trickle](size_t offset, size_t, httplib::DataSink &sink) {
                                             return trickle(offset, sink);
                                         });
            else
                res.set_chunked_content_provider(
                    "application/octet-stream",
                    [trickle](size_t offset, httplib::DataSink &sink) { return trickle(offset, sink); });
        });
        ASSERT_TRUE(server.Start());
        LcUFileURLHttp::SetClock(&HandClock);
        ASSERT_EQ(ftruncate(m_fd, 0), 0);
        int error = 0;
        EXPECT_EQ(LcUFileURLHttp::DownloadFile(server.Url("/slow.tkf").c_str(), m_fd, nullptr, &error), 0);
        EXPECT_TRUE(LcUFileURLHttp::IsStallError(error)) << error;
        EXPECT_EQ(LcUFileURLHttp::FailureOf(error), int(LcUFileURL::eREMOTE_STALLED));
        EXPECT_EQ(asked.load(), 1) << "a stalled download is not asked again";
        EXPECT_LT(sent.load(), body.size()) << "it stopped before the file was in";
        stopping = true;
    }
}

// The same download with the real clock and the default deadlines goes
// through: the deadline scales with the size, a healthy server is not cut.
// Progress is reported on the thread that asked: 0 first, a part while the
// data arrive, 1 at the end, never falling; the wait hook runs on that
// thread meanwhile. The server holds the second half back until a part was
// reported, so the part is seen however fast the transfer is.
TEST_F(FileURLWholeDownload, ProgressIsReportedOnTheAskingThreadAndTheWaitHookRuns)
{
    const std::string body = Pattern(3 * 65536 + 123);
    RecordingProgress progress;
    std::atomic<bool> stopping{false};
    LoopbackHttpServer server(body);
    server.Raw().Get("/set.tkf", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [&](size_t offset, size_t, httplib::DataSink &sink) {
                                     const size_t half = body.size() / 2;
                                     if (offset >= half)
                                         while (!progress.m_seen_part && !stopping)
                                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                     const size_t end = offset < half ? half : body.size();
                                     return !stopping && sink.write(body.data() + offset, end - offset);
                                 });
    });
    ASSERT_TRUE(server.Start());
    struct Hook
    {
        std::thread::id m_thread;
        int m_calls = 0;
        bool m_other_thread = false;
    } hook{std::this_thread::get_id()};
    LcUFileURLHttp::SetWaitHook(
        [](void *data) {
            Hook *h = static_cast<Hook *>(data);
            ++h->m_calls;
            h->m_other_thread |= std::this_thread::get_id() != h->m_thread;
            return 1;
        },
        &hook);
    int error = -1;
    ASSERT_EQ(LcUFileURLHttp::DownloadFile(server.Url("/set.tkf").c_str(), m_fd, &progress, &error), 1);
    stopping = true;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Written(), body);
    ASSERT_GE(progress.m_fractions.size(), 3u);
    EXPECT_EQ(progress.m_fractions.front(), 0.0);
    EXPECT_EQ(progress.m_fractions.back(), 1.0);
    EXPECT_TRUE(progress.m_seen_part.load());
    for (size_t i = 1; i < progress.m_fractions.size(); ++i)
        EXPECT_GE(progress.m_fractions[i], progress.m_fractions[i - 1]);
    for (std::thread::id id : progress.m_threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_GT(hook.m_calls, 0);
    EXPECT_FALSE(hook.m_other_thread);
}

// A progress object that answers 0 (the user cancelled) ends the download
// at once, with a cancel error, and it is not asked again; a progress that
// refuses at the start asks the server nothing at all.
TEST_F(FileURLWholeDownload, AProgressThatAnswersZeroCancelsTheDownload)
{
    const std::string body = Pattern(1 << 20);
    struct Case
    {
        const char *what;
        double cancelAbove;
    };
    const Case cases[] = {{"cancelled once data came", 0.0}, {"cancelled at the start", -1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> asked{0};
        std::atomic<std::uint64_t> sent{0};
        std::atomic<bool> stopping{false};
        LoopbackHttpServer server(body);
        server.Raw().Get("/slow.tkf", [&](const httplib::Request &, httplib::Response &res) {
            ++asked;
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [&](size_t offset, size_t, httplib::DataSink &sink) {
                                         if (stopping || !sink.write(body.data() + offset, 1))
                                             return false;
                                         ++sent;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                         return true;
                                     });
        });
        ASSERT_TRUE(server.Start());
        RecordingProgress progress(c.cancelAbove);
        ASSERT_EQ(ftruncate(m_fd, 0), 0);
        int error = 0;
        EXPECT_EQ(LcUFileURLHttp::DownloadFile(server.Url("/slow.tkf").c_str(), m_fd, &progress, &error), 0);
        EXPECT_TRUE(LcUFileURLHttp::IsCancelError(error)) << error;
        EXPECT_EQ(asked.load(), c.cancelAbove < 0.0 ? 0 : 1) << "a cancelled download is not asked again";
        EXPECT_LT(sent.load(), body.size());
        ASSERT_FALSE(progress.m_fractions.empty());
        EXPECT_EQ(progress.m_fractions.front(), 0.0);
        EXPECT_NE(progress.m_fractions.back(), 1.0) << "a cancelled download never reports its end";
        stopping = true;
    }
}

} // namespace
