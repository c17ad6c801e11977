// The viewer under address-space limits from 0.5 to 1.3 GB, with one and
// with three renderer threads (each thread of the software rasteriser takes
// address space of its own): every run ends with status 1 and the viewer's
// own message that memory is short, or shows its window until the test
// ends it, and never by a signal. The driver faults when a context finds no
// memory, and Qt when a dialog does, so the viewer must refuse before it
// gets there.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AmberlyTestKit.h"
#include "TkTestMemoryLimits.h"
#include "platform/LcUSanitizers.h"

namespace
{

class MemoryLimits : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { ASSERT_TRUE(amberlytest::StartDisplay()); }

    amberlytest::Scratch m_folder;
};

TEST_P(MemoryLimits, EveryLimitEndsWithTheViewersMessageOrShowsTheWindowNeverASignal)
{
#if defined(TK_ASAN) || defined(TK_TSAN)
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit here leaves; "
                    "the optimised build without sanitizers runs this test";
#endif
    const std::string doc = m_folder / "small.tkd";
    ASSERT_EQ(amberlytest::WriteReview(doc, 2000), "");
    // The model is drawn: the view holds many colours, not the one of an
    // empty background.
    const auto drawn = [this](const std::string &window) {
        const QRect frame = amberlytest::WindowGeometry(window);
        const QRect region(frame.x() + 150, frame.y() + 120, frame.width() - 300, frame.height() - 240);
        return amberlytest::Colours(amberlytest::Screenshot(m_folder / "screen.png"), region) > 50;
    };
    const auto make = [&] {
        return std::make_unique<amberlytest::Viewer>(
            m_folder, std::map<std::string, std::string>{{"LP_NUM_THREADS", std::to_string(GetParam())}});
    };
    TkTestRunLimitTable(make, {doc}, "amberly", "Tarnwick Amberly SR$", drawn, GetParam());
}

INSTANTIATE_TEST_SUITE_P(RendererThreads, MemoryLimits, ::testing::Values(1, 3));

// A model whose geometry needs more than the smallest limit that shows the
// window leaves (about 620 MB for four million triangles): the window
// shows what fits, tells the kernel's report that the rest found no memory
// on the status line (and in a box when there is room for one), marks its
// title incomplete and stays, never ended by a signal.
class GeometryUnderALimit : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(amberlytest::StartDisplay()); }

    amberlytest::Scratch m_folder;
};

TEST_F(GeometryUnderALimit, GeometryWithoutRoomIsToldAndWhatFitsStaysOnScreen)
{
#if defined(TK_ASAN) || defined(TK_TSAN)
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit here leaves; "
                    "the optimised build without sanitizers runs this test";
#endif
    const std::string doc = m_folder / "big.tkd";
    ASSERT_EQ(amberlytest::WriteReview(doc, 4000000), "");
    const auto make = [&] {
        return std::make_unique<amberlytest::Viewer>(
            m_folder, std::map<std::string, std::string>{{"LP_NUM_THREADS", "1"}});
    };
    std::string window;
    int tenths = 0;
    const auto viewer = TkTestFirstWindowUnderLimits(make, {doc}, "amberly",
                                                     "big.tkd.* - Tarnwick Amberly SR$", &window, &tenths);
    ASSERT_TRUE(viewer) << "no limit of the table showed the window";
    const std::string run = TkTestLimitName("1 thread", tenths);
    const int notDrawn = TkTestWaitForGeometryWithoutMemory(*viewer, "amberly", "big.tkd", run);
    ASSERT_GT(notDrawn, 0);
    // The status line holds the text: the bottom rows, right of where the
    // idle "Ready" ends, up to the middle. The view holds what could be
    // drawn.
    const QRect frame = amberlytest::WindowGeometry(window);
    const QRect status(frame.x() + 80, frame.bottom() - 16, frame.width() / 2 - 80, 14);
    const QRect view(frame.x() + 150, frame.y() + 120, frame.width() - 300, frame.height() - 240);
    EXPECT_TRUE(amberlytest::WaitFor([&] {
        return amberlytest::Colours(amberlytest::Screenshot(m_folder / "screen.png"), status) > 3;
    })) << run;
    EXPECT_GT(amberlytest::Colours(amberlytest::StableShot(view, m_folder / "screen.png"), view), 50) << run;
    EXPECT_EQ(amberlytest::Xdo({"getwindowname", window}), "big.tkd (incomplete) - Tarnwick Amberly SR")
        << run;
    TkTestEndShownRun(*viewer, run);
    std::printf("amberly, 1 thread: the window first shows under %.1f GB, %d items not drawn\n",
                tenths / 10.0, notDrawn);
}

} // namespace
