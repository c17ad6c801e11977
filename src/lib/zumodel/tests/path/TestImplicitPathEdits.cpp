// Stored implicit paths against an edited model: a thousand paths written
// from one model are read back after siblings were inserted, one item was
// renamed and others moved; every path finds its item or reports it gone, as
// its stored features allow, and an unchanged model costs one probe per
// level. Paths read alone (the lists kept for the thread), read together
// (sharing the children listed by name) and read by comparing every child
// give the same answers, probes and budget stops, also when the model is
// edited between reads. Alike siblings whose boxes never agree stop at the probe
// budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "partition/LcOaPartition.h"
#include "path/LcOaImplicitChildNames.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaTempPath.h"
#include "path/TkPathStreams.h"
#include "scene/LcOaGroup.h"
#include "scene/TkGraphNodes.h"
#include "stream/LcUStream.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Match = LcOaBasePath::ImplicitMatch;
constexpr int kVersion = 72;
constexpr unsigned kFeatures = 0xDF;
constexpr int kGroups = 10;
constexpr int kLeaves = 100;

void SetName(LcOaNode *node, const std::string &name)
{
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(name.c_str());
    node->SetUserName(wide.GetString());
}

// P holds ten named groups of a hundred named leaves, each leaf a box of its
// own.
class ImplicitEditTest : public TkGraphTest
{
protected:
    void SetUp() override
    {
        TkGraphTest::SetUp();
        m_p = new LcOaPartition;
        m_p->Ref();
        for (int g = 0; g < kGroups; ++g) {
            LcOaGroup *group = new LcOaGroup;
            SetName(group, "group " + std::to_string(g));
            m_p->AddChild(group);
            m_groups.push_back(group);
            for (int i = 0; i < kLeaves; ++i) {
                TkGeometryNode *leaf = new TkGeometryNode(TkBox(g * 10, i, 0, g * 10 + 1, i + 1, 1));
                SetName(leaf, "leaf " + std::to_string(g) + "." + std::to_string(i));
                group->AddChild(leaf);
                m_leaves.push_back(leaf);
                LcOaTempPath path;
                path.Push(m_p);
                path.Push(group);
                path.Push(leaf);
                m_paths.push_back(path);
            }
        }
        ASSERT_EQ(m_p->BuildRunPaths(), 1);
    }
    void TearDown() override
    {
        m_p->Unref();
        TkGraphTest::TearDown();
    }

    std::vector<unsigned char> WriteAll(unsigned flags) const
    {
        return TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
            for (const LcOaTempPath &path : m_paths)
                path.WriteContentsImplicit(stream, flags);
        });
    }

    // Reads every stored path against the model as it is now; the probes of
    // each through probes.
    void ReadAll(const std::vector<unsigned char> &bytes, std::vector<LcOaTempPath> *paths,
                 std::vector<Match> *matches, std::vector<std::int64_t> *probes)
    {
        m_p->BuildRunPaths();
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            for (size_t i = 0; i < m_paths.size(); ++i) {
                LcOaTempPath path;
                std::int64_t spent = 0;
                int count = stream->ReadInt32();
                Match match = LcOaImplicitPathMatcher::ReadPath(m_p, stream, 0, count, &path, &spent);
                paths->push_back(path);
                matches->push_back(match);
                probes->push_back(spent);
            }
            EXPECT_FALSE(stream->IsError());
        }));
    }

    // How a read of single paths goes: each alone, together sharing one list
    // of child names, or comparing every child of the order.
    enum Way
    {
        Alone,
        Together,
        Plain
    };
    struct Answer
    {
        Match m_match;
        LcOaTempPath m_path;
        std::int64_t m_probes;
    };

    // Reads every stored path the given way, each with the probe budget.
    std::vector<Answer> ReadWay(const std::vector<unsigned char> &bytes, Way way,
                                std::int64_t budget = LcOaImplicitPathMatcher::kDefaultProbeBudget)
    {
        m_p->BuildRunPaths();
        std::vector<Answer> answers;
        LcOaImplicitChildNames names;
        EXPECT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            for (size_t i = 0; i < m_paths.size(); ++i) {
                int count = stream->ReadInt32();
                LcOaImplicitPathMatcher matcher(m_p->GetRootLink(), 0, kVersion, count);
                matcher.SetProbeBudget(budget);
                matcher.SetChildNameFilter(way != Plain);
                if (way == Together)
                    matcher.ShareChildNames(&names);
                matcher.ReadPathHeader(stream);
                matcher.ReadPathFeatures(stream);
                for (int k = 1; k < count; ++k)
                    matcher.ReadNodeRecord(stream);
                Match match = LcOaBasePath::ImplicitNone;
                LcOaTempPath best = matcher.FindBestPath(&match);
                answers.push_back(Answer{match, best, matcher.GetLastProbes()});
            }
            EXPECT_FALSE(stream->IsError());
        }));
        return answers;
    }

    // Reads the first count stored paths of bytes through the shared reader
    // of single paths: alone, with the thread's kept lists, or together,
    // sharing names; or by the plain comparison of every child.
    std::vector<Answer> ReadSingles(const std::vector<unsigned char> &bytes, size_t count, Way way,
                                    LcOaImplicitChildNames *names = nullptr)
    {
        m_p->BuildRunPaths();
        std::vector<Answer> answers;
        EXPECT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            for (size_t i = 0; i < count; ++i) {
                int records = stream->ReadInt32();
                if (way == Plain) {
                    LcOaImplicitPathMatcher matcher(m_p->GetRootLink(), 0, kVersion, records);
                    matcher.SetChildNameFilter(0);
                    matcher.ReadPathHeader(stream);
                    matcher.ReadPathFeatures(stream);
                    for (int k = 1; k < records; ++k)
                        matcher.ReadNodeRecord(stream);
                    Match match = LcOaBasePath::ImplicitNone;
                    LcOaTempPath best = matcher.FindBestPath(&match);
                    answers.push_back(Answer{match, best, matcher.GetLastProbes()});
                    continue;
                }
                LcOaTempPath path;
                std::int64_t spent = 0;
                Match match = LcOaImplicitPathMatcher::ReadPath(m_p, stream, 0, records, &path, &spent,
                                                                way == Together ? names : nullptr);
                answers.push_back(Answer{match, path, spent});
            }
            EXPECT_FALSE(stream->IsError());
        }));
        return answers;
    }

    // The edits the ways of reading are compared on; the renamed leaf and
    // the leaf moved into another group through the pointers.
    void EditForComparison(TkGeometryNode **renamed, TkGeometryNode **moved)
    {
        // A group before all others; one unnamed leaf before the others of group
        // 0 and three of group 6, so the two groups shift by different amounts;
        // leaf 1.50 renamed; leaf 2.10 moved to the end of its group; leaf 3.20
        // moved into group 4; leaf 8.60 moved to the front of its group; in
        // group 7 a twin of leaf 7.30, named alike but in
        // another box, ahead of it.
        m_p->InsertChild(0, new LcOaGroup);
        m_groups[0]->InsertChild(0, new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4)));
        for (int k = 0; k < 3; ++k)
            m_groups[6]->InsertChild(0, new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4)));
        *renamed = m_leaves[1 * kLeaves + 50];
        SetName(*renamed, "renamed");
        TkGeometryNode *reordered = m_leaves[2 * kLeaves + 10];
        reordered->Ref();
        m_groups[2]->RemoveChild(m_groups[2]->FindChild(reordered));
        m_groups[2]->AddChild(reordered);
        reordered->Unref();
        *moved = m_leaves[3 * kLeaves + 20];
        (*moved)->Ref();
        m_groups[3]->RemoveChild(m_groups[3]->FindChild(*moved));
        m_groups[4]->AddChild(*moved);
        (*moved)->Unref();
        TkGeometryNode *front = m_leaves[8 * kLeaves + 60];
        front->Ref();
        m_groups[8]->RemoveChild(m_groups[8]->FindChild(front));
        m_groups[8]->InsertChild(0, front);
        front->Unref();
        TkGeometryNode *twin = new TkGeometryNode(TkBox(70, 30, 0, 71, 31, 2));
        SetName(twin, "leaf 7.30");
        m_groups[7]->InsertChild(5, twin);
    }

    LcOaPartition *m_p = nullptr;
    std::vector<LcOaGroup *> m_groups;
    std::vector<TkGeometryNode *> m_leaves;
    std::vector<LcOaTempPath> m_paths;
};

TEST_F(ImplicitEditTest, UnchangedModelCostsOneProbePerLevel)
{
    std::vector<LcOaTempPath> paths;
    std::vector<Match> matches;
    std::vector<std::int64_t> probes;
    ReadAll(WriteAll(kFeatures), &paths, &matches, &probes);
    for (size_t i = 0; i < m_paths.size(); ++i) {
        EXPECT_EQ(matches[i], LcOaBasePath::ImplicitExact) << i;
        EXPECT_EQ(paths[i], m_paths[i]) << i;
        EXPECT_EQ(probes[i], 2) << i;
    }
}

TEST_F(ImplicitEditTest, PathsSurviveInsertsRenamesAndMoves)
{
    std::vector<unsigned char> bytes = WriteAll(kFeatures);

    // A new group before all others, a new leaf before the others of groups
    // 0 to 4, leaf 1.50 renamed, leaf 2.10 moved to the end of its group,
    // leaf 3.20 moved into group 4.
    LcOaGroup *first = new LcOaGroup;
    SetName(first, "group new");
    m_p->InsertChild(0, first);
    for (int g = 0; g < 5; ++g) {
        TkGeometryNode *leaf = new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4));
        SetName(leaf, "leaf new");
        m_groups[g]->InsertChild(0, leaf);
    }
    TkGeometryNode *renamed = m_leaves[1 * kLeaves + 50];
    SetName(renamed, "renamed");
    TkGeometryNode *reordered = m_leaves[2 * kLeaves + 10];
    reordered->Ref();
    m_groups[2]->RemoveChild(m_groups[2]->FindChild(reordered));
    m_groups[2]->AddChild(reordered);
    reordered->Unref();
    TkGeometryNode *moved = m_leaves[3 * kLeaves + 20];
    moved->Ref();
    m_groups[3]->RemoveChild(m_groups[3]->FindChild(moved));
    m_groups[4]->AddChild(moved);
    moved->Unref();

    std::vector<LcOaTempPath> paths;
    std::vector<Match> matches;
    std::vector<std::int64_t> probes;
    ReadAll(bytes, &paths, &matches, &probes);
    int found = 0;
    for (size_t i = 0; i < m_paths.size(); ++i) {
        const LcOaNode *leaf = m_paths[i].GetTail();
        if (leaf == renamed || leaf == moved) {
            // The stored name is nowhere, or not below the stored group.
            EXPECT_EQ(matches[i], LcOaBasePath::ImplicitNone) << i;
            EXPECT_TRUE(paths[i].IsEmpty()) << i;
            continue;
        }
        // Every other leaf is found at its new place, features and box
        // agreeing exactly.
        EXPECT_EQ(matches[i], LcOaBasePath::ImplicitExact) << i;
        EXPECT_EQ(paths[i], m_paths[i]) << i;
        found += paths[i] == m_paths[i];
    }
    EXPECT_EQ(found, kGroups * kLeaves - 2);
}

TEST_F(ImplicitEditTest, PathsReadAloneTogetherOrPlainFindTheSameItems)
{
    std::vector<unsigned char> bytes = WriteAll(kFeatures);
    TkGeometryNode *renamed = nullptr;
    TkGeometryNode *moved = nullptr;
    EditForComparison(&renamed, &moved);

    std::vector<Answer> alone = ReadWay(bytes, Alone);
    std::vector<Answer> together = ReadWay(bytes, Together);
    std::vector<Answer> plain = ReadWay(bytes, Plain);
    ASSERT_EQ(alone.size(), m_paths.size());
    ASSERT_EQ(together.size(), m_paths.size());
    ASSERT_EQ(plain.size(), m_paths.size());
    for (size_t i = 0; i < m_paths.size(); ++i) {
        // The plain search's answer, the one every way must give.
        const LcOaNode *leaf = m_paths[i].GetTail();
        if (leaf == renamed || leaf == moved) {
            EXPECT_EQ(plain[i].m_match, LcOaBasePath::ImplicitNone) << i;
            EXPECT_TRUE(plain[i].m_path.IsEmpty()) << i;
        } else {
            EXPECT_EQ(plain[i].m_match, LcOaBasePath::ImplicitExact) << i;
            EXPECT_EQ(plain[i].m_path, m_paths[i]) << i;
        }
        for (const std::vector<Answer> *way : {&alone, &together}) {
            EXPECT_EQ((*way)[i].m_match, plain[i].m_match) << i;
            EXPECT_EQ((*way)[i].m_path, plain[i].m_path) << i;
            EXPECT_EQ((*way)[i].m_probes, plain[i].m_probes) << i;
        }
    }
    // The named lists change no answer and no count of probes; they only
    // spare the comparisons. Leaf 6.40: group 6 is the seventh of the first
    // level's order (6, 1, 2, ..., 5, 7), the leaf the 43rd of the second
    // (40, 1, ..., 39, 41, 42, 43).
    EXPECT_EQ(plain[(size_t)(6 * kLeaves + 40)].m_probes, 7 + 43);
    // Leaf 8.60: group 8 the ninth of (8, 1, ..., 7, 9), the leaf at the
    // front the last of (60, 1, ..., 59, 61, ..., 99, 0).
    EXPECT_EQ(plain[(size_t)(8 * kLeaves + 60)].m_probes, 9 + 100);
}

TEST_F(ImplicitEditTest, ALinkMapReadAloneSharedOrPlainFindsTheSameItems)
{
    // Every path as one path link map in the tree form, read on the edited
    // model with the matcher's own list of child names, with a list that
    // single paths of the same read filled before, and comparing every
    // child: the same leaves, verdicts and probes each way.
    LcOaPathLinkMap map;
    for (const LcOaTempPath &path : m_paths)
        map.AddPathLink(path.FindLink());
    std::vector<unsigned char> tree = TkWriteDocument(
        kVersion, [&](LcUWriteStream *stream) { map.WriteContentsImplicit(stream, kFeatures); });
    std::vector<unsigned char> singles = WriteAll(kFeatures);
    TkGeometryNode *renamed = nullptr;
    TkGeometryNode *moved = nullptr;
    EditForComparison(&renamed, &moved);
    m_p->BuildRunPaths();
    std::vector<Answer> answers[3];
    for (Way way : {Alone, Together, Plain}) {
        LcOaImplicitChildNames names;
        if (way == Together) {
            ASSERT_TRUE(TkReadDocument(singles, [&](LcUReadStream *stream) {
                for (size_t i = 0; i < m_paths.size(); ++i) {
                    LcOaTempPath path;
                    int count = stream->ReadInt32();
                    LcOaImplicitPathMatcher::ReadPath(m_p, stream, 0, count, &path, nullptr, &names);
                }
            }));
            ASSERT_GT(names.GetNumGroups(), 0u);
        }
        ASSERT_TRUE(TkReadDocument(tree, [&](LcUReadStream *stream) {
            ASSERT_EQ(stream->ReadEnum(), 2u);
            LcOaImplicitPathMatcher matcher(m_p->GetRootLink(), LcOaBasePath::ImplicitReadPartial, kVersion,
                                            4);
            matcher.SetChildNameFilter(way != Plain);
            if (way == Together)
                matcher.ShareChildNames(&names);
            matcher.ReadPathHeader(stream);
            EXPECT_EQ(
                matcher.ReadTree(stream,
                                 [&](int depth, const LcOaTempPath &best, Match match) {
                                     EXPECT_EQ(depth, 2);
                                     answers[way].push_back(Answer{match, best, matcher.GetLastProbes()});
                                 }),
                1);
        }));
    }
    const std::vector<Answer> &plain = answers[Plain];
    ASSERT_EQ(plain.size(), m_paths.size());
    for (size_t i = 0; i < m_paths.size(); ++i) {
        const LcOaNode *leaf = m_paths[i].GetTail();
        if (leaf == renamed || leaf == moved) {
            // Partial: the stored group alone.
            EXPECT_EQ(plain[i].m_path.GetLength(), 2) << i;
        } else {
            EXPECT_EQ(plain[i].m_match, LcOaBasePath::ImplicitExact) << i;
            EXPECT_EQ(plain[i].m_path, m_paths[i]) << i;
        }
        for (Way way : {Alone, Together}) {
            ASSERT_EQ(answers[way].size(), m_paths.size());
            EXPECT_EQ(answers[way][i].m_match, plain[i].m_match) << way << " " << i;
            EXPECT_EQ(answers[way][i].m_path, plain[i].m_path) << way << " " << i;
            EXPECT_EQ(answers[way][i].m_probes, plain[i].m_probes) << way << " " << i;
        }
    }
}

TEST_F(ImplicitEditTest, ProbeBudgetEndsTheSameWayWhenChildrenAreSteppedOver)
{
    // Every group shifted by one and every leaf of group 5 by four: the
    // budgets end the searches before, on and after the stored items, and
    // every way stops at the same probe with the same answer.
    std::vector<unsigned char> bytes = WriteAll(kFeatures);
    m_p->InsertChild(0, new LcOaGroup);
    for (int k = 0; k < 4; ++k)
        m_groups[5]->InsertChild(0, new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4)));
    for (std::int64_t budget : {3, 6, 7, 10, 39, 40, 60}) {
        std::vector<Answer> alone = ReadWay(bytes, Alone, budget);
        std::vector<Answer> together = ReadWay(bytes, Together, budget);
        std::vector<Answer> plain = ReadWay(bytes, Plain, budget);
        for (size_t i = 0; i < m_paths.size(); ++i)
            for (const std::vector<Answer> *way : {&alone, &together}) {
                EXPECT_EQ((*way)[i].m_match, plain[i].m_match) << budget << " " << i;
                EXPECT_EQ((*way)[i].m_path, plain[i].m_path) << budget << " " << i;
                EXPECT_EQ((*way)[i].m_probes, plain[i].m_probes) << budget << " " << i;
            }
        // Leaf 5.30: group 5 is the sixth probe of the first level, the leaf
        // the 34th of the second; with less it is not found.
        const Answer &leaf = plain[(size_t)(5 * kLeaves + 30)];
        if (budget >= 6 + 34) {
            EXPECT_EQ(leaf.m_match, LcOaBasePath::ImplicitExact) << budget;
            EXPECT_EQ(leaf.m_path, m_paths[(size_t)(5 * kLeaves + 30)]) << budget;
            EXPECT_EQ(leaf.m_probes, 6 + 34) << budget;
        } else {
            EXPECT_EQ(leaf.m_match, LcOaBasePath::ImplicitNone) << budget;
            EXPECT_EQ(leaf.m_probes, budget) << budget;
        }
    }
}

TEST_F(ImplicitEditTest, AShiftLearnedInOneGroupMisleadsTheNextWithoutChangingItsAnswer)
{
    // Stored paths of groups 2 and 6 fed to one matcher, as a tree form
    // does: group 2 shifted by one, group 6 by three, so the shift learned
    // under group 2 predicts the wrong leaf under group 6; the leaf is found
    // all the same, with the answer and probes of the plain comparison.
    const int leaves[][2] = {{2, 10}, {2, 11}, {6, 40}, {6, 41}, {6, 90}};
    std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        stream->WriteBitfield(kFeatures);
        for (const auto &gi : leaves) {
            const LcOaTempPath &path = m_paths[(size_t)(gi[0] * kLeaves + gi[1])];
            path.WritePathFeatures(stream, kFeatures, kVersion);
            LcOaBasePath::WriteNodeRecord(stream, path.GetNode(1), gi[0], kFeatures);
            LcOaBasePath::WriteNodeRecord(stream, path.GetNode(2), gi[1], kFeatures);
        }
    });
    m_groups[2]->InsertChild(0, new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4)));
    for (int k = 0; k < 3; ++k)
        m_groups[6]->InsertChild(0, new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4)));
    m_p->BuildRunPaths();
    std::vector<std::int64_t> probes[2];
    for (int filter : {0, 1}) {
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            LcOaImplicitPathMatcher matcher(m_p->GetRootLink(), 0, kVersion, 4);
            matcher.SetChildNameFilter(filter);
            matcher.ReadPathHeader(stream);
            for (const auto &gi : leaves) {
                matcher.ReadPathFeatures(stream);
                matcher.ReadNodeRecordAt(stream, 1);
                matcher.ReadNodeRecord(stream);
                Match match = LcOaBasePath::ImplicitNone;
                const LcOaTempPath &best = matcher.FindBestPath(&match);
                EXPECT_EQ(match, LcOaBasePath::ImplicitExact) << filter << " " << gi[1];
                EXPECT_EQ(best, m_paths[(size_t)(gi[0] * kLeaves + gi[1])]) << filter << " " << gi[1];
                probes[filter].push_back(matcher.GetLastProbes());
            }
        }));
    }
    EXPECT_EQ(probes[1], probes[0]);
    // The second of each group is predicted at once; the first of group 6
    // is not, the shift of one learned under group 2 being wrong there.
    ASSERT_EQ(probes[0].size(), 5u);
    EXPECT_EQ(probes[0][1], 2);
    EXPECT_GT(probes[0][2], 2);
    EXPECT_EQ(probes[0][3], 2);
}

TEST_F(ImplicitEditTest, ShiftsLearnedOnOneLevelPredictTheNext)
{
    // Two stored paths fed to one matcher: after the first one's shift of one
    // (a sibling inserted before its group), the second one is found by the
    // first probe at each level.
    std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        stream->WriteBitfield(kFeatures);
        for (int i : {5, 6}) {
            const LcOaTempPath &path = m_paths[(size_t)(7 * kLeaves + i)];
            path.WritePathFeatures(stream, kFeatures, kVersion);
            LcOaBasePath::WriteNodeRecord(stream, path.GetNode(1), 7, kFeatures);
            LcOaBasePath::WriteNodeRecord(stream, path.GetNode(2), i, kFeatures);
        }
    });
    LcOaGroup *first = new LcOaGroup;
    m_p->InsertChild(0, first);
    m_p->BuildRunPaths();
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaImplicitPathMatcher matcher(m_p->GetRootLink(), 0, kVersion, 4);
        matcher.ReadPathHeader(stream);
        std::vector<std::int64_t> spent;
        for (int i : {5, 6}) {
            matcher.ReadPathFeatures(stream);
            matcher.ReadNodeRecordAt(stream, 1);
            matcher.ReadNodeRecord(stream);
            Match match = LcOaBasePath::ImplicitNone;
            const LcOaTempPath &best = matcher.FindBestPath(&match);
            EXPECT_EQ(match, LcOaBasePath::ImplicitExact);
            EXPECT_EQ(best, m_paths[(size_t)(7 * kLeaves + i)]);
            spent.push_back(matcher.GetLastProbes());
        }
        // The first: the stored index fails, the scan from it finds the
        // group one further; the second is predicted at once.
        EXPECT_GT(spent[0], 2);
        EXPECT_EQ(spent[1], 2);
    }));
}

TEST_F(ImplicitEditTest, ExtremeStoredIndicesAreSearchedLikeAnyOther)
{
    // After a learned shift, stored indices at the ends of the 32-bit range
    // predict nothing; the scan still finds the named group and leaf.
    const int extremes[] = {7, INT32_MIN, INT32_MAX, INT32_MIN + 1};
    std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        stream->WriteBitfield(kFeatures);
        for (int stored : extremes) {
            const LcOaTempPath &path = m_paths[(size_t)(7 * kLeaves + 3)];
            path.WritePathFeatures(stream, kFeatures, kVersion);
            LcOaBasePath::WriteNodeRecord(stream, path.GetNode(1), stored, kFeatures);
            LcOaBasePath::WriteNodeRecord(stream, path.GetNode(2), stored, kFeatures);
        }
    });
    m_p->InsertChild(0, new LcOaGroup);
    m_p->BuildRunPaths();
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaImplicitPathMatcher matcher(m_p->GetRootLink(), 0, kVersion, 4);
        matcher.ReadPathHeader(stream);
        for (size_t i = 0; i < std::size(extremes); ++i) {
            matcher.ReadPathFeatures(stream);
            matcher.ReadNodeRecordAt(stream, 1);
            matcher.ReadNodeRecord(stream);
            Match match = LcOaBasePath::ImplicitNone;
            EXPECT_EQ(matcher.FindBestPath(&match), m_paths[(size_t)(7 * kLeaves + 3)]) << i;
            EXPECT_EQ(match, LcOaBasePath::ImplicitExact) << i;
        }
    }));
}

TEST_F(ImplicitEditTest, ASharedListFollowsChildrenChangedDuringTheRead)
{
    // Paths of group 2 read together, the group's children changed between
    // two of them with their number kept (a leaf moved to the front, two
    // leaves trading places): the list made before a change must not hide a
    // child from the next search. Each answer is the one the path gets read
    // alone and by the plain comparison, with the same probes.
    const int order[] = {0, 50, 70, 20};
    std::vector<std::vector<unsigned char>> stored;
    for (int i : order)
        stored.push_back(TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
            m_paths[(size_t)(2 * kLeaves + i)].WriteContentsImplicit(stream, kFeatures);
        }));
    LcOaGroup *group = m_groups[2];
    // A leaf before the others, so that the first path lists the group.
    group->InsertChild(0, new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4)));
    auto leaf = [&](int i) { return m_leaves[(size_t)(2 * kLeaves + i)]; };
    auto moveToFront = [&](int i) {
        leaf(i)->Ref();
        group->RemoveChild(group->FindChild(leaf(i)));
        group->InsertChild(0, leaf(i));
        leaf(i)->Unref();
    };
    auto swapWithLast = [&](int i) {
        int at = group->FindChild(leaf(i));
        int last = group->GetNumChildren() - 1;
        LcOaNode *end = group->GetChild(last);
        leaf(i)->Ref();
        end->Ref();
        group->ReplaceChild(last, leaf(i));
        group->ReplaceChild(at, end);
        leaf(i)->Unref();
        end->Unref();
    };
    LcOaImplicitChildNames names;
    for (size_t k = 0; k < std::size(order); ++k) {
        int children = group->GetNumChildren();
        if (k == 1)
            moveToFront(50);
        if (k == 2)
            swapWithLast(70);
        if (k == 3)
            moveToFront(20);
        ASSERT_EQ(group->GetNumChildren(), children);
        m_p->BuildRunPaths();
        Answer answers[3];
        for (int way = 0; way < 3; ++way)
            ASSERT_TRUE(TkReadDocument(stored[k], [&](LcUReadStream *stream) {
                int count = stream->ReadInt32();
                LcOaImplicitPathMatcher matcher(m_p->GetRootLink(), 0, kVersion, count);
                matcher.SetChildNameFilter(way != Plain);
                if (way == Together)
                    matcher.ShareChildNames(&names);
                matcher.ReadPathHeader(stream);
                matcher.ReadPathFeatures(stream);
                for (int r = 1; r < count; ++r)
                    matcher.ReadNodeRecord(stream);
                Match match = LcOaBasePath::ImplicitNone;
                LcOaTempPath best = matcher.FindBestPath(&match);
                answers[way] = Answer{match, best, matcher.GetLastProbes()};
            }));
        const Answer &plain = answers[Plain];
        EXPECT_EQ(plain.m_match, LcOaBasePath::ImplicitExact) << k;
        EXPECT_EQ(plain.m_path, m_paths[(size_t)(2 * kLeaves + order[k])]) << k;
        for (int way : {Alone, Together}) {
            EXPECT_EQ(answers[way].m_match, plain.m_match) << k << " " << way;
            EXPECT_EQ(answers[way].m_path, plain.m_path) << k << " " << way;
            EXPECT_EQ(answers[way].m_probes, plain.m_probes) << k << " " << way;
        }
    }
    // One group listed: the shared list follows the group's changes.
    EXPECT_EQ(names.GetNumGroups(), 1u);
}

TEST_F(ImplicitEditTest, PathsReadAloneOrTogetherFollowEditsBetweenReads)
{
    // The stored paths of group 2 read alone (through the thread's kept
    // lists) and together (through one list kept for the whole test) after
    // each edit of the table, every edit made once the group was listed:
    // a list made before an edit would hide the edited leaf from the next
    // read. Each answer is the plain comparison's, with the same probes.
    std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        for (int i = 0; i < kLeaves; ++i)
            m_paths[(size_t)(2 * kLeaves + i)].WriteContentsImplicit(stream, kFeatures);
    });
    LcOaGroup *group = m_groups[2];
    auto leaf = [&](int i) { return m_leaves[(size_t)(2 * kLeaves + i)]; };
    // A leaf before the others, so that every read lists the group, and
    // leaf 2.10 renamed.
    group->InsertChild(0, new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4)));
    SetName(leaf(10), "renamed");
    LcOaImplicitChildNames::GetKept()->Release();
    LcOaImplicitChildNames shared;
    struct Case
    {
        const char *m_edit;
        std::function<void()> m_apply;
        // The leaf the edit moved or renamed, its verdict and its child
        // index after the edit (-1: not found).
        int m_leaf;
        Match m_match;
        int m_at;
    };
    const Case cases[] = {
        {"none", [] {}, 10, LcOaBasePath::ImplicitNone, -1},
        {"insert", [&] { group->InsertChild(0, new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4))); }, 5,
         LcOaBasePath::ImplicitExact, 7},
        {"remove", [&] { group->RemoveChild(group->FindChild(leaf(20))); }, 50, LcOaBasePath::ImplicitExact,
         51},
        {"reorder",
         [&] {
             leaf(30)->Ref();
             group->RemoveChild(group->FindChild(leaf(30)));
             group->AddChild(leaf(30));
             leaf(30)->Unref();
         },
         30, LcOaBasePath::ImplicitExact, 100},
        {"rename", [&] { SetName(leaf(10), "leaf 2.10"); }, 10, LcOaBasePath::ImplicitExact, 12},
    };
    for (const Case &c : cases) {
        c.m_apply();
        std::vector<Answer> plain = ReadSingles(bytes, kLeaves, Plain);
        std::vector<Answer> alone = ReadSingles(bytes, kLeaves, Alone);
        std::vector<Answer> together = ReadSingles(bytes, kLeaves, Together, &shared);
        ASSERT_EQ(plain.size(), (size_t)kLeaves);
        const Answer &edited = plain[(size_t)c.m_leaf];
        EXPECT_EQ(edited.m_match, c.m_match) << c.m_edit;
        if (c.m_at < 0) {
            EXPECT_TRUE(edited.m_path.IsEmpty()) << c.m_edit;
        } else {
            EXPECT_EQ(edited.m_path, m_paths[(size_t)(2 * kLeaves + c.m_leaf)]) << c.m_edit;
            EXPECT_EQ(group->GetChild(c.m_at), leaf(c.m_leaf)) << c.m_edit;
        }
        for (int i = 0; i < kLeaves; ++i)
            for (const std::vector<Answer> *way : {&alone, &together}) {
                ASSERT_EQ(way->size(), (size_t)kLeaves);
                EXPECT_EQ((*way)[(size_t)i].m_match, plain[(size_t)i].m_match) << c.m_edit << " " << i;
                EXPECT_EQ((*way)[(size_t)i].m_path, plain[(size_t)i].m_path) << c.m_edit << " " << i;
                EXPECT_EQ((*way)[(size_t)i].m_probes, plain[(size_t)i].m_probes) << c.m_edit << " " << i;
            }
    }
    // Group 2 alone is listed (the partition's ten groups are compared one
    // by one), and kept from read to read.
    EXPECT_EQ(LcOaImplicitChildNames::GetKept()->GetNumGroups(), 1u);
    EXPECT_EQ(LcOaImplicitChildNames::GetKept()->GetNumEntries(), (size_t)group->GetNumChildren());
    EXPECT_EQ(shared.GetNumGroups(), 1u);
    LcOaImplicitChildNames::GetKept()->Release();
}

TEST_F(ImplicitEditTest, KeptListsAreDroppedBeyondTheirBound)
{
    // Paths read alone through the public reader, with room kept for 150
    // children: a group of 101 listed and kept; a second listed beside it;
    // the next read finds more than the bound kept and lists its group
    // afresh. Every path is found all the same.
    struct Bound
    {
        size_t m_previous = LcOaImplicitChildNames::SetKeptBound(150);
        ~Bound() { LcOaImplicitChildNames::SetKeptBound(m_previous); }
    } bound;
    const struct
    {
        int m_group;
        int m_leaf;
        size_t m_groups_kept;
        size_t m_entries_kept;
    } reads[] = {{2, 5, 1, 101}, {3, 5, 2, 202}, {3, 6, 1, 101}, {2, 7, 2, 202}};
    std::vector<std::vector<unsigned char>> written;
    for (const auto &read : reads)
        written.push_back(TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
            m_paths[(size_t)(read.m_group * kLeaves + read.m_leaf)].WriteContentsImplicit(stream, kFeatures);
        }));
    m_groups[2]->InsertChild(0, new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4)));
    m_groups[3]->InsertChild(0, new TkGeometryNode(TkBox(-5, -5, -5, -4, -4, -4)));
    m_p->BuildRunPaths();
    LcOaImplicitChildNames::GetKept()->Release();
    for (size_t r = 0; r < std::size(reads); ++r) {
        const auto &read = reads[r];
        const LcOaTempPath &stored = m_paths[(size_t)(read.m_group * kLeaves + read.m_leaf)];
        const std::vector<unsigned char> &bytes = written[r];
        LcOaTempPath path;
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            EXPECT_EQ(path.ReadContentsImplicit(m_p, stream, 0), LcOaBasePath::ImplicitExact) << read.m_leaf;
        }));
        EXPECT_EQ(path, stored) << read.m_group << "." << read.m_leaf;
        EXPECT_EQ(LcOaImplicitChildNames::GetKept()->GetNumGroups(), read.m_groups_kept)
            << read.m_group << "." << read.m_leaf;
        EXPECT_EQ(LcOaImplicitChildNames::GetKept()->GetNumEntries(), read.m_entries_kept)
            << read.m_group << "." << read.m_leaf;
    }
    LcOaImplicitChildNames::GetKept()->Release();
}

TEST_F(ImplicitEditTest, ThreadsReadingAloneKeepListsOfTheirOwn)
{
    // Three threads read every stored path alone at once on the edited
    // model: each lists the groups it searches in lists of its own, leaves
    // this thread's untouched and gets the plain comparison's answers.
    std::vector<unsigned char> bytes = WriteAll(kFeatures);
    TkGeometryNode *renamed = nullptr;
    TkGeometryNode *moved = nullptr;
    EditForComparison(&renamed, &moved);
    std::vector<Answer> plain = ReadSingles(bytes, m_paths.size(), Plain);
    LcOaImplicitChildNames::GetKept()->Release();
    constexpr int kThreads = 3;
    std::vector<Answer> answers[kThreads];
    size_t listed[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            TkReadDocument(bytes, [&](LcUReadStream *stream) {
                for (size_t i = 0; i < m_paths.size(); ++i) {
                    LcOaTempPath path;
                    std::int64_t spent = 0;
                    int records = stream->ReadInt32();
                    Match match = LcOaImplicitPathMatcher::ReadPath(m_p, stream, 0, records, &path, &spent);
                    answers[t].push_back(Answer{match, path, spent});
                }
            });
            listed[t] = LcOaImplicitChildNames::GetKept()->GetNumGroups();
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(LcOaImplicitChildNames::GetKept()->GetNumGroups(), 0u);
    // The same read on this thread lists the same groups.
    ReadSingles(bytes, m_paths.size(), Alone);
    size_t here = LcOaImplicitChildNames::GetKept()->GetNumGroups();
    EXPECT_GT(here, 0u);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(listed[t], here) << t;
        ASSERT_EQ(answers[t].size(), plain.size()) << t;
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(answers[t][i].m_match, plain[i].m_match) << t << " " << i;
            EXPECT_EQ(answers[t][i].m_path, plain[i].m_path) << t << " " << i;
            EXPECT_EQ(answers[t][i].m_probes, plain[i].m_probes) << t << " " << i;
        }
    }
    LcOaImplicitChildNames::GetKept()->Release();
}

TEST(ImplicitTreeOrderTest, LearnedOrdersTryChildrenInTheOrderTheyAreBuiltIn)
{
    // Tree forms read on models edited at random (leaves inserted, removed,
    // moved and renamed; groups of different sizes; names shared by several
    // leaves or missing), so that the shifts learned under one group are
    // wrong under the next in every way: stepping over children by name,
    // with the positions of the offered ones worked out from the learned
    // history, gives the answers and probes of comparing every child of the
    // built order, with the default budget and budgets that end inside it.
    LcOcShape::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        auto below = [&](unsigned bound) { return (int)(random() % bound); };
        auto name = [&](LcOaNode *node) {
            // One leaf in eight unnamed; the rest share a dozen names.
            if (below(8))
                SetName(node, "leaf " + std::to_string(below(12)));
        };
        LcOaPartition *p = new LcOaPartition;
        p->Ref();
        std::vector<LcOaGroup *> groups;
        std::vector<LcOaTempPath> paths;
        int box = 0;
        auto leaf = [&]() {
            ++box;
            TkGeometryNode *node = new TkGeometryNode(TkBox(box, 0, 0, box + 1, 1, 1));
            name(node);
            return node;
        };
        for (int g = 0; g < 4; ++g) {
            LcOaGroup *group = new LcOaGroup;
            SetName(group, "group " + std::to_string(g));
            p->AddChild(group);
            groups.push_back(group);
            int leaves = 16 + below(48);
            for (int i = 0; i < leaves; ++i)
                group->AddChild(leaf());
        }
        ASSERT_EQ(p->BuildRunPaths(), 1);
        LcOaPathLinkMap map;
        for (LcOaGroup *group : groups)
            for (int i = 0; i < group->GetNumChildren(); ++i) {
                LcOaTempPath path;
                path.Push(p);
                path.Push(group);
                path.Push(group->GetChild(i));
                map.AddPathLink(path.FindLink());
                paths.push_back(path);
            }
        std::vector<unsigned char> tree = TkWriteDocument(
            kVersion, [&](LcUWriteStream *stream) { map.WriteContentsImplicit(stream, kFeatures); });
        for (LcOaGroup *group : groups) {
            for (int edit = below(12); edit > 0; --edit) {
                int n = group->GetNumChildren();
                switch (below(4)) {
                case 0:
                    group->InsertChild(below((unsigned)n + 1), leaf());
                    break;
                case 1:
                    if (n > 16)
                        group->RemoveChild(below((unsigned)n));
                    break;
                case 2: {
                    LcOaNode *moved = group->GetChild(below((unsigned)n));
                    moved->Ref();
                    group->RemoveChild(group->FindChild(moved));
                    group->InsertChild(below((unsigned)n), moved);
                    moved->Unref();
                    break;
                }
                default:
                    name(group->GetChild(below((unsigned)n)));
                    break;
                }
            }
        }
        ASSERT_EQ(p->BuildRunPaths(), 1);
        for (std::int64_t budget :
             {LcOaImplicitPathMatcher::kDefaultProbeBudget, std::int64_t(9), std::int64_t(40)}) {
            std::vector<std::int64_t> probes[2];
            std::vector<Match> matches[2];
            std::vector<LcOaTempPath> found[2];
            for (int filter : {0, 1})
                ASSERT_TRUE(TkReadDocument(tree, [&](LcUReadStream *stream) {
                    ASSERT_EQ(stream->ReadEnum(), 2u);
                    LcOaImplicitPathMatcher matcher(p->GetRootLink(), LcOaBasePath::ImplicitReadPartial,
                                                    kVersion, 4);
                    matcher.SetChildNameFilter(filter);
                    matcher.SetProbeBudget(budget);
                    matcher.ReadPathHeader(stream);
                    EXPECT_EQ(matcher.ReadTree(stream,
                                               [&](int, const LcOaTempPath &best, Match match) {
                                                   probes[filter].push_back(matcher.GetLastProbes());
                                                   matches[filter].push_back(match);
                                                   found[filter].push_back(best);
                                               }),
                              1);
                }));
            ASSERT_EQ(matches[0].size(), paths.size()) << seed;
            EXPECT_EQ(probes[1], probes[0]) << seed << " " << budget;
            EXPECT_EQ(matches[1], matches[0]) << seed << " " << budget;
            EXPECT_EQ(found[1], found[0]) << seed << " " << budget;
        }
        p->Unref();
    }
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcShape::Terminate();
}

TEST(ImplicitBudgetTest, AlikeSiblingsStopAtTheProbeBudget)
{
    LcOcShape::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    // Seven levels of six copies of one unnamed group: 6^7 routes, all alike,
    // none of whose boxes agrees with the stored one.
    constexpr int kDepth = 7;
    constexpr int kCopies = 6;
    TkGeometryNode *leaf = new TkGeometryNode(TkBox(0, 0, 0, 1, 1, 1));
    LcOaNode *below = leaf;
    for (int d = 0; d < kDepth; ++d) {
        LcOaGroup *group = new LcOaGroup;
        for (int c = 0; c < kCopies; ++c)
            group->AddChild(below);
        below = group;
    }
    LcOaNode *root = below;
    root->Ref();
    LcOaTempPath path;
    path.Push(root);
    for (LcOaNode *node = root; node->IsGroup(); node = static_cast<LcOaGroup *>(node)->GetChild(0))
        path.Push(static_cast<LcOaGroup *>(node)->GetChild(0));
    const unsigned flags =
        LcOaBasePath::ImplicitChildIndex | LcOaBasePath::ImplicitClassEntry | LcOaBasePath::ImplicitTailBox;
    std::vector<unsigned char> bytes =
        TkWriteDocument(kVersion, [&](LcUWriteStream *stream) { path.WriteContentsImplicit(stream, flags); });
    leaf->m_box = TkBox(0, 0, 0, 3, 3, 3);

    LcOaPathLink rootLink(root, nullptr);
    for (std::int64_t budget : {std::int64_t(1000), std::int64_t(20000)}) {
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            int count = stream->ReadInt32();
            ASSERT_EQ(count, kDepth + 1);
            LcOaImplicitPathMatcher matcher(&rootLink, 0, kVersion, count);
            matcher.SetProbeBudget(budget);
            matcher.ReadPathHeader(stream);
            matcher.ReadPathFeatures(stream);
            for (int i = 1; i < count; ++i)
                matcher.ReadNodeRecord(stream);
            Match match = LcOaBasePath::ImplicitNone;
            const LcOaTempPath &best = matcher.FindBestPath(&match);
            EXPECT_TRUE(matcher.WasBudgetExhausted());
            EXPECT_EQ(matcher.GetLastProbes(), budget);
            // The best so far is kept: every candidate is as good as the
            // first, so the verdict is ambiguous.
            EXPECT_EQ(match, LcOaBasePath::ImplicitAmbiguous);
            EXPECT_EQ(best.GetLength(), count);
        }));
    }
    root->Unref();
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcShape::Terminate();
}

} // namespace
