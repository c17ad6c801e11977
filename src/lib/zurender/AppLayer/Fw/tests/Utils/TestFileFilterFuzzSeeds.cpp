// The file-filter fuzz target's seeds, and cut and damaged forms of them,
// answer sanely.
#include "../../fuzz/FileFilterFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(FileFilterFuzzSeeds, SeedsAndTheirDamagedFormsAnswer)
{
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(FW_FUZZ_CORPUS "/FuzzFileFilter")) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        ++seeds;
        // Cuts run from no bytes at all up to and including the whole seed.
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
            EXPECT_EQ(FwFuzzFileFilter(bytes.data(), cut), 0) << entry.path() << " cut " << cut;
        std::vector<std::uint8_t> damaged = bytes;
        for (std::size_t i = 0; i < damaged.size(); ++i) {
            // The damage adds up: pass i has bytes 0 to i changed, and the last pass has them all
            // changed.
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ 0x7C);
            EXPECT_EQ(FwFuzzFileFilter(damaged.data(), damaged.size()), 0) << entry.path() << " byte " << i;
        }
    }
    // An empty folder would otherwise pass without checking anything. Adding a seed means raising
    // this number.
    EXPECT_EQ(seeds, 4);
}
