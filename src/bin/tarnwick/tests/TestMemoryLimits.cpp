// The review desktop under address-space limits from 0.5 to 1.3 GB, with
// one and with three renderer threads (each thread of the software
// rasteriser takes address space of its own): every run ends with status 1
// and the program's own message that memory is short, or shows its window
// until the test ends it, and never by a signal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TarnwickTestKit.h"
#include "TkTestMemoryLimits.h"
#include "platform/LcUSanitizers.h"

namespace
{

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

} // namespace
