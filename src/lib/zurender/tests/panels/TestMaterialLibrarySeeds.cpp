// The material library fuzz target's seeds read clean through its road, and
// every cut of a seed fails with the library reported damaged and the
// review's materials untouched. With ZURENDER_WRITE_LIBRARY_SEEDS set the
// test first writes the seeds (libraries saved by the module) into the
// corpus folder.
#include "../element/VistrelElementTestKit.h"
#include "../../fuzz/MaterialLibraryFuzz.h"
#include "FuzzSeedFiles.h"

#include "panels/ZurenderMaterialLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Libraries of zero, one and three materials saved by the module, each led
// by the command byte.
void WriteSeeds(MaterialLibraryFuzzReview *review, const std::string &scratch)
{
    const std::string corpus = std::string(ZURENDER_FUZZ_CORPUS_DIR) + "/FuzzMaterialLibrary";
    std::system(("mkdir -p '" + corpus + "'").c_str());
    struct Seed
    {
        const char *name;
        int kind, materials;
    };
    for (const Seed &seed : {Seed{"load-two", 0, 2}, Seed{"append-one", 1, 1}, Seed{"merge-none", 2, 0},
                             Seed{"load-three", 0, 3}}) {
        review->Reset();
        {
            LcOpAutoLock lock(LcOwVistrelElement::GetClass(), &review->kernel, 0);
            LcOwMaterialDict &dict = LcOwVistrelElement::Edit(&review->kernel, lock)->EditMaterialDict();
            while (dict.GetNumMaterials() > seed.materials)
                dict.RemoveMaterial(dict.GetMaterial(dict.GetNumMaterials() - 1));
            if (seed.materials == 3)
                dict.AddTKMaterial(W(u"Oak"), vistreltest::Plain(0.6, 0.4, 0.2))->RequireEntity();
        }
        const std::string path = scratch + "/seed.tkp";
        ZurenderMaterialLibrary::ClearCurrentLibraryFile();
        ZurenderMaterialLibrary::SaveAs(&review->kernel, &path);
        std::ofstream(corpus + "/" + seed.name, std::ios::binary)
            << char(seed.kind) << FuzzSeedContents(path);
    }
}

TEST(MaterialLibrarySeedsTest, SeedsReadCleanAndEveryCutIsRefusedWithoutChange)
{
    ScratchDir scratch;
    const std::string answer = vistreltest::RunWithElement([&] {
        MaterialLibraryFuzzReview review;
        if (std::getenv("ZURENDER_WRITE_LIBRARY_SEEDS"))
            WriteSeeds(&review, scratch.Path());
        std::string text;
        for (const std::string &seed : FuzzSeedFiles("FuzzMaterialLibrary")) {
            const std::string bytes = FuzzSeedContents(seed);
            const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
            const int whole = MaterialLibraryFuzzRead(data, bytes.size(), &review);
            text += seed.substr(seed.rfind('/') + 1) + ": " + std::to_string(whole) + " " + review.Names();
            // Cuts within the object archive's configuration line and the
            // list: the damaged status, nothing changed. Every cut within 128
            // bytes of either end is tried and every eighth between, which
            // keeps the test well within a minute under the sanitizers.
            std::string cuts;
            for (size_t cut = 1; cut + 1 < bytes.size(); ++cut) {
                if (cut >= 128 && cut + 128 < bytes.size() && cut % 8 != 0)
                    continue;
                const int status = MaterialLibraryFuzzRead(data, cut, &review);
                if (status != ZurenderMaterialLibrary::eDAMAGED)
                    cuts += " " + std::to_string(cut) + ":" + std::to_string(status);
            }
            text += cuts.empty() ? " cuts refused; " : " cuts" + cuts + "; ";
        }
        return text;
    });
    EXPECT_EQ(answer, "append-one: 0 Brick;Slate;Brick (fuzz.tkp); cuts refused; "
                      "load-three: 0 Brick;Slate;Oak; cuts refused; "
                      "load-two: 0 Brick;Slate; cuts refused; "
                      "merge-none: 0 Brick;Slate; cuts refused; ");
}

} // namespace
