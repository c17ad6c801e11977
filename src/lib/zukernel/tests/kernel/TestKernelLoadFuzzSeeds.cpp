// The kernel load fuzz target's seeds are documents today's writer saves
// (boxes paged, inline, and behind the target's password); each loads into a
// kernel through the target's own road, and truncations of them are
// refused with a failure status and an empty review.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../fuzz/TkKernelLoadFuzz.h"
#include "../document/TkdTestBoxes.h"
#include "KernelDocumentTest.h"
#include "TkTestFuzzSeeds.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdWriter.h"

namespace
{

struct Seed
{
    std::string name;
    std::vector<unsigned char> bytes;
};

class KernelLoadFuzzSeeds : public KernelDocumentTest
{
protected:
    static std::vector<unsigned char> Boxes(int pageable, int password)
    {
        LcOpTkdDocument doc;
        if (!TkdFillBoxes(&doc, 2, 2))
            return {};
        doc.EditSceneProps().SetBackgroundColor(LcLVec3f(0.25, 0.5, 0.75));
        if (password) {
            auto *publish = new LcOaExPublishAttribute;
            publish->SetFlags(LcOpTkdFormat::eNEW | LcOpTkdFormat::eMAY_RESAVE);
            static const unsigned short kPassword[] = {'f', 'u', 'z', 'z', 0};
            publish->SetPassword(kPassword);
            doc.GetPartition()->AddAttribute(publish);
        }
        LcUChunkFileBuffer file;
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_pageable = pageable;
        if (writer.Save(nullptr, &doc, nullptr, LcOpTkdFormat::kCurrentVersion, &file) !=
            LcOpTkdWriter::eSAVED)
            return {};
        return std::vector<unsigned char>(file.GetSink(), file.GetSink() + file.GetFilePtr());
    }

    static std::vector<Seed> Seeds()
    {
        return {{"kernel-boxes-paged", Boxes(1, 0)},
                {"kernel-boxes-inline", Boxes(0, 0)},
                {"kernel-boxes-password", Boxes(1, 1)}};
    }
};

TEST_F(KernelLoadFuzzSeeds, SeedsAreTheWritersDocumentsAndLoadCleanly)
{
    for (const Seed &seed : Seeds()) {
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
        std::vector<unsigned char> stored =
            TkTestSeedBytes(TkTestFuzzCorpus("FuzzKernelLoad") + seed.name, seed.bytes);
        EXPECT_EQ(stored, seed.bytes) << seed.name << ": rewrite with TK_WRITE_FUZZ_SEEDS=1";
        EXPECT_EQ(TkKernelLoadFuzz(seed.bytes.data(), seed.bytes.size()), 0) << seed.name;
    }
}

TEST_F(KernelLoadFuzzSeeds, TruncationsAreRefused)
{
    // Every 7th cut keeps the run short; the reader's own seeds test every
    // byte.
    for (const Seed &seed : Seeds())
        for (size_t cut = 0; cut < seed.bytes.size(); cut += 7)
            EXPECT_TRUE(LcOpFileStatus::IsFailure(TkKernelLoadFuzz(seed.bytes.data(), cut)))
                << seed.name << " cut at " << cut;
}

} // namespace
