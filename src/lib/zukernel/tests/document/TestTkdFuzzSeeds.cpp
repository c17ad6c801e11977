// The document chunks fuzz target's seeds are what today's writers write
// at the versions that changed the layout, plain and compressed; they read
// cleanly through the target's own road, and every truncation and flipped
// byte of them is refused or read without harm.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../fuzz/TkTkdFuzz.h"
#include "TestElements.h"
#include "TkTestFuzzSeeds.h"

namespace
{

const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

struct Seed
{
    // Also the file name of the seed in the corpus folder.
    std::string name;
    std::vector<unsigned char> bytes;
};

// The result is compared byte for byte with stored files, so nothing in here may vary between
// runs, and any change to these values means the stored seeds must be written again.
std::vector<Seed> WrittenSeeds()
{
    LcOpSceneProps props;
    props.EditSavedFilename() = W(u"/plant/pumps.tkd");
    auto *view =
        static_cast<TestViewElement *>(props.EditElements().RequireElement(TestViewElement::GetClassIndex()));
    view->m_value = 0.75;
    view->m_text = "east";
    static_cast<TestCounterElement *>(
        props.EditElements().RequireElement(TestCounterElement::GetClassIndex()))
        ->m_count = 9;

    TkTkdFuzzDocument document;
    document.m_compress.SetFlags(0x3F);
    document.m_compress.SetNormalPrecision(12);
    document.m_compress.SetCoordinatePrecision(0.001f);
    document.m_stats = W(u"Triangles: 1200");
    document.m_publish = new LcOaExPublishAttribute;
    // This reference is released only after the list below is built. The documents are written
    // while the list is being made, so the seeds hold finished bytes and need neither props nor
    // document afterwards.
    document.m_publish->Ref();
    document.m_publish->SetTitle(W(u"Pump house"));
    document.m_publish->SetFlags(0x42);

    std::vector<Seed> seeds = {
        {"doc-v72-zlib", TkTkdFuzzWrite(&props, document, 72, 1)},
        {"doc-v72-plain", TkTkdFuzzWrite(&props, document, 72, 0)},
        {"doc-v48-zlib", TkTkdFuzzWrite(&props, document, 48, 1)},
        {"doc-v25-plain", TkTkdFuzzWrite(&props, document, 25, 0)},
        {"doc-v12-plain", TkTkdFuzzWrite(&props, document, 12, 0)},
    };
    document.m_publish->Unref();
    return seeds;
}

TEST(TkdFuzzSeeds, SeedsAreTheWritersDocumentsAndReadCleanly)
{
    for (const Seed &seed : WrittenSeeds()) {
        // Stops at a document that could not be written, before it is compared with the stored
        // seed.
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
        std::vector<unsigned char> stored =
            TkTestSeedBytes(TkTestFuzzCorpus("FuzzTkdChunksRead") + seed.name, seed.bytes);
        EXPECT_EQ(stored, seed.bytes) << seed.name << ": rewrite with TK_WRITE_FUZZ_SEEDS=1";
        // The freshly written bytes are read here, not the stored ones, so a stale corpus file and
        // a reading failure show up as separate errors.
        EXPECT_EQ(TkTkdFuzzRead(seed.bytes.data(), seed.bytes.size()), 1) << seed.name;
    }
}

TEST(TkdFuzzSeeds, TruncatedAndDamagedSeedsAreRefusedWithoutHarm)
{
    for (const Seed &seed : WrittenSeeds()) {
        const std::vector<unsigned char> &bytes = seed.bytes;
        // Every truncation: the container's end lies beyond the data.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_EQ(TkTkdFuzzRead(bytes.data(), cut), 0) << seed.name << " cut at " << cut;
        for (size_t at = 0; at < bytes.size(); ++at) {
            // A new copy for each position keeps the damage to a single flipped bit in one byte.
            std::vector<unsigned char> damaged = bytes;
            damaged[at] ^= 0x10;
            // The result is deliberately not checked: a flipped bit may fall in a value that still
            // reads, such as a character of a text. The test is that the call returns.
            TkTkdFuzzRead(damaged.data(), damaged.size());
        }
    }
}

} // namespace
