// A document or review opened by the address of a server that hangs, at
// its size query or once its first requests were answered: the open waits
// with the window answering, and Escape ends it, which the program reports
// as cancelled.
#include "LoopbackHttpServer.h"
#include "TarnwickTestKit.h"

namespace
{

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;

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
        LoopbackHttpServer server(tarnwicktest::ReadFile(review ? m_review : m_document));
        server.Raw().Get("/review.tkf", [&server](const httplib::Request &req, httplib::Response &res) {
            server.ServeRange(req, res, LoopbackHttpServer::eCORRECT);
        });
        ASSERT_TRUE(server.Start());
        server.FreezeAfter(c.answeredFirst);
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

} // namespace
