// The texture-space fuzz target's seeds read clean through its reading
// road, and every cut of a seed that leaves out part of its record fails
// cleanly, so the target starts from inputs that reach deep into the
// readers.
#include "FuzzSeedFiles.h"
#include "../../fuzz/TextureSpaceFuzz.h"
#include "KitTestRun.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Each seed: "name: whole read, the longest cut that still reads".
TEST(TextureSpaceSeedsTest, SeedsReadCleanAndTheirCutsFail)
{
    const std::vector<std::string> seeds = FuzzSeedFiles("FuzzTextureSpaceRead");
    ASSERT_EQ(seeds.size(), 5u);
    const std::string answer = RunWithModule([&] {
        TextureSpaceFuzzModel model;
        if (!model.updated)
            return std::string("no update");
        std::string text;
        for (const std::string &seed : seeds) {
            const std::string bytes = FuzzSeedContents(seed);
            const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
            text += seed.substr(seed.rfind('/') + 1) + ": " +
                    std::to_string(TextureSpaceFuzzRead(data, bytes.size(), &model));
            // The body ends padded to eight bytes; a cut inside the padding
            // may leave the record whole. Every cut within 256 bytes of
            // either end is tried and every sixteenth between, which keeps
            // the test within a minute under the sanitizers.
            size_t readable = 0;
            for (size_t cut = 0; cut < bytes.size(); ++cut)
                if ((cut < 256 || cut + 256 >= bytes.size() || cut % 16 == 0) &&
                    TextureSpaceFuzzRead(data, cut, &model))
                    readable = std::max(readable, bytes.size() - cut);
            text += readable <= 8 ? " cuts fail; " : " a cut of " + std::to_string(readable) + " reads; ";
        }
        return text;
    });
    EXPECT_EQ(answer,
              "dictionary-66-published: 1 cuts fail; dictionary-72-copy: 1 cuts fail; "
              "dictionary-72-fileset: 1 cuts fail; older-38: 1 cuts fail; sphere-72-undo: 1 cuts fail; ");
}

} // namespace
