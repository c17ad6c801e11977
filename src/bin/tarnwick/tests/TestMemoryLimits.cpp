// The review desktop under address-space limits from 0.5 to 1.3 GB, with
// one and with three renderer threads (each thread of the software
// rasteriser takes address space of its own): every run ends with status 1
// and the program's own message that memory is short, or shows its window
// until the test ends it, and never by a signal.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TarnwickTestKit.h"
#include "TkTestMemoryLimits.h"
#include "platform/LcUSanitizers.h"

namespace
{

using tarnwicktest::ReviewFolder;

class MemoryLimits : public tarnwicktest::ReviewFolder, public ::testing::WithParamInterface<int>
{};

TEST_P(MemoryLimits, EveryLimitEndsWithTheProgramsMessageOrShowsTheWindowNeverASignal)
{
#if defined(TK_ASAN) || defined(TK_TSAN)
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit here leaves; "
                    "the optimised build without sanitizers runs this test";
#endif
    const std::string doc = Path("small.tkd");
    ASSERT_EQ(viewtest::WriteReview(doc, 2000, {}), "");
    // The model is drawn: the view (below the bars, left of the navigator
    // bar) holds many colours, not the one of an empty background.
    const auto drawn = [this](const std::string &window) {
        const QRect frame = tarnwicktest::WindowGeometry(window);
        const QRect view(frame.x() + 10, frame.y() + 100, frame.width() / 2 - 20, frame.height() / 2 - 100);
        return tarnwicktest::Colours(tarnwicktest::Screenshot(Path("screen.png")), view) > 100;
    };
    const auto make = [&] {
        auto program = std::make_unique<tarnwicktest::Program>(m_folder);
        program->SetEnv("LP_NUM_THREADS", std::to_string(GetParam()));
        return program;
    };
    TkTestRunLimitTable(make, {doc}, "tarnwick", " - Tarnwick$", drawn, GetParam());
}

INSTANTIATE_TEST_SUITE_P(RendererThreads, MemoryLimits, ::testing::Values(1, 3));

// A model whose geometry needs more than the smallest limit that shows the
// window leaves (about 620 MB for four million triangles): the window
// shows what fits, tells the kernel's report that the rest found no memory
// in its status bar (and in a box when there is room for one), marks its
// title incomplete and stays, never ended by a signal.
TEST_F(ReviewFolder, GeometryWithoutRoomUnderALimitIsToldAndWhatFitsStaysOnScreen)
{
#if defined(TK_ASAN) || defined(TK_TSAN)
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit here leaves; "
                    "the optimised build without sanitizers runs this test";
#endif
    const std::string doc = Path("big.tkd");
    ASSERT_EQ(viewtest::WriteReview(doc, 4000000, {}), "");
    const auto make = [&] {
        auto program = std::make_unique<tarnwicktest::Program>(m_folder);
        program->SetEnv("LP_NUM_THREADS", "1");
        return program;
    };
    std::string window;
    int tenths = 0;
    const auto program =
        TkTestFirstWindowUnderLimits(make, {doc}, "tarnwick", "big.tkd.* - Tarnwick$", &window, &tenths);
    ASSERT_TRUE(program) << "no limit of the table showed the window";
    const std::string run = TkTestLimitName("1 thread", tenths);
    const int notDrawn = TkTestWaitForGeometryWithoutMemory(*program, "tarnwick", "big.tkd", run);
    ASSERT_GT(notDrawn, 0);
    // The status bar's message pane holds the text, and the view (below the
    // bars, left of the navigator bar) what could be drawn.
    const QRect frame = tarnwicktest::WindowGeometry(window);
    const QRect status(frame.x() + 80, frame.bottom() - 16, frame.width() / 3, 14);
    const QRect view(frame.x() + 10, frame.y() + 100, frame.width() / 2 - 20, frame.height() / 2 - 100);
    EXPECT_TRUE(tarnwicktest::WaitFor([&] {
        return tarnwicktest::Colours(tarnwicktest::Screenshot(Path("screen.png")), status) > 3;
    })) << run;
    EXPECT_GT(tarnwicktest::Colours(tarnwicktest::StableShot(view, Path("screen.png")), view), 100) << run;
    EXPECT_EQ(tarnwicktest::Xdo({"getwindowname", window}), "big.tkd (incomplete) - Tarnwick") << run;
    TkTestEndShownRun(*program, run);
    std::printf("tarnwick, 1 thread: the window first shows under %.1f GB, %d items not drawn\n",
                tenths / 10.0, notDrawn);
}

} // namespace
