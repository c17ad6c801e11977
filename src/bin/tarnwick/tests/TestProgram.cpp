// The review desktop as a user runs it: a review and its document opened
// by their paths and by addresses of a loopback server show the model in a
// first window of 900 × 650; a window moved, resized and closed comes back there,
// its place kept as ten numbers; the render progress pane's blue fill is as
// long as its level says; the first finished picture is on the screen as
// soon as the pane says so.
#include "LoopbackHttpServer.h"
#include "TarnwickTestKit.h"
#include "frame/LcOmFrameStatusBar.h"

namespace
{

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;

// Serves body at path of server (before it starts), whole or by ranges.
void Serve(LoopbackHttpServer *server, const char *path, std::string body)
{
    server->Raw().Get(path, [body = std::move(body)](const httplib::Request &req, httplib::Response &res) {
        unsigned long long a = 0, b = 0;
        if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%llu-%llu", &a, &b) == 2 && a <= b &&
            b < body.size()) {
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" +
                                                std::to_string(body.size()));
            res.set_content(body.substr(a, b - a + 1), "application/octet-stream");
            return;
        }
        res.set_content(body, "application/octet-stream");
    });
}

// The view's part of a window at geometry: below the menu and toolbars,
// above the status bar, left of the navigator toolbar.
QRect ViewArea(const QRect &window)
{
    return QRect(window.x() + 10, window.y() + 80, window.width() - 120, window.height() - 130);
}

// A part of a window at geometry that only the view covers, whatever the
// window's size: left of the saved viewpoints bar, below the toolbars.
QRect ModelArea(const QRect &window)
{
    return QRect(window.x() + 10, window.y() + 100, window.width() / 2 - 20, window.height() / 2 - 100);
}

TEST_F(ReviewFolder, AReviewOpensByPathAndByAddressAndShowsItsModel)
{
    LoopbackHttpServer server(tarnwicktest::ReadFile(m_document));
    // The review beside the document on the server; it names the document
    // by the local path it was saved with, which the program must take
    // relative to the review's address.
    Serve(&server, "/review.tkf", tarnwicktest::ReadFile(m_review));
    ASSERT_TRUE(server.Start());
    const struct
    {
        std::string name;
        std::string title;
    } cases[] = {
        {m_review, "review.tkf - Tarnwick"},
        {m_document, "doc.tkd - Tarnwick"},
        {server.Url("/doc.tkd"), server.Url("/doc.tkd") + " - Tarnwick"},
        {server.Url("/review.tkf"), server.Url("/review.tkf") + " - Tarnwick"},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each run starts without settings: its window is a first one.
        Program program(Path("run" + std::to_string(run++)));
        ASSERT_TRUE(program.Start({c.name}));
        const std::string window = program.MainWindow();
        ASSERT_FALSE(window.empty()) << program.Errors();
        EXPECT_EQ(tarnwicktest::Xdo({"getwindowname", window}), c.title);
        const QRect geometry = tarnwicktest::WindowGeometry(window);
        EXPECT_EQ(geometry.size(), QSize(900, 650));
        // The model is drawn: the view holds many colours, not the one of
        // an empty background.
        int colours = 0;
        EXPECT_TRUE(tarnwicktest::WaitFor([&] {
            colours = tarnwicktest::Colours(tarnwicktest::Screenshot(Path("screen.png")), ViewArea(geometry));
            return colours > 100;
        })) << colours;
        EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    }
}

TEST_F(ReviewFolder, AReviewByAddressThatNamesAModelOffItsServerSaysSoAndOpensWithoutIt)
{
    // Saved one folder below the document, the review names it as
    // "../doc.tkd"; served at the server's top, that would lie above the
    // server's root: the program says so and shows the review without it.
    std::filesystem::create_directories(Path("below"));
    {
        LcOpKernel kernel;
        const std::u16string from = viewtest::U16(m_document), to = viewtest::U16(Path("below/review.tkf"));
        ASSERT_EQ(kernel.LoadFile(viewtest::W(from), nullptr), 0);
        ASSERT_EQ(kernel.SaveFile(viewtest::W(to), nullptr), 1);
    }
    LoopbackHttpServer server(tarnwicktest::ReadFile(m_document));
    Serve(&server, "/top.tkf", tarnwicktest::ReadFile(Path("below/review.tkf")));
    ASSERT_TRUE(server.Start());
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({server.Url("/top.tkf")}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    EXPECT_EQ(program.Errors(), "tarnwick: The file \"doc.tkd\" cannot be opened.\n");
    // The window says it too.
    const std::string box = tarnwicktest::Box(program);
    ASSERT_FALSE(box.empty());
    ASSERT_TRUE(tarnwicktest::CloseBox(program, box));
    // Nothing was asked of the server for the document either.
    EXPECT_EQ(server.RangeRequests() + server.SizeProbes() + server.WholeFileRequests(), 0);
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

TEST_F(ReviewFolder, AWindowMovedAndResizedComesBackThereAndKeepsTenNumbers)
{
    const std::string settings = Path("run");
    {
        Program program(settings);
        ASSERT_TRUE(program.Start({m_review}));
        const std::string window = program.MainWindow();
        ASSERT_FALSE(window.empty()) << program.Errors();
        EXPECT_EQ(tarnwicktest::WindowGeometry(window), QRect(0, 0, 900, 650));
        tarnwicktest::Xdo({"windowmove", "--sync", window, "120", "90"});
        // A size the arrangement fits in (its three toolbar rows, the bars
        // beside the view, among them the tilt, attribute and viewpoints
        // bars in one column, and the comments board below it): a smaller
        // one comes back grown to what the bars need.
        tarnwicktest::Xdo({"windowsize", "--sync", window, "780", "640"});
        ASSERT_TRUE(tarnwicktest::WaitFor(
            [&] { return tarnwicktest::WindowGeometry(window) == QRect(120, 90, 780, 640); }));
        EXPECT_EQ(program.Quit(window), 0) << program.Errors();
        const std::string stored = program.Settings();
        EXPECT_NE(stored.find("\"WindowPos\"=text:\"0,1,-1,-1,-1,-1,120,90,900,730\""), std::string::npos)
            << stored;
        // The review opened is the first of the recent files.
        EXPECT_NE(stored.find("\"File1\"=text:\"" + m_review + "\""), std::string::npos) << stored;
    }
    Program again(settings);
    ASSERT_TRUE(again.Start({m_review}));
    const std::string window = again.MainWindow();
    ASSERT_FALSE(window.empty()) << again.Errors();
    EXPECT_EQ(tarnwicktest::WindowGeometry(window), QRect(120, 90, 780, 640));
    EXPECT_EQ(again.Quit(window), 0);
}

// The longest run of pure blue in the status bar's rows of a window.
int LongestBlue(const QImage &screen, const QRect &window)
{
    int longest = 0;
    for (int y = window.bottom() - 24; y <= window.bottom(); ++y) {
        int run = 0;
        for (int x = window.left(); x <= window.right(); ++x) {
            run = screen.pixel(x, y) == qRgb(0, 0, 255) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

TEST_F(ReviewFolder, TheRenderProgressPaneIsFilledAsFarAsItsLevel)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect geometry = tarnwicktest::WindowGeometry(window);
    // A finished picture is level 30 of 30: the pane's width less its two
    // edge pixels.
    const int full =
        LcOmFrameStatusBar::FillLength(LcOmFrameStatusBar::kLevels, LcOmFrameStatusBar::kOwnerDrawnWidth);
    ASSERT_EQ(full, 30);
    int longest = 0;
    EXPECT_TRUE(tarnwicktest::WaitFor([&] {
        longest = LongestBlue(tarnwicktest::Screenshot(Path("screen.png")), geometry);
        return longest == full;
    })) << longest;
    EXPECT_EQ(program.Quit(window), 0);
}

TEST_F(ReviewFolder, TheFirstFinishedPictureAfterTheWindowShowsIsOnTheScreen)
{
    // The first screenshot in which the render progress pane says a picture
    // is finished shows that picture in the view, for a first window and
    // for one that comes back at a place and size of its own.
    const std::string settings = Path("run");
    const int full =
        LcOmFrameStatusBar::FillLength(LcOmFrameStatusBar::kLevels, LcOmFrameStatusBar::kOwnerDrawnWidth);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Program program(settings);
        ASSERT_TRUE(program.Start({m_review}));
        const std::string window = program.MainWindow();
        ASSERT_FALSE(window.empty()) << program.Errors();
        const QRect geometry = tarnwicktest::WindowGeometry(window);
        QImage screen;
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            screen = tarnwicktest::Screenshot(Path("screen.png"));
            return !screen.isNull() && LongestBlue(screen, geometry) == full;
        }));
        // The shaded model gives many colours; a lost picture gives one.
        EXPECT_GT(tarnwicktest::Colours(screen, ModelArea(geometry)), 100);
        if (run == 0) {
            tarnwicktest::Xdo({"windowmove", "--sync", window, "60", "40"});
            tarnwicktest::Xdo({"windowsize", "--sync", window, "700", "500"});
            ASSERT_TRUE(tarnwicktest::WaitFor(
                [&] { return tarnwicktest::WindowGeometry(window) == QRect(60, 40, 700, 500); }));
        }
        EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    }
}

} // namespace
