// The drop zones' fuzz target's seeds go through its road: a material
// dragged in the framework's formats is taken and mapped, and every cut of a
// seed is refused; after each the review's selection is what it was. With
// ZURENDER_WRITE_DROP_SEEDS set the test first writes the seeds (drags the
// framework makes) into the corpus folder.
#include "../element/VistrelElementTestKit.h"
#include "../../fuzz/DropZoneFuzz.h"
#include "DropZoneTestKit.h"
#include "FuzzSeedFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

// Drags of one material "Z" in the current and the older pair, left and
// right (nodes), with Ctrl, and a drag of a name the review has from an
// archive tree answered No.
void WriteSeeds()
{
    const std::string corpus = std::string(ZURENDER_FUZZ_CORPUS_DIR) + "/FuzzDropZones";
    std::system(("mkdir -p '" + corpus + "'").c_str());
    _LtEntity *material = vistreltest::MaterialEntity("Z", 0.8, 0.1, 0.1);
    _LtEntityRef list{material, nullptr};
    QByteArray header, full, older;
    LcObject::Write(&list, true, 0, &header);
    LcObject::Write(&list, false, 0, &full);
    LcObject::Write(&list, false, 0, &older, nullptr, LcObject::kOlderKind);
    const struct
    {
        const char *name;
        unsigned flags;
        const QByteArray *full;
    } seeds[] = {{"left", 1, &full},
                 {"right-nodes", 1 | 2 | 4, &full},
                 {"ctrl", 1 | 8, &full},
                 {"older-pair", 0, &older},
                 {"archive-no", 1 | 0x10 | 0x20, &full}};
    for (const auto &seed : seeds) {
        const std::vector<uint8_t> bytes = DropZoneFuzzInput(seed.flags, header, *seed.full);
        std::ofstream(corpus + "/" + seed.name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    LiEntityDestroy(material);
}

TEST(DropZoneSeedsTest, SeedsAreTakenAndEveryCutIsRefusedWithTheSelectionBack)
{
    const std::string answer = vistreltest::RunWithElement([] {
        dropzonetest::StartApplication();
        if (std::getenv("ZURENDER_WRITE_DROP_SEEDS"))
            WriteSeeds();
        DropZoneFuzzReview review;
        std::string text;
        for (const std::string &seed : FuzzSeedFiles("FuzzDropZones")) {
            const std::string bytes = FuzzSeedContents(seed);
            const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
            text += seed.substr(seed.rfind('/') + 1) + ": " +
                    std::to_string(DropZoneFuzzDrop(data, bytes.size(), &review));
            // Every cut within 64 bytes of either end and every sixteenth
            // between.
            std::string cuts;
            for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
                if (cut >= 64 && cut + 64 < bytes.size() && cut % 16 != 0)
                    continue;
                const int status = DropZoneFuzzDrop(data, cut, &review);
                if (status != 0)
                    cuts += " " + std::to_string(cut) + ":" + std::to_string(status);
            }
            text += cuts.empty() ? " cuts refused; " : " cuts" + cuts + "; ";
        }
        return text;
    });
    EXPECT_EQ(answer, "archive-no: 1 cuts refused; ctrl: 1 cuts refused; left: 1 cuts refused; "
                      "older-pair: 1 cuts refused; right-nodes: 1 cuts refused; ");
}

} // namespace
