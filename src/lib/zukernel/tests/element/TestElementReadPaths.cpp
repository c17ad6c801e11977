// The implicit paths an element read resolves through its read context: all
// the paths of one read share the context's list of child names, every
// answer (node, verdict, probes) is the one the path gets read alone and by
// the plain comparison of every child, and a group whose children change
// during the read is listed again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "attribute/LcOaTransform.h"
#include "element/LcOpElementReadContext.h"
#include "fuzz/TkPathFuzzModel.h"
#include "node/LcOcShape.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaImplicitChildNames.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"
#include "tests/path/TkPathStreams.h"

namespace
{

using Match = LcOaBasePath::ImplicitMatch;
constexpr int kVersion = 72;
constexpr unsigned kFeatures = 0xDF;
constexpr int kGroups = 20;
constexpr int kLeaves = 40;

// P holds twenty named groups of forty named leaves, each leaf a box of its
// own.
class ElementReadPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOcShape::Initialise();
        LcOaTransform::Initialise();
        LcOaPartition::Initialise();
        m_p = new LcOaPartition;
        m_p->Ref();
        for (int g = 0; g < kGroups; ++g) {
            LcOaGroup *group = new LcOaGroup;
            TkPathFuzzModel::Name(group, "group " + std::to_string(g));
            m_p->AddChild(group);
            m_groups.push_back(group);
            for (int i = 0; i < kLeaves; ++i) {
                LcOaNode *leaf =
                    TkPathFuzzModel::Leaf(LcLBox3f(LcLPos3f(g, i, 0), LcLPos3f(g + 1, i + 1, 1)), 0);
                TkPathFuzzModel::Name(leaf, "leaf " + std::to_string(g) + "." + std::to_string(i));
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
        LcOaPartition::Terminate();
        LcOaTransform::Terminate();
        LcOcShape::Terminate();
    }

    LcOaNode *Leaf(int g, int i) const { return m_leaves[(size_t)(g * kLeaves + i)]; }
    void Move(LcOaNode *leaf, LcOaGroup *from, LcOaGroup *to, int at)
    {
        leaf->Ref();
        from->RemoveChild(from->FindChild(leaf));
        to->InsertChild(at < 0 ? to->GetNumChildren() : at, leaf);
        leaf->Unref();
    }

    std::vector<unsigned char> WriteAll() const
    {
        return TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
            for (const LcOaTempPath &path : m_paths)
                path.WriteContentsImplicit(stream, kFeatures);
        });
    }

    struct Answer
    {
        Match m_match;
        LcOaTempPath m_path;
        std::int64_t m_probes;
        LcOaNode *m_node;
    };

    // Every stored path read through one element read context: the path and
    // verdict, then the node alone of the same stored path read again.
    std::vector<Answer> ReadThroughContext(const std::vector<unsigned char> &bytes, size_t *listed)
    {
        std::vector<Answer> answers;
        EXPECT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            LcOpElementReadContext context(stream, LcOpElementRWContext::eACTION_TKF, nullptr, m_p, nullptr);
            for (size_t i = 0; i < m_paths.size(); ++i) {
                Answer answer{LcOaBasePath::ImplicitNone, LcOaTempPath(), 0, nullptr};
                answer.m_match = context.ReadPathImplicit(m_p, &answer.m_path, &answer.m_probes);
                answers.push_back(answer);
            }
            EXPECT_FALSE(stream->IsError());
            *listed = context.GetImplicitChildNames()->GetNumGroups();
        }));
        size_t again = 0;
        EXPECT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            LcOpElementReadContext context(stream, LcOpElementRWContext::eACTION_TKF, nullptr, m_p, nullptr);
            for (Answer &answer : answers)
                answer.m_node = context.ReadNodeImplicit();
            EXPECT_FALSE(stream->IsError());
            again = context.GetImplicitChildNames()->GetNumGroups();
        }));
        EXPECT_EQ(again, *listed);
        return answers;
    }

    // The same paths read alone (filter on, no shared list) or by the plain
    // comparison of every child.
    std::vector<Answer> ReadEach(const std::vector<unsigned char> &bytes, int filter)
    {
        std::vector<Answer> answers;
        EXPECT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            for (size_t i = 0; i < m_paths.size(); ++i) {
                int count = stream->ReadInt32();
                LcOaImplicitPathMatcher matcher(m_p->GetRootLink(), 0, kVersion, count);
                matcher.SetChildNameFilter(filter);
                matcher.ReadPathHeader(stream);
                matcher.ReadPathFeatures(stream);
                for (int k = 1; k < count; ++k)
                    matcher.ReadNodeRecord(stream);
                Match match = LcOaBasePath::ImplicitNone;
                LcOaTempPath best = matcher.FindBestPath(&match);
                LcOaNode *node = best.IsEmpty() ? nullptr : best.GetTail();
                answers.push_back(Answer{match, best, matcher.GetLastProbes(), node});
            }
            EXPECT_FALSE(stream->IsError());
        }));
        return answers;
    }

    LcOaPartition *m_p = nullptr;
    std::vector<LcOaGroup *> m_groups;
    std::vector<LcOaNode *> m_leaves;
    std::vector<LcOaTempPath> m_paths;
};

TEST_F(ElementReadPathsTest, PathsOfOneReadShareTheListAndFindWhatThePlainSearchFinds)
{
    std::vector<unsigned char> bytes = WriteAll();
    // A group before all others; an unnamed leaf before the others of groups
    // 0 to 4; leaf 10.5 renamed; leaf 11.10 moved to the end of its group;
    // leaf 12.7 moved into group 13; in group 14 a twin of leaf 14.30, named
    // alike but in another box, ahead of it.
    m_p->InsertChild(0, new LcOaGroup);
    for (int g = 0; g < 5; ++g)
        m_groups[(size_t)g]->InsertChild(
            0, TkPathFuzzModel::Leaf(LcLBox3f(LcLPos3f(-5, -5, -5), LcLPos3f(-4, -4, -4)), 0));
    LcOaNode *renamed = Leaf(10, 5);
    TkPathFuzzModel::Name(renamed, "renamed");
    Move(Leaf(11, 10), m_groups[11], m_groups[11], -1);
    LcOaNode *moved = Leaf(12, 7);
    Move(moved, m_groups[12], m_groups[13], -1);
    LcOaNode *twin = TkPathFuzzModel::Leaf(LcLBox3f(LcLPos3f(14, 30, 0), LcLPos3f(15, 31, 2)), 0);
    TkPathFuzzModel::Name(twin, "leaf 14.30");
    m_groups[14]->InsertChild(5, twin);
    ASSERT_EQ(m_p->BuildRunPaths(), 1);

    size_t listed = 0;
    std::vector<Answer> shared = ReadThroughContext(bytes, &listed);
    std::vector<Answer> alone = ReadEach(bytes, 1);
    std::vector<Answer> plain = ReadEach(bytes, 0);
    ASSERT_EQ(shared.size(), m_paths.size());
    ASSERT_EQ(alone.size(), m_paths.size());
    ASSERT_EQ(plain.size(), m_paths.size());
    int found = 0;
    for (size_t i = 0; i < m_paths.size(); ++i) {
        const LcOaNode *leaf = m_paths[i].GetTail();
        if (leaf == renamed || leaf == moved) {
            EXPECT_EQ(plain[i].m_match, LcOaBasePath::ImplicitNone) << i;
            EXPECT_EQ(plain[i].m_node, nullptr) << i;
        } else {
            EXPECT_EQ(plain[i].m_match, LcOaBasePath::ImplicitExact) << i;
            EXPECT_EQ(plain[i].m_path, m_paths[i]) << i;
            found += plain[i].m_node == leaf;
        }
        for (const std::vector<Answer> *way : {&shared, &alone}) {
            EXPECT_EQ((*way)[i].m_match, plain[i].m_match) << i;
            EXPECT_EQ((*way)[i].m_path, plain[i].m_path) << i;
            EXPECT_EQ((*way)[i].m_probes, plain[i].m_probes) << i;
            EXPECT_EQ((*way)[i].m_node, plain[i].m_node) << i;
        }
    }
    EXPECT_EQ(found, kGroups * kLeaves - 2);
    // Leaf 14.30, behind its twin: the group is the 15th of the first
    // level's order (14, 1, ..., 13, 15), the leaf the 31st of the second
    // (30, 1, ..., 29, 31), the twin compared on the way without ending the
    // search.
    EXPECT_EQ(plain[(size_t)(14 * kLeaves + 30)].m_probes, 15 + 31);
    // Listed once for the whole read: the partition (every group moved by
    // one) and the groups where stored positions miss: 0 to 4, 10, 11, 12
    // and 14.
    EXPECT_EQ(listed, 10u);
}

TEST_F(ElementReadPathsTest, AGroupChangedDuringTheReadIsListedAgain)
{
    // Paths of group 2 read through one context while the group's children
    // change between them, their number kept: a list made before a change
    // must not hide a child from the next path.
    const int order[] = {0, 30, 20, 10};
    std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        for (int i : order)
            m_paths[(size_t)(2 * kLeaves + i)].WriteContentsImplicit(stream, kFeatures);
    });
    LcOaGroup *group = m_groups[2];
    // A leaf before the others, so that the first path lists the group.
    group->InsertChild(0, TkPathFuzzModel::Leaf(LcLBox3f(LcLPos3f(-5, -5, -5), LcLPos3f(-4, -4, -4)), 0));
    ASSERT_EQ(m_p->BuildRunPaths(), 1);
    int children = group->GetNumChildren();
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOpElementReadContext context(stream, LcOpElementRWContext::eACTION_TKF, nullptr, m_p, nullptr);
        for (size_t k = 0; k < std::size(order); ++k) {
            if (k == 1)
                Move(Leaf(2, 30), group, group, 0);
            if (k == 2) {
                // Leaf 2.20 and the last child trade places.
                int at = group->FindChild(Leaf(2, 20));
                LcOaNode *last = group->GetChild(children - 1);
                last->Ref();
                Leaf(2, 20)->Ref();
                group->ReplaceChild(children - 1, Leaf(2, 20));
                group->ReplaceChild(at, last);
                Leaf(2, 20)->Unref();
                last->Unref();
            }
            if (k == 3)
                Move(Leaf(2, 10), group, group, 0);
            ASSERT_EQ(group->GetNumChildren(), children);
            ASSERT_EQ(m_p->BuildRunPaths(), 1);
            EXPECT_EQ(context.ReadNodeImplicit(), Leaf(2, order[k])) << k;
        }
        EXPECT_FALSE(stream->IsError());
        EXPECT_EQ(context.GetImplicitChildNames()->GetNumGroups(), 1u);
    }));
}

} // namespace
