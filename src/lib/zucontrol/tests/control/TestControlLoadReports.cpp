// What the control tells its host about a document after and during its
// open: geometry it could not bring in (a damaged local file, a server that
// fails after answering the open) is reported once per document through
// OnFileError with the kernel's text; a file set that downloads keeps the
// window answering, and Escape cancels it, leaving the document shown
// before. Real documents, a real control under X, a loopback HTTP server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ControlTestKit.h"
#include "LoopbackHttpServer.h"
#include "TkTestGeometryChunk.h"
#include "fileurl/LcUFileURLHttp.h"
#include "kernel/LcOpKernel.h"
#include "paging/LcUPage.h"
#include "string/LcUStringBuffer.h"

using namespace controltest;

namespace
{
using Events = std::vector<std::string>;

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Utf8(const LcUWideString &text)
{
    LcUStringBuffer out;
    if (text.GetString())
        LcUWideString::ExtractUTF8String(text.GetString(), &out);
    return out.GetString() ? out.GetString() : "";
}

class ControlLoadReports : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        LcUPage::ClearPageFileCorrupt();
        LcUFileURLHttp::SetRetryPolicy(2, 1);
    }
    void TearDown() override
    {
        LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts,
                                       LcUFileURLHttp::kDefaultRetryDelayMs);
        ControlFixture::TearDown();
    }

    // Draws the whole model once, as printing does, which pages in all of
    // its geometry, then runs the idle step.
    void DrawAndIdle()
    {
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        QPainter painter(&picture);
        m_control->Draw(&painter, picture.rect());
        painter.end();
        m_control->OnTimer(tkControl::kIdleTimerId);
    }

    static constexpr std::uint64_t kTriangles = 60000;
};

} // namespace

// A local document whose geometry chunk is damaged opens (its structure is
// whole); drawing it finds items whose geometry cannot be read, and the
// next idle step fires OnFileError(9) once, with the kernel's text naming
// the count and the file. More idle steps stay quiet; opening the document
// again reports it again.
TEST_F(ControlLoadReports, DamagedGeometryOfALocalDocumentIsReportedOncePerDocument)
{
    MakeWindow();
    const std::string path = Plant("damaged.tkd", kTriangles);
    std::string body = ReadAll(path);
    std::uint64_t start = 0, size = 0;
    ASSERT_TRUE(TkTestGeometryChunk(body, &start, &size));
    ASSERT_GT(size, 4096u);
    for (std::uint64_t at = start + size * 3 / 4; at < start + size * 3 / 4 + 64; ++at)
        body[(size_t)at] ^= 0x5A;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(body.data(), (std::streamsize)body.size());

    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        m_sink->m_events.clear();
        ASSERT_EQ(m_itf->put_SRC(Bstr(path)), S_OK);
        ASSERT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
        EXPECT_EQ(m_control->GetFileErrorText().GetString(), nullptr);
        m_sink->m_events.clear();
        DrawAndIdle();
        EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(9)"}));
        EXPECT_EQ(m_control->GetLastFileError(), 9);
        const std::string text = Utf8(m_control->GetFileErrorText());
        EXPECT_NE(
            text.find(" items of \"damaged.tkd\" are not drawn: their geometry could not be read; the file "
                      "may be damaged."),
            std::string::npos)
            << text;
        EXPECT_GT(std::atoi(text.c_str()), 0) << text;
        // Once per document.
        DrawAndIdle();
        DrawAndIdle();
        EXPECT_EQ(m_sink->Named("OnFileError").size(), 1u);
    }
}

// A whole document fires nothing after its open, however often it is drawn.
TEST_F(ControlLoadReports, AWholeDocumentReportsNothingAfterItsOpen)
{
    MakeWindow();
    ASSERT_EQ(m_itf->put_SRC(Bstr(Plant("whole.tkd", kTriangles))), S_OK);
    m_sink->m_events.clear();
    DrawAndIdle();
    DrawAndIdle();
    EXPECT_TRUE(m_sink->m_events.empty());
    EXPECT_EQ(m_control->GetFileErrorText().GetString(), nullptr);
}

// A server that answers the open and then fails every request (an error
// status, a missing file, a dropped connection): the idle step after the
// first draw fires OnFileError(4) once, with the kernel's text saying that
// the geometry could not be downloaded.
TEST_F(ControlLoadReports, AServerFailingAfterTheOpenIsReportedOnceWithItsReason)
{
    MakeWindow();
    const std::string body = ReadAll(Plant("served.tkd", kTriangles));
    const LoopbackHttpServer::EFault faults[] = {LoopbackHttpServer::eERROR_500,
                                                 LoopbackHttpServer::eNOT_FOUND, LoopbackHttpServer::eDROP};
    for (LoopbackHttpServer::EFault fault : faults) {
        SCOPED_TRACE(int(fault));
        LoopbackHttpServer server(body);
        ASSERT_TRUE(server.Start());
        m_sink->m_events.clear();
        ASSERT_EQ(m_itf->put_SRC(Bstr(server.Url())), S_OK);
        ASSERT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
        // The answers the open needed were good; every later one fails.
        const int good = server.RangeRequests();
        EXPECT_GT(good, 0);
        server.SetFaultPlan([good, fault](int n) { return n < good ? LoopbackHttpServer::eCORRECT : fault; });
        m_sink->m_events.clear();
        DrawAndIdle();
        EXPECT_GT(server.RangeRequests(), good) << "the draw asked for geometry";
        EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(4)"}));
        const std::string text = Utf8(m_control->GetFileErrorText());
        EXPECT_NE(text.find(" items of \"doc.tkd\" are not drawn: their geometry could not be downloaded"),
                  std::string::npos)
            << text;
        DrawAndIdle();
        EXPECT_EQ(m_sink->Named("OnFileError").size(), 1u);
        // The next document is the viewer's own again before the server goes.
        ASSERT_EQ(m_itf->put_SRC(Bstr(Plant("local.tkd", 500))), S_OK);
    }
}

// A file set served a byte at a time: while its download runs the GUI
// thread runs its events (a queued call sees the control loading), Escape
// pressed then cancels the open (OnFileError(13)), and the document shown
// before stays.
TEST_F(ControlLoadReports, EscapeWhileAFileSetDownloadsCancelsItAndKeepsTheDocument)
{
    MakeWindow();
    const std::string plant = Plant("shown.tkd", 500);
    ASSERT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    const LcOaPartition *root = m_control->GetKernel()->GetPartition();
    ASSERT_NE(root, nullptr);

    const std::string list(200000, 'x');
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> sent{0};
    LoopbackHttpServer server(list);
    server.Raw().Get("/site.tkf", [&](const httplib::Request &req, httplib::Response &res) {
        if (req.get_header_value("Range") == "bytes=0-0") {
            res.status = 206;
            res.set_header("Content-Range", "bytes 0-0/" + std::to_string(list.size()));
            res.set_content(list.substr(0, 1), "application/octet-stream");
            return;
        }
        res.set_content_provider(list.size(), "application/octet-stream",
                                 [&](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (stopping || !sink.write(list.data() + offset, 1))
                                         return false;
                                     ++sent;
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     return true;
                                 });
    });
    ASSERT_TRUE(server.Start());

    // Runs at the first look the waiting GUI thread takes at its events.
    bool sawLoading = false;
    QTimer::singleShot(0, [&] {
        sawLoading = m_control->IsLoading();
        QWidget *target = m_control->GetWidget();
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    m_sink->m_events.clear();
    ASSERT_EQ(m_itf->put_SRC(Bstr(server.Url("/site.tkf"))), S_OK);
    stopping = true;
    EXPECT_TRUE(sawLoading) << "the window's events ran while the download did";
    EXPECT_EQ(m_sink->Named("OnFileError"), (Events{"OnFileError(13)"}));
    EXPECT_TRUE(m_sink->Named("OnFileOpen").empty());
    EXPECT_LT(sent.load(), list.size()) << "the download stopped";
    EXPECT_EQ(m_control->GetKernel()->GetPartition(), root);
    EXPECT_FALSE(m_control->IsLoading());
    // The next open is not cancelled by the last one's Escape.
    m_sink->m_events.clear();
    ASSERT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
}

// A server that hangs, at the size query or once the first blocks are
// asked for: the open waits with the window answering, a drag on the view
// turns the model shown before it, and Escape ends the open, which fails
// as cancelled and keeps that document.
TEST_F(ControlLoadReports, WhileAServerHangsADragTurnsTheShownModelAndEscapeCancels)
{
    MakeWindow();
    const std::string plant = Plant("shown.tkd", 500);
    ASSERT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    const LcOaPartition *root = m_control->GetKernel()->GetPartition();
    ASSERT_NE(root, nullptr);
    const std::string served = ReadAll(Plant("served.tkd", kTriangles));
    auto post = [this](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        PostMouse(type, p, button, buttons);
    };
    auto position = [this] { return CameraPosition(); };
    struct Case
    {
        const char *what;
        int answeredFirst; // requests for the document answered before it hangs
    };
    // The open asks for the size twice before the reader asks a third time.
    for (const Case &c : {Case{"size query", 0}, Case{"first blocks", 3}}) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server(served);
        ASSERT_TRUE(server.Start());
        server.FreezeAfter(c.answeredFirst);
        const std::vector<double> before = position();
        // At each look the waiting thread takes at its events: once the
        // server holds a request, a drag across the view; once the camera
        // has turned, Escape.
        int step = 0;
        bool turnedWhileHeld = false;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!m_control->IsLoading() || server.HeldRequests() == 0)
                return;
            if (step == 0) {
                post(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
                post(QEvent::MouseMove, QPoint(140, 110), Qt::NoButton, Qt::LeftButton);
                post(QEvent::MouseMove, QPoint(180, 120), Qt::NoButton, Qt::LeftButton);
                post(QEvent::MouseButtonRelease, QPoint(180, 120), Qt::LeftButton, Qt::NoButton);
                step = 1;
            } else if (step == 1 && position() != before) {
                turnedWhileHeld = true;
                QCoreApplication::postEvent(m_control->GetWidget(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                step = 2;
            }
        });
        timer.start();
        m_sink->m_events.clear();
        ASSERT_EQ(m_itf->put_SRC(Bstr(server.Url())), S_OK);
        timer.stop();
        EXPECT_TRUE(turnedWhileHeld);
        EXPECT_EQ(m_sink->Named("OnFileError"), (Events{"OnFileError(13)"}));
        EXPECT_TRUE(m_sink->Named("OnFileOpen").empty());
        EXPECT_EQ(m_control->GetKernel()->GetPartition(), root);
        EXPECT_FALSE(m_control->IsLoading());
        server.Thaw();
    }
}
