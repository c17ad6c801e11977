// Selections in documents: the path link form and both third-version forms
// read back what was written; third-version tail entries select every
// instance of a node, or the listed paths when they end at different
// nodes; damaged counts and unresolvable entries stop the read with error
// 16; the fuzz target's seeds are what the writers write today, and their
// truncations and damaged bytes are refused or read without harm.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../fuzz/TkSelectionFuzz.h"
#include "../standard/StandardTestSupport.h"
#include "TkTestFuzzSeeds.h"
#include "path/LcOaTempPath.h"
#include "stream/LcUWriteStream.h"

namespace
{

class SelectionStreams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpSelection::Initialise();
        m_model = TkSelectionFuzzModel();
        const LcOaPathLink *root = m_model->GetRootLink();
        m_g = root->GetFirstChild();
        m_x = m_g->GetFirstChild();
        m_y = m_x->GetNextSibling();
        m_z = m_y->GetFirstChild();
        m_a = m_g->GetNextSibling();
        m_b = m_a->GetNextSibling();
        m_as = m_a->GetFirstChild();
        m_bs = m_b->GetFirstChild();
    }
    void TearDown() override
    {
        m_model->Unref();
        LcOpSelection::Terminate();
    }

    LcOpSelection Make(std::vector<const LcOaPathLink *> paths) const
    {
        LcOpSelection s;
        for (const LcOaPathLink *p : paths)
            s.AddPath(p);
        return s;
    }
    static std::vector<unsigned char> Seed(TkSelectionFuzzForm form, std::vector<unsigned char> document)
    {
        document.insert(document.begin(), (unsigned char)form);
        return document;
    }
    std::vector<unsigned char> Links(const LcOpSelection &s) const
    {
        return Seed(eSEL_FUZZ_LINKS, TkWriteElementBytes(72, [&](LcUWriteStream *stream) {
                        LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream);
                        base->SetRootPartition(m_model);
                        base->GetPathLinkMap()->GenerateWriteMap(stream);
                        s.WriteContents(stream);
                    }));
    }
    static std::vector<unsigned char> Tk3(const LcOpSelection &s)
    {
        return Seed(eSEL_FUZZ_TK3, TkWriteElementBytes(3, [&](LcUWriteStream *stream) {
                        s.WriteImplicitTK3(stream, 1, nullptr);
                    }));
    }
    static std::vector<unsigned char> Tk3Map(const LcOpSelection &s)
    {
        return Seed(eSEL_FUZZ_TK3_MAP, TkWriteElementBytes(3, [&](LcUWriteStream *stream) {
                        LcOaPathMap map;
                        s.AddWritePathTK3(&map);
                        map.WriteContentsImplicit(stream, LcOaBasePath::RedundantBitsForVersion(stream));
                        s.WriteImplicitTK3(stream, 1, &map);
                    }));
    }
    // A third-version body written by hand: the stored paths, then tail
    // entries (each a list of paths ended by a null path), with the counts
    // given.
    static std::vector<unsigned char> Tk3Body(int pathCount, const std::vector<const LcOaPathLink *> &paths,
                                              int entryCount,
                                              const std::vector<std::vector<const LcOaPathLink *>> &entries)
    {
        return Seed(eSEL_FUZZ_TK3, TkWriteElementBytes(3, [&](LcUWriteStream *stream) {
                        unsigned bits = LcOaBasePath::RedundantBitsForVersion(stream);
                        auto write = [&](const LcOaPathLink *link) {
                            LcOaTempPath path;
                            link->MakePath(&path);
                            LcOaBasePath::WriteImplicitTK3(stream, &path, bits);
                        };
                        stream->WriteBoolean(0);
                        stream->WriteInt32(pathCount);
                        for (const LcOaPathLink *p : paths)
                            write(p);
                        stream->WriteInt32(entryCount);
                        for (const auto &entry : entries) {
                            for (const LcOaPathLink *p : entry)
                                write(p);
                            LcOaBasePath::WriteImplicitTK3(stream, nullptr, bits);
                        }
                    }));
    }
    int Read(const std::vector<unsigned char> &bytes, LcOpSelection *out) const
    {
        return TkSelectionFuzzRead(bytes.data(), bytes.size(), m_model, out);
    }

    LcOaPartition *m_model = nullptr;
    const LcOaPathLink *m_g, *m_x, *m_y, *m_z, *m_a, *m_b, *m_as, *m_bs;
};

} // namespace

TEST_F(SelectionStreams, EachFormReadsBackWhatWasWritten)
{
    const std::function<std::vector<unsigned char>(const LcOpSelection &)> writers[] = {
        [&](const LcOpSelection &s) { return Links(s); },
        [&](const LcOpSelection &s) { return Tk3(s); },
        [&](const LcOpSelection &s) { return Tk3Map(s); },
    };
    for (const LcOpSelection &written : {Make({m_z, m_as, m_x}), Make({m_bs}), Make({m_g, m_z}), Make({})}) {
        for (const auto &write : writers) {
            std::vector<unsigned char> bytes = write(written);
            ASSERT_GT(bytes.size(), 1u);
            LcOpSelection read = Make({m_b});
            EXPECT_EQ(Read(bytes, &read), 1) << (int)bytes[0];
            EXPECT_TRUE(read == written) << (int)bytes[0] << " " << read.GetNumPaths();
        }
    }
}

TEST_F(SelectionStreams, ThirdVersionTailEntriesAndDamagedCounts)
{
    struct Case
    {
        const char *what;
        std::vector<unsigned char> bytes;
        int ok;
        std::vector<const LcOaPathLink *> read;
    } cases[] = {
        {"one node's instances", Tk3Body(1, {m_x}, 1, {{m_as}}), 1, {m_x, m_as, m_bs}},
        {"listed paths ending at different nodes", Tk3Body(0, {}, 1, {{m_bs, m_z}}), 1, {m_bs, m_z}},
        {"two entries", Tk3Body(0, {}, 2, {{m_z}, {m_bs}}), 1, {m_z, m_as, m_bs}},
        // A negative count stops the read; what came before stays.
        {"negative path count", Tk3Body(-1, {}, 0, {}), 0, {}},
        {"negative entry count", Tk3Body(1, {m_y}, -5, {}), 0, {m_y}},
        // An entry whose first path is empty cannot name a node.
        {"entry without a first path", Tk3Body(1, {m_y}, 1, {{}}), 0, {m_y}},
        // Counts larger than what follows end in an error, not a hang.
        {"path count beyond the data", Tk3Body(1000000, {m_x}, 0, {}), 0, {m_x}},
        {"entry count beyond the data", Tk3Body(0, {}, 1000000, {{m_z}}), 0, {m_z}},
    };
    for (const Case &c : cases) {
        LcOpSelection read;
        EXPECT_EQ(Read(c.bytes, &read), c.ok) << c.what;
        EXPECT_TRUE(read == Make(c.read)) << c.what << ": " << read.GetNumPaths() << " paths";
    }
}

// The number a caller passes beside the third-version form does not change
// how its paths are searched for: a path whose last node the model lacks,
// and one the model holds, read the same whatever it is.
TEST_F(SelectionStreams, ThirdVersionPathsAreFoundTheSameWhateverTheCallerPasses)
{
    // The same model with one more node, W below Z.
    LcOaPartition *other = TkSelectionFuzzModel();
    LcOaNode *z =
        other->GetRootLink()->GetFirstChild()->GetFirstChild()->GetNextSibling()->GetFirstChild()->GetNode();
    ASSERT_TRUE(z->IsGroup());
    static_cast<LcOaGroup *>(z)->AddChild(new LcOaGroup);
    other->BuildRunPaths();
    const LcOaPathLink *w = other->GetRootLink()
                                ->GetFirstChild()
                                ->GetFirstChild()
                                ->GetNextSibling()
                                ->GetFirstChild()
                                ->GetFirstChild();
    ASSERT_NE(w, nullptr);
    const LcOaPathLink *otherX = other->GetRootLink()->GetFirstChild()->GetFirstChild();
    std::vector<unsigned char> bytes = TkWriteElementBytes(3, [&](LcUWriteStream *stream) {
        LcOpSelection written;
        written.AddPath(w);
        written.AddPath(otherX);
        written.WriteImplicitTK3(stream, 1, nullptr);
    });
    ASSERT_FALSE(bytes.empty());
    for (unsigned version : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 36u, 72u}) {
        SCOPED_TRACE(version);
        LcOpSelection read = Make({m_b});
        int error = -1;
        ASSERT_EQ(TkReadElementBytes(bytes,
                                     [&](LcUReadStream *stream) {
                                         read.ReadImplicitTK3(stream, m_model, version, nullptr);
                                         error = stream->GetError();
                                     }),
                  1);
        EXPECT_EQ(error, 0);
        // W is left out; X is found.
        EXPECT_TRUE(read == Make({m_x})) << read.GetNumPaths() << " paths";
    }
    other->Unref();
}

TEST_F(SelectionStreams, FuzzSeedsAreWhatTheWritersWriteTodayAndReadCleanly)
{
    struct Seed
    {
        const char *m_name;
        std::vector<unsigned char> m_bytes;
    } seeds[] = {
        {"links-v72", Links(Make({m_x, m_z, m_as, m_b}))},
        {"tk3-v3", Tk3(Make({m_z, m_bs, m_g}))},
        {"tk3-map-v3", Tk3Map(Make({m_z, m_as, m_bs}))},
        {"tk3-tail-entries-v3", Tk3Body(1, {m_x}, 2, {{m_as, m_bs}, {m_z, m_bs}})},
    };
    const std::string folder = TkTestFuzzCorpus("FuzzSelectionRead");
    for (const Seed &seed : seeds) {
        SCOPED_TRACE(seed.m_name);
        ASSERT_GT(seed.m_bytes.size(), 1u);
        EXPECT_EQ(TkTestSeedBytes(folder + seed.m_name, seed.m_bytes), seed.m_bytes);
        LcOpSelection read;
        EXPECT_EQ(Read(seed.m_bytes, &read), 1);
        EXPECT_GT(read.GetNumPaths(), 0);
        // Cut short or damaged, the input is refused or read without harm
        // (the reader keeps only links of the model).
        for (size_t cut = 1; cut < seed.m_bytes.size(); ++cut)
            Read(std::vector<unsigned char>(seed.m_bytes.begin(), seed.m_bytes.begin() + (long)cut), &read);
        for (size_t at = 1; at < seed.m_bytes.size(); ++at) {
            std::vector<unsigned char> damaged = seed.m_bytes;
            damaged[at] ^= 0xFF;
            Read(damaged, &read);
        }
    }
}
