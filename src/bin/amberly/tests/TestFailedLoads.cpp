// The viewer when a server fails a document, run as a user runs it: geometry
// that cannot be had after the open (an error status, a missing file, a
// dropped connection, a file changed on the server) is told in a message box
// with the kernel's text and on the status line while the window and what
// could be drawn stay; an open that fails says so and keeps the title and
// the model shown before.
#include <gtest/gtest.h>

#include <QImage>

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

    Scratch m_folder;
};

TEST_F(FailedLoads, GeometryFailingAfterTheOpenIsToldAndTheModelStays)
{
    const std::string path = m_folder / "doc.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 150000), "");
    const std::string body = amberlytest::ReadFile(path);
    // The status line of a run whose document draws whole: the idle text.
    QImage idle;
    {
        LoopbackHttpServer server(body);
        ASSERT_TRUE(server.Start());
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", Config("whole")}});
        ASSERT_TRUE(viewer.Start({server.Url()}));
        const std::string window = viewer.MainWindow("doc.tkd.* - Tarnwick Amberly SR$");
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        const QRect frame = amberlytest::WindowGeometry(window);
        const QImage shot = amberlytest::StableShot(ViewBesideTheBox(frame), m_folder / "whole.png");
        ASSERT_GT(amberlytest::Colours(shot, ViewBesideTheBox(frame)), 50);
        idle = shot.copy(StatusLine(frame));
        EXPECT_EQ(viewer.Errors().find("are not drawn"), std::string::npos) << viewer.Errors();
    }
    for (const TkTestLateGeometryFault &c : kTkTestLateGeometryFaults) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(body);
        ASSERT_TRUE(TkTestFailLateGeometry(&server, body, c));
        ASSERT_TRUE(server.Start());
        Viewer viewer(m_folder, {{"XDG_CONFIG_HOME", Config(c.name)}});
        ASSERT_TRUE(viewer.Start({server.Url()}));
        const std::string window = viewer.MainWindow("doc.tkd.* - Tarnwick Amberly SR$");
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        const QRect frame = amberlytest::WindowGeometry(window);
        // The kernel's text, as the message box shows it.
        const std::string told = "items of \"doc.tkd\" are not drawn: " + std::string(c.reason);
        // (A failed open, which names the address, ends the wait too.)
        ASSERT_TRUE(WaitFor([&] {
            const std::string errors = viewer.Errors();
            return errors.find(told) != std::string::npos ||
                   errors.find("amberly: " + server.Url()) != std::string::npos || !viewer.Running();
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
        // The window keeps its title and what it could draw; the status line
        // says what is missing, after the box is closed too.
        EXPECT_NE(Xdo({"getwindowname", window}).find("doc.tkd"), std::string::npos);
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
        EXPECT_TRUE(viewer.Running());
    }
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
        Xdo({"type", "--delay", "20", server.Url()});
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
