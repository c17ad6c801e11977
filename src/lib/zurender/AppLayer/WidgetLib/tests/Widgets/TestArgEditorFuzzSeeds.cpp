// The argument-editor fuzz target's seeds, and cut and damaged forms of
// them, build, refresh and destroy the editors without a fault.
#include "../../fuzz/ArgEditorFuzz.h"

#include "WidgetLibTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using ArgEditorFuzzSeeds = WidgetLibTest;

TEST_F(ArgEditorFuzzSeeds, SeedsAndTheirDamagedFormsBuildTheEditors)
{
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(WIDGETLIB_FUZZ_CORPUS "/FuzzArgEditors")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        ++seeds;
        for (std::size_t cut = 0; cut <= bytes.size(); cut += 2)
            EXPECT_EQ(WlFuzzArgEditors(bytes.data(), cut), 0) << entry.path() << " cut " << cut;
        std::vector<std::uint8_t> damaged = bytes;
        for (std::size_t i = 0; i < damaged.size(); i += 2) {
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ 0x5A);
            EXPECT_EQ(WlFuzzArgEditors(damaged.data(), damaged.size()), 0) << entry.path() << " byte " << i;
        }
    }
    EXPECT_EQ(seeds, 10);
}

TEST_F(ArgEditorFuzzSeeds, ALoopingSubShaderChainAndALongStringBuildTheEditor)
{
    // A chain of fifty colour decals whose last holds the first, on a
    // reflectance decal shown with its sub-shader rows.
    const std::uint8_t chain[] = {5, 6, 3, 0, 3, 50};
    EXPECT_EQ(WlFuzzArgEditors(chain, sizeof chain), 0);
    // 100,000 characters in the wrapped image's file name.
    const std::uint8_t text[] = {3, 0, 3, 0, 2, 0x50, 0xC3, 'a'};
    EXPECT_EQ(WlFuzzArgEditors(text, sizeof text), 0);
}
