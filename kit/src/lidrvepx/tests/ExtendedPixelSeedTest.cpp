// The extended-pixel fuzz target's seeds, replayed over the real driver.
#include "../fuzz/EpxCalls.h"
#include "KitTestFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

TEST(ExtendedPixelSeedTest, FuzzSeedsRunToTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryDriver, LiEntryDriverEpx}));
    _LtDriver *driver = LiDriverFindFromName("lidrvepx");
    ASSERT_NE(driver, nullptr);
    const std::filesystem::path folder =
        std::filesystem::path(ZURTKIT_SOURCE_DIR) / "src/lidrvepx/fuzz/corpus/FuzzEpxCalls";
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().filename().string());
        RlRunEpxCalls(driver, bytes.data(), bytes.size());
        EXPECT_EQ(RlEpxStateGet()->pageFlags, 0u) << "display end resets the pages";
        ++seeds;
    }
    EXPECT_EQ(seeds, 5);
    EndKit();
}

} // namespace
