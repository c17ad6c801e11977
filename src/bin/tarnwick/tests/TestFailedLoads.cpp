// The review desktop when a document fails it, run as a user runs it: an
// open that fails (a damaged file, a server's error or missing file, ranges
// the server shifts) says why and leaves the review shown as it was, its
// view, tree, plan and title; geometry a server stops giving after the open
// is told with the kernel's text in a box and the status bar, and the title
// says the review is incomplete, also when nginx answers the later ranges
// with an error; a document on the command line that cannot
// be opened is told in the window.
#include <QImage>

#include <filesystem>

#include "LoopbackHttpServer.h"
#include "TarnwickTestKit.h"
#include "TkTestLateGeometryFaults.h"

namespace
{

using tarnwicktest::Box;
using tarnwicktest::CloseBox;
using tarnwicktest::DifferentPixels;
using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::StableShot;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;


// The window but its status bar, whose panes count frames and time.
QRect AboveTheStatusBar(const QRect &window)
{
    return QRect(window.x(), window.y(), window.width(), window.height() - 30);
}

// File, Open URL, the name typed, OK.
bool OpenByName(Program &program, const std::string &window, const std::string &name)
{
    if (!tarnwicktest::Menu(window, "f", "u"))
        return false;
    if (!WaitFor([&] {
            return !Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(program.Pid()), "--name",
                         "URL"})
                        .empty();
        }))
        return false;
    if (!TkTestTypeIntoDialog(window, name))
        return false;
    Xdo({"key", "Return"});
    return true;
}

TEST_F(ReviewFolder, AFailedOpenSaysWhyAndKeepsTheReviewShown)
{
    const std::string damaged = Path("damaged.tkd");
    std::ofstream(damaged, std::ios::binary) << std::string(4096, '\x5a');
    const std::string body = tarnwicktest::ReadFile(m_document);
    LoopbackHttpServer missing(body), failing(body), shifted(body);
    missing.SetRequestFaults(1000000, LoopbackHttpServer::eNOT_FOUND);
    failing.SetRequestFaults(1000000, LoopbackHttpServer::eERROR_500);
    shifted.SetFaultPlan([](int) { return LoopbackHttpServer::eSHIFTED; });
    ASSERT_TRUE(missing.Start() && failing.Start() && shifted.Start());
    const struct
    {
        const char *what;
        std::string name;
    } cases[] = {
        {"a damaged file", damaged},
        {"404", missing.Url()},
        {"500", failing.Url()},
        {"shifted ranges", shifted.Url()},
    };

    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect frame = tarnwicktest::WindowGeometry(window);
    const QRect region = AboveTheStatusBar(frame);
    // The review drawn, and the plan overview (in the left column below the
    // selection tree), which is captured after the view's first picture.
    const QRect view(frame.x() + 10, frame.y() + 100, frame.width() / 2 - 20, frame.height() / 2 - 100);
    const QRect plan(frame.x() + 8, frame.y() + frame.height() * 47 / 100, 55, frame.height() / 10);
    ASSERT_TRUE(WaitFor([&] {
        const QImage shot = tarnwicktest::Screenshot(Path("drawn.png"));
        return !shot.isNull() && tarnwicktest::Colours(shot, view) > 100 &&
               tarnwicktest::Colours(shot, plan) > 8;
    }));
    const QImage before = StableShot(region, Path("before.png"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenByName(program, window, c.name));
        const std::string told = "tarnwick: " + c.name + " cannot be opened.";
        ASSERT_TRUE(WaitFor([&] {
            return program.Errors().find(told) != std::string::npos || !program.Running();
        })) << program.Errors();
        const std::string box = Box(program);
        ASSERT_FALSE(box.empty()) << program.Errors();
        ASSERT_TRUE(CloseBox(program, box));
        EXPECT_EQ(Xdo({"getwindowname", window}), "review.tkf - Tarnwick");
        const QImage after = StableShot(region, Path("after.png"));
        EXPECT_LT(DifferentPixels(before, after, region), region.width() * region.height() / 200);
    }
    // The review opened again from the recent files is drawn as it was, its
    // tree and plan too. The reading, the first developing frames and the
    // plan's capture come one after another, and on a loaded machine two
    // equal screenshots may fall between them: the picture is awaited until
    // it equals the first one (or the guard ends).
    ASSERT_TRUE(tarnwicktest::Menu(window, "f", "1"));
    EXPECT_EQ(Xdo({"getwindowname", window}), "review.tkf - Tarnwick");
    QImage again;
    EXPECT_TRUE(WaitFor([&] {
        again = StableShot(region, Path("again.png"));
        return DifferentPixels(before, again, region) < region.width() * region.height() / 200;
    })) << DifferentPixels(before, again, region)
        << " pixels differ from the first picture";
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

// Runs the program as the collaboration tests do (its status bar's message
// pane written to a file) in folder on url, whose server fails the late part
// of doc.tkd's geometry, and checks that the kernel's text ("N items of
// "doc.tkd" are not drawn: " and reason) is told once, in a box and the
// status bar, that the title says the review is incomplete and that the
// view keeps what could be drawn.
void ExpectToldAndIncomplete(const std::string &folder, const std::string &url, const std::string &reason)
{
    const std::string state = folder + "/state.txt";
    Program program(folder, TARNWICK_COLLAB_HOST);
    program.SetEnv("TARNWICK_HOST_STATE", state);
    ASSERT_TRUE(program.Start({url}));
    const std::string told = "items of \"doc.tkd\" are not drawn: " + reason;
    ASSERT_TRUE(WaitFor([&] {
        const std::string errors = program.Errors();
        return errors.find(told) != std::string::npos ||
               errors.find("tarnwick: " + url) != std::string::npos || !program.Running();
    })) << program.Errors();
    ASSERT_TRUE(program.Running()) << program.Errors();
    const std::string errors = program.Errors();
    const std::size_t at = errors.find(told);
    ASSERT_NE(at, std::string::npos) << errors;
    const std::size_t line = errors.rfind("tarnwick: ", at);
    ASSERT_NE(line, std::string::npos) << errors;
    EXPECT_GT(std::atoi(errors.c_str() + line + 10), 0) << errors;
    const std::string kernelText = errors.substr(line + 10, errors.find('\n', at) - line - 10);
    const std::string box = Box(program);
    ASSERT_FALSE(box.empty()) << errors;
    const std::string window = program.MainWindow(" \\(incomplete\\) - Tarnwick$");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(Xdo({"getwindowname", window}), url + " (incomplete) - Tarnwick");
    EXPECT_TRUE(WaitFor([&] {
        return tarnwicktest::ReadFile(state).find("pane " + kernelText + "\n") != std::string::npos;
    })) << tarnwicktest::ReadFile(state);
    ASSERT_TRUE(CloseBox(program, box));
    // What could be drawn stays in the view (below the bars, left of the
    // navigator bar).
    const QRect frame = tarnwicktest::WindowGeometry(window);
    const QRect view(frame.x() + 10, frame.y() + 100, frame.width() / 2 - 20, frame.height() / 2 - 100);
    EXPECT_GT(tarnwicktest::Colours(StableShot(view, folder + "/after.png"), view), 100);
    EXPECT_TRUE(program.Running());
    // Once per document.
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    const std::string all = program.Errors();
    EXPECT_EQ(all.find(told, at + 1), std::string::npos) << all;
}

TEST_F(ReviewFolder, GeometryFailingAfterTheOpenIsToldAndTheTitleSaysIncomplete)
{
    const std::string path = Path("big.tkd");
    ASSERT_EQ(viewtest::WriteReview(path, 150000, {{"North"}}), "");
    const std::string body = tarnwicktest::ReadFile(path);
    for (const TkTestLateGeometryFault &c : kTkTestLateGeometryFaults) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(body);
        ASSERT_TRUE(TkTestFailLateGeometry(&server, body, c));
        ASSERT_TRUE(server.Start());
        ASSERT_NO_FATAL_FAILURE(
            ExpectToldAndIncomplete(Path(std::string("run-") + c.name), server.Url(), c.reason));
    }
}

// nginx, the server users put in front of their documents, serves the open
// and answers the later geometry ranges with "500 Internal Server Error".
TEST_F(ReviewFolder, NginxAnswering500ForLaterGeometryIsToldAndTheTitleSaysIncomplete)
{
    if (!TkdNginxServer::IsInstalled())
        GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
    const std::string path = Path("big.tkd");
    ASSERT_EQ(viewtest::WriteReview(path, 150000, {{"North"}}), "");
    const std::string body = tarnwicktest::ReadFile(path);
    std::filesystem::create_directory(Path("nginx"));
    TkdNginxServer nginx(Path("nginx"));
    ASSERT_EQ(TkTestStartNginxFailingLateGeometry(&nginx, body), "");
    ASSERT_NO_FATAL_FAILURE(ExpectToldAndIncomplete(Path("run-nginx"), nginx.Url("/doc.tkd"),
                                                    kTkTestLateGeometryFaults[1].reason));
    // The failures were nginx's own answers to the late ranges.
    EXPECT_GT(nginx.AnswersWithStatus(500), 0);
}

TEST_F(ReviewFolder, AMissingFileOnTheCommandLineIsToldInTheWindow)
{
    const std::string missing = Path("missing.tkf");
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({missing}));
    // Two windows of that title: the main window, with nothing open, at
    // its first size, and the message box over it.
    std::string window, box;
    ASSERT_TRUE(WaitFor([&] {
        std::istringstream ids(Xdo({"search", "--all", "--onlyvisible", "--pid",
                                    std::to_string(program.Pid()), "--name", "^Tarnwick$"}));
        std::string id;
        window.clear();
        box.clear();
        while (std::getline(ids, id))
            (tarnwicktest::WindowGeometry(id).size() == QSize(900, 650) ? window : box) = id;
        return (!window.empty() && !box.empty()) || !program.Running();
    })) << program.Errors();
    ASSERT_TRUE(program.Running()) << program.Errors();
    ASSERT_FALSE(window.empty());
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(program.Errors(), "tarnwick: The file \"missing.tkf\" cannot be opened.\n");
    ASSERT_TRUE(CloseBox(program, box));
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

} // namespace
