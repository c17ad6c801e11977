// The review desktop's status bar as a user sees it: the frame-time pane
// shows the time of the last frame drawn, and while a document opens the
// message pane tells what is being read and how far the open has come, as
// "<name> (<percent>%)", until the open ends.
#include <regex>

#include "LoopbackHttpServer.h"
#include "TarnwickTestKit.h"

namespace
{

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::StateLine;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

TEST_F(ReviewFolder, TheStatusBarShowsTheFrameTimeAndTheProgressOfAnOpen)
{
    LoopbackHttpServer server(tarnwicktest::ReadFile(m_document));
    ASSERT_TRUE(server.Start());
    const std::string state = Path("state.txt");
    Program program(Path("run"), TARNWICK_COLLAB_HOST);
    program.SetEnv("TARNWICK_HOST_STATE", state);
    ASSERT_TRUE(program.Start({m_document}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();

    // The review drawn, the frame-time pane gives the time of its last frame.
    const std::regex seconds("[0-9.]+(e-?[0-9]+)? s");
    EXPECT_TRUE(WaitFor([&] {
        return std::regex_match(StateLine(tarnwicktest::ReadFile(state), "time"), seconds) ||
               !program.Running();
    })) << tarnwicktest::ReadFile(state);

    // An open by address whose server stops answering after its first
    // requests: the message pane tells the open's progress while it waits.
    server.FreezeAfter(3);
    ASSERT_TRUE(tarnwicktest::Menu(window, "f", "u"));
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] {
        dialog = tarnwicktest::VisibleWindow("Open URL");
        return !dialog.empty();
    }));
    Xdo({"windowfocus", "--sync", dialog});
    Xdo({"type", server.Url()});
    Xdo({"key", "Return"});
    ASSERT_TRUE(WaitFor([&] { return server.HeldRequests() > 0; }));
    const std::regex progress(".+ \\([0-9]{1,3}%\\)");
    std::string pane;
    EXPECT_TRUE(WaitFor([&] {
        pane = StateLine(tarnwicktest::ReadFile(state), "pane");
        return std::regex_match(pane, progress) || !program.Running();
    })) << tarnwicktest::ReadFile(state);
    EXPECT_NE(pane.find("doc.tkd"), std::string::npos) << pane;

    // Escape ends the open; the pane no longer tells a progress.
    Xdo({"windowfocus", "--sync", window, "key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return program.Errors().find("cancelled") != std::string::npos; }))
        << program.Errors();
    server.Thaw();
    const std::string box = tarnwicktest::Box(program);
    ASSERT_FALSE(box.empty()) << program.Errors();
    ASSERT_TRUE(tarnwicktest::CloseBox(program, box));
    EXPECT_TRUE(WaitFor([&] {
        pane = StateLine(tarnwicktest::ReadFile(state), "pane");
        return !std::regex_match(pane, progress) || !program.Running();
    })) << pane;
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

} // namespace
