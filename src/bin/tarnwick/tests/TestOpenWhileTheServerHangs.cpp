// A document or review opened by the address of a server that hangs, at
// its size query or once its first requests were answered: the open waits
// with the window answering, a drag in the view turns the review shown,
// and Escape ends the open, which the program reports as cancelled. And a
// server that hangs on geometry after the open: the window answers until
// it comes, and the plan overview shows what has come meanwhile and is
// drawn again, whole, once the rest is there.
#include <memory>

#include "LoopbackHttpServer.h"
#include "TarnwickTestKit.h"
#include "TkTestGeometryChunk.h"

namespace
{

using tarnwicktest::DifferentPixels;
using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::StableShot;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

// A view's picture: more than a few colours.
constexpr int kPictureColours = 8;

// The server of a case: the document at "/doc.tkd" and the review at
// "/review.tkf", the one asked for served, hanging after answeredFirst
// requests for it.
std::unique_ptr<LoopbackHttpServer> HangingServer(const std::string &body, int answeredFirst)
{
    auto server = std::make_unique<LoopbackHttpServer>(body);
    LoopbackHttpServer *raw = server.get();
    server->Raw().Get("/review.tkf", [raw](const httplib::Request &req, httplib::Response &res) {
        raw->ServeRange(req, res, LoopbackHttpServer::eCORRECT);
    });
    if (!server->Start())
        return nullptr;
    server->FreezeAfter(answeredFirst);
    return server;
}

// File, Open URL, the address typed, OK; true once the server holds a
// request of the open.
bool OpenWhileHeld(const std::string &window, LoopbackHttpServer &server, const char *path)
{
    if (!tarnwicktest::Menu(window, "f", "u"))
        return false;
    std::string dialog;
    if (!WaitFor([&] {
            dialog = tarnwicktest::VisibleWindow("Open URL");
            return !dialog.empty();
        }))
        return false;
    Xdo({"windowfocus", "--sync", dialog});
    Xdo({"type", server.Url(path)});
    Xdo({"key", "Return"});
    return WaitFor([&] { return server.HeldRequests() > 0; });
}

// A drag with the left button across the middle of region, then a click
// where it ended, which stops the spin a quick drag starts.
void DragAcross(const QRect &region)
{
    const QPoint c = region.center();
    Xdo({"mousemove", "--sync", std::to_string(c.x()), std::to_string(c.y())});
    Xdo({"mousedown", "1"});
    for (int step = 1; step <= 6; ++step)
        Xdo({"mousemove", "--sync", std::to_string(c.x() + 20 * step), std::to_string(c.y() + 5 * step)});
    Xdo({"mouseup", "1"});
    Xdo({"mousedown", "1"});
    Xdo({"mouseup", "1"});
}

// The middle of the main window's view of the review, clear of the bars
// round it.
QRect ViewRegion(const QRect &main)
{
    return QRect(main.x() + main.width() / 4, main.y() + main.height() / 4, main.width() * 7 / 20,
                 main.height() * 3 / 10)
        .intersected(QRect(0, 0, 1280, 1024));
}

// A server of body that holds the late part of its geometry, [*from, *to),
// until Thaw; null when body has no such part or the server cannot start.
std::unique_ptr<LoopbackHttpServer> LateGeometryHeld(const std::string &body, std::uint64_t *from,
                                                     std::uint64_t *to)
{
    if (!TkTestLateGeometry(body, LoopbackHttpServer::kBlock, from, to))
        return nullptr;
    auto server = std::make_unique<LoopbackHttpServer>(body);
    server->SetFaultsWithin(*from, *to, LoopbackHttpServer::eHOLD);
    if (!server->Start())
        return nullptr;
    return server;
}

// The document of server opened by its address in program: its main
// window once the server holds a request of it; "" when the program did
// not get that far.
std::string OpenHeld(Program &program, LoopbackHttpServer &server)
{
    if (!program.Start({server.Url()}))
        return "";
    const std::string window = program.MainWindow();
    if (window.empty() || !WaitFor([&] { return server.HeldRequests() > 0 || !program.Running(); }) ||
        !program.Running())
        return "";
    return window;
}

TEST_F(ReviewFolder, EscapeEndsAnOpenByAddressWhileItsServerHangs)
{
    struct Case
    {
        const char *path;
        int answeredFirst; // requests for the file answered before the server hangs
    };
    const Case cases[] = {{"/doc.tkd", 0}, {"/doc.tkd", 3}, {"/review.tkf", 0}, {"/review.tkf", 1}};
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " after " + std::to_string(c.answeredFirst));
        const bool review = std::string(c.path) == "/review.tkf";
        const auto hanging =
            HangingServer(tarnwicktest::ReadFile(review ? m_review : m_document), c.answeredFirst);
        ASSERT_TRUE(hanging);
        LoopbackHttpServer &server = *hanging;
        Program program(Path("run" + std::to_string(run++)));
        ASSERT_TRUE(program.Start({m_document}));
        const std::string window = program.MainWindow();
        ASSERT_FALSE(window.empty()) << program.Errors();

        ASSERT_TRUE(tarnwicktest::Menu(window, "f", "u"));
        std::string dialog;
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            dialog = tarnwicktest::VisibleWindow("Open URL");
            return !dialog.empty();
        }));
        tarnwicktest::Xdo({"windowfocus", "--sync", dialog});
        tarnwicktest::Xdo({"type", server.Url(c.path)});
        tarnwicktest::Xdo({"key", "Return"});
        ASSERT_TRUE(tarnwicktest::WaitFor([&] { return server.HeldRequests() > 0; }));
        // The program writes each message it shows on standard error too.
        const auto told = [&] { return program.Errors().find("tarnwick: ") != std::string::npos; };
        EXPECT_FALSE(told()) << "the open still waits: " << program.Errors();

        tarnwicktest::Xdo({"windowfocus", "--sync", window, "key", "Escape"});
        EXPECT_TRUE(tarnwicktest::WaitFor(told)) << program.Errors();
        EXPECT_NE(program.Errors().find("cancelled"), std::string::npos) << program.Errors();
        EXPECT_TRUE(program.Running());
        server.Thaw();
    }
}

// While the open waits for the server, the view's mouse navigates the
// review shown before it: a drag turns it (the program waits on, telling
// nothing), and once Escape has cancelled the open the review stays as
// turned. (A review file is held at its size query: once its list is
// read, the review is emptied for its models and the view takes no input.)
TEST_F(ReviewFolder, ADragTurnsTheShownReviewWhileAnOpenByAddressWaits)
{
    struct Case
    {
        const char *path;
        int answeredFirst; // requests for the file answered before the server hangs
    };
    const Case cases[] = {{"/doc.tkd", 0}, {"/doc.tkd", 3}, {"/review.tkf", 0}};
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " after " + std::to_string(c.answeredFirst));
        const bool review = std::string(c.path) == "/review.tkf";
        const auto hanging =
            HangingServer(tarnwicktest::ReadFile(review ? m_review : m_document), c.answeredFirst);
        ASSERT_TRUE(hanging);
        LoopbackHttpServer &server = *hanging;
        const std::string folder = Path("drag" + std::to_string(run++));
        Program program(folder);
        ASSERT_TRUE(program.Start({m_document}));
        const std::string window = program.MainWindow();
        ASSERT_FALSE(window.empty()) << program.Errors();
        const QRect view = ViewRegion(tarnwicktest::WindowGeometry(window));
        ASSERT_FALSE(view.isEmpty());
        StableShot(view, folder + "/opened.png", kPictureColours);

        ASSERT_TRUE(OpenWhileHeld(window, server, c.path));
        // The dialog's place drawn again, the review as it was.
        const QImage held = StableShot(view, folder + "/held.png", kPictureColours);
        ASSERT_FALSE(held.isNull());
        DragAcross(view);
        // The guard is far shorter than the server's stall limit: a view
        // that lets no input through stays as it was until the open ends.
        EXPECT_TRUE(WaitFor(
            [&] {
                const QImage now = tarnwicktest::Screenshot(folder + "/turning.png");
                return !now.isNull() && DifferentPixels(held, now, view) > view.width() * view.height() / 20;
            },
            40))
            << "the view did not turn while the server held the open";
        const QImage turned = StableShot(view, folder + "/turned.png", kPictureColours);
        // The program writes each message it shows on standard error too.
        const auto told = [&] { return program.Errors().find("tarnwick: ") != std::string::npos; };
        EXPECT_FALSE(told()) << "the open still waits: " << program.Errors();
        ASSERT_TRUE(program.Running());

        Xdo({"windowfocus", "--sync", window, "key", "Escape"});
        EXPECT_TRUE(WaitFor(told)) << program.Errors();
        EXPECT_NE(program.Errors().find("cancelled"), std::string::npos) << program.Errors();
        ASSERT_TRUE(program.Running());
        const std::string box = tarnwicktest::Box(program);
        ASSERT_FALSE(box.empty());
        ASSERT_TRUE(tarnwicktest::CloseBox(program, box));
        const QImage after = StableShot(view, folder + "/after.png", kPictureColours);
        EXPECT_LT(DifferentPixels(turned, after, view), view.width() * view.height() / 100)
            << "the review stays as turned";
        server.Thaw();
    }
}

// A server that hangs on the document's late geometry once the open is
// done: the window goes on answering while the frames wait for it (a menu
// opens, a drag turns the view, nothing is told), and once the server
// answers again the rest is downloaded and drawn, and the review is
// complete.
TEST_F(ReviewFolder, TheWindowAnswersWhileGeometryAfterTheOpenIsHeld)
{
    const std::string path = Path("big.tkd");
    ASSERT_EQ(viewtest::WriteReview(path, 150000, {{"North"}}), "");
    std::uint64_t from = 0, to = 0;
    const auto held_server = LateGeometryHeld(tarnwicktest::ReadFile(path), &from, &to);
    ASSERT_TRUE(held_server);
    LoopbackHttpServer &server = *held_server;
    Program program(Path("run"));
    const std::string window = OpenHeld(program, server);
    ASSERT_FALSE(window.empty()) << program.Errors();
    const auto told = [&] { return program.Errors().find("tarnwick: ") != std::string::npos; };

    // The File menu opens and closes again.
    EXPECT_TRUE(tarnwicktest::Menu(window, "f", "Escape")) << "no menu while the server held the geometry";
    const QRect view = ViewRegion(tarnwicktest::WindowGeometry(window));
    ASSERT_FALSE(view.isEmpty());
    const QImage held = StableShot(view, Path("held.png"), kPictureColours);
    DragAcross(view);
    EXPECT_TRUE(WaitFor([&] {
        const QImage now = tarnwicktest::Screenshot(Path("turning.png"));
        return !now.isNull() && DifferentPixels(held, now, view) > view.width() * view.height() / 20;
    })) << "the view did not turn while the server held the geometry";
    const QImage turned = StableShot(view, Path("turned.png"), kPictureColours);
    // All of it while the server held the geometry: it has told nothing.
    EXPECT_FALSE(told()) << program.Errors();
    EXPECT_FALSE(tarnwicktest::Xdo({"getwindowname", window}).empty());

    server.Thaw();
    // Every block of the held part comes, and is drawn.
    EXPECT_TRUE(WaitFor([&] {
        const std::set<std::uint64_t> blocks = server.DistinctBlocks();
        for (std::uint64_t b = from / LoopbackHttpServer::kBlock; b < to / LoopbackHttpServer::kBlock; ++b)
            if (!blocks.count(b))
                return false;
        return true;
    })) << program.Errors();
    EXPECT_TRUE(WaitFor([&] {
        const QImage now = tarnwicktest::Screenshot(Path("completed.png"));
        return !now.isNull() && DifferentPixels(turned, now, view) > 0;
    })) << "the rest of the model was not drawn";
    ASSERT_TRUE(program.Running()) << program.Errors();
    EXPECT_EQ(program.Errors().find("are not drawn"), std::string::npos) << program.Errors();
    EXPECT_EQ(tarnwicktest::Xdo({"getwindowname", window}), server.Url() + " - Tarnwick");
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

} // namespace

namespace
{

// The plan overview's part of the main window: in the left column below
// the selection tree, clear of its caption.
QRect OverviewRegion(const QRect &main)
{
    return QRect(main.left() + 8, main.top() + main.height() * 47 / 100, 55, main.height() / 10);
}

// How many pixels of region differ between two screens, leaving out those
// of now that the main camera's marker may cover: pure white or black,
// which no lit model draws.
int DifferentPixelsButTheMarker(const QImage &before, const QImage &now, const QRect &region)
{
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb q = now.pixel(x, y);
            if (qGray(q) == 0 || qGray(q) == 255)
                continue;
            n += DifferentPixels(before, now, QRect(x, y, 1, 1));
        }
    return n;
}

// The plan overview of a document whose late geometry a server holds: with
// nobody touching the window, its picture shows what has come, before the
// wait for the rest has ended in any message; a drag turns the view
// meanwhile; and once the server answers, the overview is drawn again,
// whole: as the same document's overview opened from the disk, but for
// the marker of the main camera that the drag moved.
TEST_F(ReviewFolder, ThePlanOverviewShowsWhatHasComeWhileGeometryIsHeldAndIsDrawnWholeOnceItComes)
{
    const std::string path = Path("big.tkd");
    ASSERT_EQ(viewtest::WriteReview(path, 150000, {{"North"}}), "");
    QRect overview;
    QImage whole;
    {
        Program local(Path("local"));
        ASSERT_TRUE(local.Start({path}));
        const std::string window = local.MainWindow();
        ASSERT_FALSE(window.empty()) << local.Errors();
        overview = OverviewRegion(tarnwicktest::WindowGeometry(window));
        whole = StableShot(overview, Path("whole.png"), kPictureColours);
        ASSERT_FALSE(whole.isNull());
        EXPECT_EQ(local.Quit(window), 0) << local.Errors();
    }

    std::uint64_t from = 0, to = 0;
    const auto held_server = LateGeometryHeld(tarnwicktest::ReadFile(path), &from, &to);
    ASSERT_TRUE(held_server);
    LoopbackHttpServer &server = *held_server;
    Program program(Path("run"));
    const std::string window = OpenHeld(program, server);
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect main = tarnwicktest::WindowGeometry(window);
    ASSERT_EQ(OverviewRegion(main), overview);

    // Nothing is typed or moved: the overview draws what has come, while
    // the rest is still awaited (the program has told nothing).
    const auto told = [&] { return program.Errors().find("tarnwick: ") != std::string::npos; };
    QImage held;
    ASSERT_TRUE(WaitFor([&] {
        held = tarnwicktest::Screenshot(Path("held.png"));
        return told() || (!held.isNull() && tarnwicktest::Colours(held, overview) > kPictureColours);
    })) << "no overview";
    ASSERT_FALSE(told()) << "the overview waited for the geometry the server held: " << program.Errors();
    EXPECT_GT(DifferentPixels(whole, held, overview), 0) << "the overview shows geometry the server held";

    const QRect view = ViewRegion(main);
    ASSERT_FALSE(view.isEmpty());
    const QImage before = StableShot(view, Path("before.png"), kPictureColours);
    DragAcross(view);
    EXPECT_TRUE(WaitFor([&] {
        const QImage now = tarnwicktest::Screenshot(Path("turning.png"));
        return !now.isNull() && DifferentPixels(before, now, view) > view.width() * view.height() / 20;
    })) << "the view did not turn while the server held the geometry";
    EXPECT_FALSE(told()) << program.Errors();

    server.Thaw();
    EXPECT_TRUE(WaitFor([&] {
        const QImage now = tarnwicktest::Screenshot(Path("completed.png"));
        return told() || (!now.isNull() && DifferentPixelsButTheMarker(whole, now, overview) == 0);
    })) << "the overview was not drawn again once the geometry came";
    EXPECT_FALSE(told()) << program.Errors();
    ASSERT_TRUE(program.Running()) << program.Errors();
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

} // namespace
