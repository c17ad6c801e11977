// The published document fuzz target's seeds are documents today's writer
// saves (plain, compressed, at older versions, password protected, boxes
// with their geometry paged or inline, boxes in the layouts of versions 28,
// 19 and 3); they
// read cleanly through the target's own road, and every truncation of them
// is refused with a failure status.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../fuzz/TkTkdReadFuzz.h"
#include "TestElements.h"
#include "TkdTestBoxes.h"
#include "TkTestFuzzSeeds.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdFormat.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaGroup.h"

namespace
{

// Saves small documents into memory buffers and passes their bytes to the fuzz target's read
// function, once with its paged argument 0 and once with 1. The fixture's class registration has
// to come first, since the seeds are built from those classes. One test compares the bytes with
// the stored corpus and expects status 0, the other passes shortened copies and expects a failure
// status.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// The name is both the file name in the corpus folder and the label in failure messages. Empty
// bytes mean that building or saving the document failed.
struct Seed
{
    std::string name;
    std::vector<unsigned char> bytes;
};

class TkdReadFuzzSeeds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TkdStartBoxClasses();
        LcOaPublishAttribute::Initialise();
        LcOaGroup::Initialise();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, so the box classes, started first, end last.
        LcOaGroup::Terminate();
        LcOaPublishAttribute::Terminate();
        TkdEndBoxClasses();
    }

    static std::vector<unsigned char> Document(int version, int compressed, int password)
    {
        LcOpTkdDocument doc;
        LcOaPartition *root = new LcOaPartition;
        root->AddChild(new LcOaGroup);
        LcOaExPublishAttribute *publish = new LcOaExPublishAttribute;
        publish->SetTitle(W(u"Valve room"));
        publish->SetFlags(LcOpTkdFormat::eNEW | LcOpTkdFormat::eMAY_RESAVE | LcOpTkdFormat::eDISPLAY_ON_OPEN |
                          (password ? LcOpTkdFormat::ePASSWORD_PROTECTED : 0u));
        // The read call takes no password argument, so the document is locked with the one the
        // target's own header supplies. The protected flag above is set under the same condition,
        // so the two go together.
        if (password)
            publish->SetPassword(TkTkdFuzzPassword());
        root->AddAttribute(publish);
        doc.SetPartition(root);
        doc.SetStats(W(u"Groups: 1"));
        doc.EditSceneProps().EditSavedFilename() = W(u"/plant/valves.tkd");
        // The cast holds because the element is requested by TestCounterElement's own class index.
        static_cast<TestCounterElement *>(
            doc.EditSceneProps().EditElements().RequireElement(TestCounterElement::GetClassIndex()))
            ->m_count = 5;
        LcUChunkFileBuffer file;
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_zlib_compression = compressed;
        if (writer.Save(nullptr, &doc, nullptr, version, &file) != LcOpTkdWriter::eSAVED)
            return {};
        // The buffer's file position serves as the length written. The bytes are copied because
        // the buffer is local to this call.
        return std::vector<unsigned char>(file.GetSink(), file.GetSink() + file.GetFilePtr());
    }

    // Boxes instanced in groups: geometry in its own chunk, hierarchies and
    // properties in theirs (or all inside the partition, unpaged).
    static std::vector<unsigned char> Boxes(int pageable, int version = LcOpTkdFormat::kCurrentVersion)
    {
        LcOpTkdDocument doc;
        if (!TkdFillBoxes(&doc, 3, 2))
            return {};
        LcUChunkFileBuffer file;
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_pageable = pageable;
        if (writer.Save(nullptr, &doc, nullptr, version, &file) != LcOpTkdWriter::eSAVED)
            return {};
        return std::vector<unsigned char>(file.GetSink(), file.GetSink() + file.GetFilePtr());
    }

    static std::vector<Seed> Seeds()
    {
        // Each call builds and saves all ten documents afresh. The names are typed by hand and
        // must agree with the arguments: "tkd-v70-password" is version 70, compression 0, password
        // 1. The two v72 box seeds pass no version and so take kCurrentVersion.
        return {{"tkd-v72-zlib", Document(72, 1, 0)},     {"tkd-v72-plain", Document(72, 0, 0)},
                {"tkd-v48-zlib", Document(48, 1, 0)},     {"tkd-v72-password", Document(72, 1, 1)},
                {"tkd-v70-password", Document(70, 0, 1)}, {"tkd-v72-boxes-paged", Boxes(1)},
                {"tkd-v72-boxes-inline", Boxes(0)},       {"tkd-v28-boxes-paged", Boxes(1, 28)},
                {"tkd-v19-boxes", Boxes(1, 19)},          {"tkd-v3-boxes", Boxes(1, 3)}};
    }
};

TEST_F(TkdReadFuzzSeeds, SeedsAreTheWritersDocumentsAndReadCleanly)
{
    for (const Seed &seed : Seeds()) {
        // Stops at a failed save, before its empty bytes are compared with the corpus.
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
        std::vector<unsigned char> stored =
            TkTestSeedBytes(TkTestFuzzCorpus("FuzzTkdRead") + seed.name, seed.bytes);
        EXPECT_EQ(stored, seed.bytes) << seed.name << ": rewrite with TK_WRITE_FUZZ_SEEDS=1";
        // Reads the bytes just saved, not the stored ones, so this result doesn't depend on the
        // corpus comparison above.
        for (int paged : {0, 1})
            EXPECT_EQ(TkTkdReadFuzz(seed.bytes.data(), seed.bytes.size(), paged), 0) << seed.name << paged;
    }
}

TEST_F(TkdReadFuzzSeeds, EveryTruncationIsRefused)
{
    // The cut stays below the full size, because the whole document reads with status 0. A seed of
    // 1000 bytes gives cuts 0 to 999, the first an empty input, and so 2000 reads.
    for (const Seed &seed : Seeds())
        for (size_t cut = 0; cut < seed.bytes.size(); ++cut)
            for (int paged : {0, 1})
                EXPECT_TRUE(LcOpFileStatus::IsFailure(TkTkdReadFuzz(seed.bytes.data(), cut, paged)))
                    << seed.name << " cut at " << cut << (paged ? " paged" : "");
}

} // namespace
