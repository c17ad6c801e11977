// The viewer under address-space limits from 0.5 to 1.3 GB, with one and
// with three renderer threads (each thread of the software rasteriser takes
// address space of its own): every run ends with status 1 and the viewer's
// own message that memory is short, or shows its window until the test
// ends it, and never by a signal. The driver faults when a context finds no
// memory, and Qt when a dialog does, so the viewer must refuse before it
// gets there.
#include <gtest/gtest.h>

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

} // namespace
