// The viewer when a server fails a document, run as a user runs it: geometry
// that cannot be had after the open (an error status, a missing file, a
// dropped connection, a file changed on the server) is told in a message box
// with the kernel's text and on the status line while the window and what
// could be drawn stay, the title marking the model incomplete, also when
// nginx answers the later ranges with an error; an open that fails says so
// and keeps the title and the model shown before.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "AmberlyTestKit.h"
#include "LoopbackHttpServer.h"
#include "TkTestLateGeometryFaults.h"
#include "TkTestMenu.h"

namespace
{

using amberlytest::Scratch;
using amberlytest::Viewer;
using amberlytest::WaitFor;
using amberlytest::Xdo;

using Fault = LoopbackHttpServer::EFault;

// The placement every run opens with, so that the parts of the window lie
// where the checks look.
constexpr const char *kPlacement = "0,1,-1,-1,-1,-1,0,0,1024,720";

// The status line of the main window at frame (its client area): the left
// of the bottom rows, where the message pane shows.
QRect StatusLine(const QRect &frame)
{
    return QRect(frame.x() + 2, frame.bottom() - 16, frame.width() / 2, 14);
}

// A part of the view that the message box, centred on the window, leaves
// free.
QRect ViewBesideTheBox(const QRect &frame)
{
    return QRect(frame.x() + 30, frame.y() + 120, 220, frame.height() - 260);
}

class FailedLoads : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(amberlytest::StartDisplay()); }

    // A settings folder of its own for a run, holding the placement.
    std::string Config(const std::string &name)
    {
        const std::string config = m_folder / ("config-" + name);
        amberlytest::WritePlacement(config, kPlacement);
        return config;
    }

    // The visible message box of viewer; "" when none shows.
    std::string Box(Viewer &viewer)
    {
        std::string box;
        WaitFor([&] {
            box = Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(viewer.Pid()), "--name",
                       "^Tarnwick Amberly SR$"});
            box = box.substr(0, box.find('\n'));
            return !box.empty() || !viewer.Running();
        });
        return box;
    }

    // The document whose geometry the servers fail late: its bytes.
    std::string LateDocument()
    {
        const std::string path = m_folder / "doc.tkd";
        if (amberlytest::WriteReview(path, 150000) != "")
            return "";
        return amberlytest::ReadFile(path);
    }

    // The status line of a run whose document, body, draws whole: the idle
    // text. A null image when that run failed.
    QImage IdleStatusLine(const std::string &body)
    {
        LoopbackHttpServer server(body);
        if (!server.Start())
            return QImage();
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", Config("whole")}});
        EXPECT_TRUE(viewer.Start({server.Url()}));
        const std::string window = viewer.MainWindow("doc.tkd.* - Tarnwick Amberly SR$");
        EXPECT_FALSE(window.empty()) << viewer.Errors();
        if (window.empty())
            return QImage();
        const QRect frame = amberlytest::WindowGeometry(window);
        const QImage shot = amberlytest::StableShot(ViewBesideTheBox(frame), m_folder / "whole.png");
        EXPECT_GT(amberlytest::Colours(shot, ViewBesideTheBox(frame)), 50);
        EXPECT_EQ(viewer.Errors().find("are not drawn"), std::string::npos) << viewer.Errors();
        EXPECT_EQ(Xdo({"getwindowname", window}), "doc.tkd - Tarnwick Amberly SR");
        return shot.copy(StatusLine(frame));
    }

    // Opens url, whose server fails the late part of doc.tkd's geometry,
    // and checks that the kernel's text ("N items of "doc.tkd" are not
    // drawn: " and reason) is told in a box and on the status line (which
    // differs from idle), that the title marks the model incomplete, and
    // that the window stays with what it could draw.
    void ExpectToldAndShown(const std::string &url, const std::string &name, const std::string &reason,
                            const QImage &idle)
    {
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", Config(name)}});
        ASSERT_TRUE(viewer.Start({url}));
        const std::string window = viewer.MainWindow("doc.tkd.* - Tarnwick Amberly SR$");
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        const QRect frame = amberlytest::WindowGeometry(window);
        // The kernel's text, as the message box shows it.
        const std::string told = "items of \"doc.tkd\" are not drawn: " + reason;
        // (A failed open, which names the address, ends the wait too.)
        ASSERT_TRUE(WaitFor([&] {
            const std::string errors = viewer.Errors();
            return errors.find(told) != std::string::npos ||
                   errors.find("amberly: " + url) != std::string::npos || !viewer.Running();
        })) << viewer.Errors();
        ASSERT_TRUE(viewer.Running()) << viewer.Errors();
        ASSERT_NE(viewer.Errors().find(told), std::string::npos) << viewer.Errors();
        const std::string errors = viewer.Errors();
        const std::size_t at = errors.find(told);
        const std::size_t line = errors.rfind("amberly: ", at);
        ASSERT_NE(line, std::string::npos) << errors;
        EXPECT_GT(std::atoi(errors.c_str() + line + 9), 0) << errors;
        const std::string box = Box(viewer);
        ASSERT_FALSE(box.empty()) << viewer.Errors();
        // The window keeps its title, marked incomplete, and what it could
        // draw; the status line says what is missing, after the box is
        // closed too.
        EXPECT_EQ(Xdo({"getwindowname", window}), "doc.tkd (incomplete) - Tarnwick Amberly SR");
        Xdo({"windowfocus", "--sync", box});
        Xdo({"key", "Return"});
        ASSERT_TRUE(WaitFor([&] {
            return Xdo({"search", "--onlyvisible", "--name", "^Tarnwick Amberly SR$"}).empty();
        }));
        const QImage after = amberlytest::StableShot(ViewBesideTheBox(frame), m_folder / "after.png");
        EXPECT_GT(amberlytest::Colours(after, ViewBesideTheBox(frame)), 50);
        const QRect status = StatusLine(frame);
        EXPECT_GT(amberlytest::DifferentPixels(idle, after.copy(status), QRect(QPoint(0, 0), status.size())),
                  20);
        EXPECT_EQ(Xdo({"getwindowname", window}), "doc.tkd (incomplete) - Tarnwick Amberly SR");
        EXPECT_TRUE(viewer.Running());
    }

    Scratch m_folder;
};

TEST_F(FailedLoads, GeometryFailingAfterTheOpenIsToldAndTheModelStays)
{
    const std::string body = LateDocument();
    ASSERT_FALSE(body.empty());
    const QImage idle = IdleStatusLine(body);
    ASSERT_FALSE(idle.isNull());
    for (const TkTestLateGeometryFault &c : kTkTestLateGeometryFaults) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(body);
        ASSERT_TRUE(TkTestFailLateGeometry(&server, body, c));
        ASSERT_TRUE(server.Start());
        ASSERT_NO_FATAL_FAILURE(ExpectToldAndShown(server.Url(), c.name, c.reason, idle));
    }
}

// nginx, the server users put in front of their documents, serves the open
// and answers the later geometry ranges with "500 Internal Server Error".
TEST_F(FailedLoads, NginxAnswering500ForLaterGeometryIsToldAndTheModelStays)
{
    if (!TkdNginxServer::IsInstalled())
        GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
    const std::string body = LateDocument();
    ASSERT_FALSE(body.empty());
    const QImage idle = IdleStatusLine(body);
    ASSERT_FALSE(idle.isNull());
    std::filesystem::create_directory(m_folder / "nginx");
    TkdNginxServer nginx(m_folder / "nginx");
    ASSERT_EQ(TkTestStartNginxFailingLateGeometry(&nginx, body), "");
    ASSERT_NO_FATAL_FAILURE(
        ExpectToldAndShown(nginx.Url("/doc.tkd"), "nginx", kTkTestLateGeometryFaults[1].reason, idle));
    // The failures were nginx's own answers to the late ranges.
    EXPECT_GT(nginx.AnswersWithStatus(500), 0);
}

// The incomplete mark belongs to the model shown: an open that fails keeps
// it with the model, a document that opens whole clears it.
TEST_F(FailedLoads, TheIncompleteMarkStaysWithTheModelAndGoesWithAWholeDocument)
{
    const std::string body = LateDocument();
    ASSERT_FALSE(body.empty());
    // The whole document looks from the other side, so that its picture
    // tells that it opened.
    const std::string other = m_folder / "other.tkd";
    ASSERT_EQ(amberlytest::WriteReview(other, 20000, {}, LcNvViewPoint::eEXAMINE, 180), "");
    LoopbackHttpServer late(body), whole(amberlytest::ReadFile(other)), missing(body);
    ASSERT_TRUE(TkTestFailLateGeometry(&late, body, kTkTestLateGeometryFaults[1]));
    missing.SetRequestFaults(1000, LoopbackHttpServer::eNOT_FOUND);
    ASSERT_TRUE(late.Start() && whole.Start() && missing.Start());
    Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", Config("mark")}});
    ASSERT_TRUE(viewer.Start({late.Url()}));
    const std::string window = viewer.MainWindow("doc.tkd.* - Tarnwick Amberly SR$");
    ASSERT_FALSE(window.empty()) << viewer.Errors();
    const std::string incomplete = "doc.tkd (incomplete) - Tarnwick Amberly SR";
    // Closes the box the viewer shows; false when none came.
    const auto closeBox = [&] {
        const std::string box = Box(viewer);
        if (box.empty())
            return false;
        Xdo({"windowfocus", "--sync", box});
        Xdo({"key", "Return"});
        return WaitFor([&] {
            return Xdo({"search", "--onlyvisible", "--name", "^Tarnwick Amberly SR$"}).empty();
        });
    };
    // File, Open URL, the address, OK.
    const auto openURL = [&](const std::string &url) {
        if (!TkTestMenu(window, "f", "u"))
            return false;
        if (!WaitFor([&] {
                return !Xdo({"search", "--onlyvisible", "--pid", std::to_string(viewer.Pid()), "--name",
                             "^Open URL$"})
                            .empty();
            }))
            return false;
        if (!TkTestTypeIntoDialog(window, url))
            return false;
        Xdo({"key", "Return"});
        return true;
    };
    ASSERT_TRUE(WaitFor([&] {
        return viewer.Errors().find("are not drawn") != std::string::npos || !viewer.Running();
    })) << viewer.Errors();
    ASSERT_TRUE(closeBox()) << viewer.Errors();
    EXPECT_EQ(Xdo({"getwindowname", window}), incomplete);

    ASSERT_TRUE(openURL(missing.Url()));
    ASSERT_TRUE(WaitFor([&] {
        return viewer.Errors().find("amberly: " + missing.Url()) != std::string::npos || !viewer.Running();
    })) << viewer.Errors();
    ASSERT_TRUE(closeBox()) << viewer.Errors();
    EXPECT_EQ(Xdo({"getwindowname", window}), incomplete);

    const QRect frame = amberlytest::WindowGeometry(window);
    const QRect view(frame.x() + 150, frame.y() + 120, frame.width() - 300, frame.height() - 240);
    const QImage before = amberlytest::StableShot(view, m_folder / "before.png");
    ASSERT_TRUE(openURL(whole.Url()));
    ASSERT_TRUE(WaitFor([&] {
        const QImage shot = amberlytest::StableShot(view, m_folder / "whole.png");
        return amberlytest::DifferentPixels(before, shot, view) > view.width() * view.height() / 20 ||
               !viewer.Running();
    })) << viewer.Errors();
    EXPECT_EQ(Xdo({"getwindowname", window}), "doc.tkd - Tarnwick Amberly SR");
    EXPECT_TRUE(viewer.Running());
}

// An open that fails at the server's first answer, after a document was
// opened: a message that names the address, and the window keeps the
// title and the model of the document it shows.
TEST_F(FailedLoads, AFailedOpenIsToldAndTheShownDocumentKeepsItsTitle)
{
    const std::string shown = m_folder / "shown.tkd";
    ASSERT_EQ(amberlytest::WriteReview(shown, 20000), "");
    // The served document looks from the other side.
    const std::string served = m_folder / "served.tkd";
    ASSERT_EQ(amberlytest::WriteReview(served, 20000, {}, LcNvViewPoint::eEXAMINE, 180), "");
    const struct
    {
        const char *name;
        Fault fault;
        int requests; // how many of the server's answers fail: all, retries too
    } cases[] = {

        {"500", LoopbackHttpServer::eERROR_500, 1000},
        {"404", LoopbackHttpServer::eNOT_FOUND, 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(amberlytest::ReadFile(served));
        server.SetRequestFaults(c.requests, c.fault);
        ASSERT_TRUE(server.Start());
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", Config(c.name)}});
        ASSERT_TRUE(viewer.Start({shown}));
        const std::string title = "shown.tkd - Tarnwick Amberly SR";
        const std::string window = viewer.MainWindow(title);
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        const QRect frame = amberlytest::WindowGeometry(window);
        const QRect region(frame.x() + 150, frame.y() + 120, frame.width() - 300, frame.height() - 240);
        const QImage before = amberlytest::StableShot(region, m_folder / "before.png");

        // File, Open URL, the address, OK.
        ASSERT_TRUE(TkTestMenu(window, "f", "u"));
        std::string dialog;
        ASSERT_TRUE(WaitFor([&] {
            dialog = Xdo(
                {"search", "--onlyvisible", "--pid", std::to_string(viewer.Pid()), "--name", "^Open URL$"});
            return !dialog.empty();
        }));
        ASSERT_TRUE(TkTestTypeIntoDialog(window, server.Url()));
        Xdo({"key", "Return"});

        ASSERT_TRUE(WaitFor([&] {
            return viewer.Errors().find("amberly: " + server.Url()) != std::string::npos || !viewer.Running();
        })) << viewer.Errors();
        const std::string box = Box(viewer);
        ASSERT_FALSE(box.empty()) << viewer.Errors();
        EXPECT_EQ(Xdo({"getwindowname", window}), title);
        Xdo({"windowfocus", "--sync", box});
        Xdo({"key", "Return"});
        const QImage after = amberlytest::StableShot(region, m_folder / "after.png");
        EXPECT_LT(amberlytest::DifferentPixels(before, after, region),
                  region.width() * region.height() / 100);
        EXPECT_EQ(Xdo({"getwindowname", window}), title);
        EXPECT_TRUE(viewer.Running());
    }
}

} // namespace
