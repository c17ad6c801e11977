// The loop triangulation fuzz target's seeds, replayed: each ends with one
// of the statuses its calls give, the ten-thousand-point loop included.
#include "../fuzz/LoopFuzzInput.h"
#include "PrimitiveKitFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

class LoopSeedReplay : public PrimitiveKitTest
{
protected:
    LoopSeedReplay()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
};

TEST_F(LoopSeedReplay, EverySeedEndsWithAStatus)
{
    const std::filesystem::path folder =
        std::filesystem::path(ZURTKIT_SOURCE_DIR) / "src/ligeops/fuzz/corpus/FuzzLoopTriangulate";
    size_t seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        EXPECT_TRUE(loopfuzz::TriangulateBytes(bytes.data(), bytes.size())) << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 10u);
}

} // namespace
