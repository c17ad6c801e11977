// The mesh operators' fuzz target's seeds, replayed: each ends with one of
// the statuses its calls give and polygons that name their own vertices.
#include "../fuzz/MeshOperatorFuzzInput.h"
#include "PrimitiveKitFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

class MeshOperatorSeedReplay : public PrimitiveKitTest
{
protected:
    MeshOperatorSeedReplay()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
};

TEST_F(MeshOperatorSeedReplay, EverySeedEndsWithAStatus)
{
    const std::filesystem::path folder =
        std::filesystem::path(ZURTKIT_SOURCE_DIR) / "src/ligeops/fuzz/corpus/FuzzMeshOperators";
    size_t seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        EXPECT_TRUE(meshopfuzz::MeshOperatorBytes(bytes.data(), bytes.size())) << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 6u);
}

} // namespace
