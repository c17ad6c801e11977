// The screen-buffer fuzz target's seeds, replayed over the real module:
// every call sequence ends with no buffer left behind.
#include "../fuzz/ScreenBufferCalls.h"
#include "ScreenBufferTestFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

TEST_F(ScreenBufferTest, FuzzSeedsRunToTheEnd)
{
    const std::filesystem::path folder =
        std::filesystem::path(ZURTKIT_SOURCE_DIR) / "src/liscrbuf/fuzz/corpus/FuzzScreenBufferCalls";
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().filename().string());
        RlRunScreenBufferCalls(bytes.data(), bytes.size());
        EXPECT_EQ(RlScreenBufferCount(), 0u);
        EXPECT_EQ(LiScreenBufferGet(), nullptr);
        EXPECT_TRUE(RlScreenBufferStateGet()->planes.empty());
        ++seeds;
    }
    EXPECT_EQ(seeds, 6);
}

} // namespace
