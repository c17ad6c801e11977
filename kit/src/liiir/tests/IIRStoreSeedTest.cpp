// The sample store's call sequences checked against a map of what was
// stored: the fuzz target's seeds, and many random sequences of a fixed
// seed, so pixel orders, late classes, rewrites and flushes in any order
// keep every sample where it was put.
#include "../fuzz/IIRStoreCalls.h"
#include "ScreenBufferTestFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace
{

using IIRStoreSeedTest = ScreenBufferTest;

TEST_F(IIRStoreSeedTest, FuzzSeedsAgreeWithWhatWasStored)
{
    const std::filesystem::path folder =
        std::filesystem::path(ZURTKIT_SOURCE_DIR) / "src/liiir/fuzz/corpus/FuzzIIRStoreCalls";
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        EXPECT_TRUE(RlRunIIRStoreCalls(bytes.data(), bytes.size())) << entry.path().filename();
        ++seeds;
    }
    EXPECT_EQ(seeds, 4);
}

TEST_F(IIRStoreSeedTest, RandomSequencesAgreeWithWhatWasStored)
{
    std::mt19937 random(20270103);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int run = 0; run < 150; ++run) {
        std::vector<uint8_t> bytes(4 * 600);
        for (uint8_t &b : bytes)
            b = static_cast<uint8_t>(byte(random));
        ASSERT_TRUE(RlRunIIRStoreCalls(bytes.data(), bytes.size())) << "run " << run;
    }
}

} // namespace
