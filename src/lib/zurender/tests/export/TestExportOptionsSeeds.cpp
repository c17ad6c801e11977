// The export-options fuzz target's seeds, and every cut of them, run through
// its road: each answers as a scripted export without a dock bar does.
#include "FuzzSeedFiles.h"
#include "../../fuzz/ExportOptionsFuzz.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

TEST(ExportOptionsSeedsTest, SeedsAndTheirCutsAnswerCleanly)
{
    const std::vector<std::string> seeds = FuzzSeedFiles("FuzzExportOptions");
    ASSERT_GE(seeds.size(), 5u);
    for (const std::string &seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << seed;
        for (size_t cut = 0; cut <= bytes.size(); ++cut)
            EXPECT_EQ(ExportOptionsFuzzRun(bytes.data(), cut), 0) << seed << " cut at " << cut;
    }
}

} // namespace
