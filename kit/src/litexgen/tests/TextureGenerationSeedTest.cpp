// The texture generation fuzz target's seeds, replayed over the test kit:
// every run answers known statuses and its restore gives the list back.
#include "../fuzz/TexGenCalls.h"
#include "ShadedRendererFixture.h"
#include "lidrvtif.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

class TextureGenerationSeedTest : public ShadedRendererTest
{};

TEST_F(TextureGenerationSeedTest, FuzzSeedsRunToTheEnd)
{
    // The modules are installed before the start call, and the shaders registered after it.
    ASSERT_EQ(LiInstallModule(LiEntryDriverTif), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryTexGen), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    ASSERT_EQ(rls_shader_arguments_dictionary(), 0u);
    ASSERT_EQ(rls_wrapped_image_colour(), 0u);
    ASSERT_EQ(rls_constant_reflectance(), 0u);
    std::string pattern = ::testing::TempDir() + "texgenseedXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path seeds =
        std::filesystem::path(ZURTKIT_SOURCE_DIR) / "src/litexgen/fuzz/corpus/FuzzTexGenCalls";
    // Counts the seeds replayed, so that a corpus folder with too few files fails instead of
    // passing with nothing tested.
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(seeds)) {
        // Binary mode and stream buffer iterators keep every byte, including white space that
        // formatted reading would skip.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        // EXPECT lets the remaining seeds run after a failure, and the file name tells which one
        // failed. All seeds bake into the same folder, which is removed after the last.
        EXPECT_TRUE(RlRunTexGenCalls(pattern, material_, bytes.data(), bytes.size()))
            << entry.path().filename().string();
        ++count;
    }
    EXPECT_GE(count, 4);
    std::filesystem::remove_all(pattern);
}

} // namespace
