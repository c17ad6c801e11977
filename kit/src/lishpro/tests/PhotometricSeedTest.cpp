// The IES fuzz target's seeds: the hand-written fixtures and a file of the
// module's own writer, stored in the target's corpus folder. The test
// checks each stored seed is the fixture as written now (TK_WRITE_FUZZ_SEEDS
// writes them anew) and replays every seed through the fuzz body, where
// each must read whole.
#include "../fuzz/FuzzPhotometricFile.h"
#include "IesFixtures.h"
#include "ProTestKit.h"
#include "TkTestFuzzSeeds.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

namespace
{

using PhotometricSeeds = ProTestKit;

std::string Corpus()
{
    return std::string(ZURTKIT_SOURCE_DIR) + "/src/lishpro/fuzz/corpus/FuzzIesFile/";
}

std::vector<unsigned char> Bytes(const std::string &text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST_F(PhotometricSeeds, StoredSeedsAreTheFixturesAndReadWhole)
{
    const double planes[] = {0, 90, 180};
    const double cones[] = {0, 30, 60, 90};
    const double values[] = {9, 8, 7, 1, 6, 5, 4, 1, 3, 2, 1, 0};
    RlEmissionSet *set = LiEmissionSetCreate(3, planes, 4, cones, values, kRlEmissionTypeC);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(LiEmissionSetWrite(set, (folder_ + "written.ies").c_str(), 0), 0u);
    LiEmissionSetDestroy(set);
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"isotropic-1995", IesIsotropic1995()},      {"cosine-2002", IesCosine2002()},
        {"tilt-include", IesTwoPlanesTiltInclude()}, {"tilt-none", IesTwoPlanesTiltNone()},
        {"written", Read(folder_ + "written.ies")},
    };
    for (const auto &[name, text] : seeds)
        EXPECT_EQ(TkTestSeedBytes(Corpus() + name, Bytes(text)), Bytes(text)) << name;

    std::vector<std::string> names;
    if (DIR *d = opendir(Corpus().c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(names.size(), seeds.size());
    for (const std::string &name : names) {
        const std::vector<unsigned char> bytes = TkTestFileBytes(Corpus() + name);
        EXPECT_EQ(FuzzPhotometricFile(folder_, "seed.ies", bytes.data(), bytes.size()), 0u) << name;
    }
}

} // namespace
