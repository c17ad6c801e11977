// The mesh stream fuzz target's seeds, replayed: each reads a primitive
// whose strips name its own vertices, or none.
#include "../fuzz/MeshStreamFuzzInput.h"
#include "TkXmlTextParser.h"
#include "PrimitiveKitFixture.h"
#include "licrypto.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

class MeshStreamSeedReplay : public PrimitiveKitTest
{
protected:
    MeshStreamSeedReplay()
        : PrimitiveKitTest({LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                            LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
};

TEST_F(MeshStreamSeedReplay, EverySeedReadsWholeStripsOrNothing)
{
    // The set-up is asserted before the loop, so a refused control, callback or parser install
    // ends the test and no seed is read under half of it. Both controls take enum data with the
    // number in n32.
    LtData mode{}, version{};
    mode.type = version.type = LtTypeEnum;
    mode.value.n32 = 2;
    version.value.n32 = 0x07020300;
    ASSERT_EQ(LiControlSet(0x950001, &mode), 0u);
    ASSERT_EQ(LiControlSet(0x950002, &version), 0u);
    ASSERT_EQ(RlObjectCallBackSet(0x700003, reinterpret_cast<LtFunc>(meshstreamfuzz::FixedSeeds)), 0u);
    ASSERT_EQ(TkXmlParserInstall(), 0u);
    const std::filesystem::path folder =
        std::filesystem::path(ZURTKIT_SOURCE_DIR) / "src/ligeops/fuzz/corpus/FuzzTriangleMeshStream";
    size_t seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses round the first iterator keep this from being read as a function
        // declaration. Stream buffer iterators take the bytes unformatted, so whitespace stays in
        // the seed.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        EXPECT_TRUE(meshstreamfuzz::MeshStreamBytes(bytes.data(), bytes.size())) << entry.path();
        ++seeds;
    }
    // Without a least count, an empty folder would run the loop no times and pass.
    EXPECT_GE(seeds, 4u);
}

} // namespace
