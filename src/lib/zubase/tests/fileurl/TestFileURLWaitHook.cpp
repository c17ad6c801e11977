// A thread with a wait hook (a window's thread) that waits for a remote
// file: while the loopback server hangs, the size query and the first
// blocks are waited for in slices that run the hook on that thread, and a
// hook that answers 0 ends the wait at once. And the words a failed open
// keeps for its message: the server's status, a server that does not serve
// byte ranges, a file changed on the server, a time-out and its length.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>
#include <thread>

#include "AsciiWide.h"
#include "BytePattern.h"
#include "LoopbackHttpServer.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLHttp.h"
#include "fileurl/LcUFileURLManager.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using basetest::Widen;

using basetest::Pattern;

std::string Narrow(const LcUWideStringBuffer &text)
{
    std::string out;
    for (const unsigned short *p = text.GetString(); p && *p; ++p)
        out += char(*p);
    return out;
}

// Counts its calls and the threads they came on; goes on until the server
// holds a request of the wait, then answers 0, as a window does whose user
// pressed Escape.
struct CancellingHook
{
    LoopbackHttpServer *m_server;
    std::thread::id m_thread = std::this_thread::get_id();
    int m_calls = 0;
    int m_calls_held = 0; // calls while the server held a request
    bool m_other_thread = false;

    static int Run(void *data)
    {
        auto *hook = static_cast<CancellingHook *>(data);
        ++hook->m_calls;
        hook->m_other_thread |= std::this_thread::get_id() != hook->m_thread;
        if (hook->m_server->HeldRequests() == 0)
            return 1;
        return ++hook->m_calls_held < 3 ? 1 : 0;
    }
};

class FileURLWaitHook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUFileURL::Initialise();
        LcUFileURLManager::SetBackgroundDelay(1u << 30);
        LcUFileURLHttp::SetRetryPolicy(3, 1);
    }
    void TearDown() override
    {
        LcUFileURLHttp::SetWaitHook(nullptr, nullptr);
        LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts,
                                       LcUFileURLHttp::kDefaultRetryDelayMs);
        LcUFileURLHttp::SetStallLimit(0);
        LcUFileURLManager::SetBackgroundDelay(LcUFileURL::kIdleBeforeBackgroundMs);
        LcUFileURL::Terminate();
    }
};

} // namespace

// The server hangs at the size query, or once the open's size query was
// answered, at the first block: the hook runs on the waiting thread while
// the server holds the request, and its 0 ends the wait as a cancel,
// which a message does not report as a failure.
TEST_F(FileURLWaitHook, AHangingServerIsWaitedForWithTheHookAndTheHookCancels)
{
    const std::string data = Pattern(3 * 65536);
    struct Case
    {
        const char *what;
        int answeredFirst; // requests answered before the server hangs
    };
    for (const Case &c : {Case{"size query", 0}, Case{"first block", 1}}) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server(data);
        ASSERT_TRUE(server.Start());
        server.FreezeAfter(c.answeredFirst);
        CancellingHook hook{&server};
        LcUFileURLHttp::SetWaitHook(&CancellingHook::Run, &hook);
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        if (c.answeredFirst == 0) {
            EXPECT_EQ(h, nullptr);
            EXPECT_TRUE(LcUFileURLHttp::IsCancelError(LcUFileURLHttp::GetLastError()));
        } else {
            ASSERT_NE(h, nullptr);
            std::string got(100, 'q');
            url.PrepareRead(h, 0, 100);
            EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), 100), LcUFileURL::eFAILED);
            EXPECT_EQ(got, std::string(100, 'q'));
            url.CloseURL(h);
        }
        EXPECT_GE(hook.m_calls_held, 3);
        EXPECT_FALSE(hook.m_other_thread);
        LcUWideStringBuffer cause;
        EXPECT_EQ(LcUFileURL::GetLastRemoteFailure(&cause), 0) << Narrow(cause);
        LcUFileURLHttp::SetWaitHook(nullptr, nullptr);
        server.Thaw();
    }
}

// Without a hook nothing changes for a healthy server, and with one that
// goes on, the file opens and reads as always.
TEST_F(FileURLWaitHook, AHookThatGoesOnLeavesTheReadsAsTheyWere)
{
    const std::string data = Pattern(3 * 65536 + 17);
    LoopbackHttpServer server(data);
    ASSERT_TRUE(server.Start());
    int calls = 0;
    for (const bool hooked : {false, true}) {
        SCOPED_TRACE(hooked ? "hook" : "no hook");
        if (hooked)
            LcUFileURLHttp::SetWaitHook(
                [](void *data) {
                    ++*static_cast<int *>(data);
                    return 1;
                },
                &calls);
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(LcUFileURL::GetFileSize(h), data.size());
        std::string got(data.size(), 'q');
        url.PrepareRead(h, 0, uint32_t(data.size()));
        EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 0, got.data(), uint32_t(data.size())), LcUFileURL::eDONE);
        EXPECT_EQ(got, data);
        url.CloseURL(h);
    }
}

// What a failed open of the document keeps for its message: the URL and
// the cause, from the size query or from the block download that failed
// the file.
TEST_F(FileURLWaitHook, AFailedOpenKeepsTheServersAnswerInWords)
{
    LcUFileURLHttp::SetStallLimit(1);
    const std::string data = Pattern(2 * 65536);
    struct Case
    {
        const char *what;
        void (*before)(LoopbackHttpServer *); // before the open
        void (*after)(LoopbackHttpServer *);  // after the open, before the read
        bool opens;
        const char *cause; // what follows "URL: "; a prefix for a time-out
    };
    const Case cases[] = {
        {"404 at the size query",
         [](LoopbackHttpServer *s) { s->SetRequestFaults(1, LoopbackHttpServer::eNOT_FOUND); }, nullptr,
         false, "the server answered 404 Not Found"},
        {"500 every time",
         [](LoopbackHttpServer *s) { s->SetRequestFaults(3, LoopbackHttpServer::eERROR_500); }, nullptr,
         false, "the server answered 500 Internal Server Error"},
        {"whole file for every range", [](LoopbackHttpServer *s) { s->SetIgnoreRanges(true); }, nullptr,
         false, "the server does not serve byte ranges"},
        {"a hanging server", [](LoopbackHttpServer *s) { s->FreezeAfter(0); }, nullptr, false,
         "the server timed out after "},
        {"404 at the first block", nullptr,
         [](LoopbackHttpServer *s) { s->SetFaultPlan([](int) { return LoopbackHttpServer::eNOT_FOUND; }); },
         true, "the server answered 404 Not Found"},
        // Replaced by a longer file of no version: only its size tells.
        {"replaced after the open", nullptr,
         [](LoopbackHttpServer *s) { s->SwapBody(Pattern(3 * 65536), "", ""); }, true,
         "the file changed on the server while it was being read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server(data);
        ASSERT_TRUE(server.Start());
        if (c.before)
            c.before(&server);
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(Widen(server.Url()).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_EQ(h != nullptr, c.opens);
        if (h) {
            c.after(&server);
            std::string got(100, 'q');
            url.PrepareRead(h, 65536, 100);
            EXPECT_EQ(url.Read(h, LcUFileURL::eWAIT, 65536, got.data(), 100), LcUFileURL::eFAILED);
            url.CloseURL(h);
        }
        LcUWideStringBuffer cause;
        EXPECT_EQ(LcUFileURL::GetLastRemoteFailure(&cause), 1);
        const std::string expected = server.Url() + ": " + c.cause;
        EXPECT_EQ(Narrow(cause).substr(0, expected.size()), expected);
        server.Thaw();
    }
}

// The words of each kind of error, a time-out with its length.
TEST(FileURLErrorWords, EachErrorSaysWhatHappened)
{
    struct Case
    {
        int error;
        uint64_t elapsedMs;
        const char *words;
    };
    const Case cases[] = {
        {404, 0, "the server answered 404 Not Found"},
        {503, 0, "the server answered 503 Service Unavailable"},
        {599, 0, "the server answered 599"},
        {LcUFileURLHttp::kNoRangesError, 0, "the server does not serve byte ranges"},
        {LcUFileURLHttp::kChangedError, 0, "the file changed on the server while it was being read"},
        {CURLE_OPERATION_TIMEDOUT, 61000, "the server timed out after 61 s"},
        {CURLE_OPERATION_TIMEDOUT, 1499, "the server timed out after 1 s"},
        {CURLE_COULDNT_CONNECT, 0, "the connection to the server was refused"},
        {-2, 0, "the server closed the connection without an answer"},
        {-3, 0, "the server's answer was malformed"},
        {CURLE_RECV_ERROR, 0, "the connection failed (Failure when receiving data from the peer)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcUFileURLHttp::DescribeError(c.error, c.elapsedMs), c.words) << c.error;
}
