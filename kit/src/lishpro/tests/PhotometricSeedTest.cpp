// The photometric fuzz targets' seeds: the hand-written fixtures and files
// of the module's own writers, stored in each target's corpus folder. The
// test checks each stored seed is the fixture as written now
// (TK_WRITE_FUZZ_SEEDS writes them anew) and replays every seed through the
// fuzz body under its target's file name, where each must read whole.
#include "../fuzz/FuzzPhotometricFile.h"
#include "IesFixtures.h"
#include "OtherFixtures.h"
#include "ProTestKit.h"
#include "TkTestFuzzSeeds.h"

#include <dirent.h>

#include <vector>

namespace
{

using PhotometricSeeds = ProTestKit;

// The path lies in the source tree, so seeds written anew land beside the code. The closing slash
// lets seed names be appended directly.
std::string Corpus(const std::string &target)
{
    return std::string(ZURTKIT_SOURCE_DIR) + "/src/lishpro/fuzz/corpus/" + target + "/";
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
    // Writes the shared set in the given format and returns the file's text. It runs while the
    // table below is built, so the set may only be destroyed after that.
    auto written = [&](LtNat32 format, const char *name) {
        EXPECT_EQ(LiEmissionSetWrite(set, (folder_ + name).c_str(), format), 0u);
        return Read(folder_ + name);
    };
    // Three by five samples, hence the 15 value lines, 0.5 to 14.5.
    std::string koito = "0 0 5\n-10 0 5 3 5\n";
    for (int i = 0; i < 15; ++i)
        koito += std::to_string(i) + ".5\n";
    struct Target
    {
        const char *target;
        const char *fileName;
        std::vector<std::pair<std::string, std::string>> seeds;
    };
    // The ending of each fileName matters, since format detection looks at the name as well as the
    // text. The format numbers given to written are those detection returns: 0 for .ies, 1 for
    // .cie, 2 for .cib, 3 for .ldt.
    const std::vector<Target> targets = {
        {"FuzzIesFile",
         "seed.ies",
         {{"isotropic-1995", IesIsotropic1995()},
          {"cosine-2002", IesCosine2002()},
          {"tilt-include", IesTwoPlanesTiltInclude()},
          {"tilt-none", IesTwoPlanesTiltNone()},
          {"written", written(0, "w.ies")}}},
        {"FuzzEulumdatFile",
         "seed.ldt",
         {{"isym-0", Ldt(0)},
          {"isym-3", Ldt(3)},
          {"two-lamp-sets", Ldt(4, {100, 200})},
          {"written", written(3, "w.ldt")}}},
        {"FuzzKoitoFile", "seed.kto", {{"three-by-five", koito}}},
        {"FuzzCibseFile",
         "seed.cib",
         {{"type-c", Cibse(1)}, {"type-a", Cibse(2)}, {"written", written(2, "w.cib")}}},
        {"FuzzCieFile",
         "seed.cie",
         {{"included", Cie("PTYP=B\n")},
          {"data-beside", "CIEF=x\n\nIDNM=0\nPHOT=lamp.dat\n"},
          {"written", written(1, "w.cie")}}},
    };
    LiEmissionSetDestroy(set);
    for (const Target &t : targets) {
        // Comes before the folder is listed, so that seeds written anew are counted and replayed
        // too.
        for (const auto &[name, text] : t.seeds)
            EXPECT_EQ(TkTestSeedBytes(Corpus(t.target) + name, Bytes(text)), Bytes(text))
                << t.target << "/" << name;
        std::vector<std::string> names;
        if (DIR *d = opendir(Corpus(t.target).c_str())) {
            // Skips "." and "..", and with them any hidden file.
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(d);
        }
        // With each fixture compared above, an equal count means no stray or outdated seed is left
        // in the folder. A folder that cannot be opened gives no names and fails here.
        EXPECT_EQ(names.size(), t.seeds.size()) << t.target;
        for (const std::string &name : names) {
            // Replays the bytes on disk, not the fixtures in memory, so the stored corpus itself
            // is what must read with status 0.
            const std::vector<unsigned char> bytes = TkTestFileBytes(Corpus(t.target) + name);
            EXPECT_EQ(FuzzPhotometricFile(folder_, t.fileName, bytes.data(), bytes.size()), 0u)
                << t.target << "/" << name;
        }
    }
}

} // namespace
