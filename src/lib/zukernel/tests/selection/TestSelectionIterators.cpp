// Walking a selection: its stored paths, their distinct tails, everything
// they contain and the distinct nodes of that, skipping subtrees, moving the
// contained walk, copies that walk on their own, and the fragments of the
// geometry below the selection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelectionTestModel.h"
#include "fragment/LcOaFragment.h"
#include "path/LcOaFragPath.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "selection/LcOpSelectFragIt.h"
#include "time/LcUTime.h"
#include "zumodel/tests/viewer/CubeGeometry.h"

namespace
{

using selectiontest::Model;

enum Kind
{
    ePATH_SELECTED,
    eTAIL_SELECTED,
    ePATH_CONTAINED,
    eTAIL_CONTAINED,
    eTAIL
};

LcOpSelectPathIt Begin(const LcOpSelection &s, Kind kind)
{
    switch (kind) {
    case ePATH_SELECTED:
        return s.BeginPathSelected();
    case eTAIL_SELECTED:
        return s.BeginTailSelected();
    case ePATH_CONTAINED:
        return s.BeginPathContained();
    case eTAIL_CONTAINED:
        return s.BeginTailContained();
    default:
        return s.BeginTail();
    }
}

LcOpSelectPathIt End(const LcOpSelection &s, Kind kind)
{
    switch (kind) {
    case ePATH_SELECTED:
        return s.EndPathSelected();
    case eTAIL_SELECTED:
        return s.EndTailSelected();
    case ePATH_CONTAINED:
        return s.EndPathContained();
    case eTAIL_CONTAINED:
        return s.EndTailContained();
    default:
        return s.EndTail();
    }
}

std::vector<const LcOaPathLink *> Walk(LcOpSelectPathIt it)
{
    std::vector<const LcOaPathLink *> out;
    for (; it.IsValid(); ++it)
        out.push_back(it.Current());
    return out;
}

} // namespace

TEST(SelectionIterators, EachSequenceOfASelection)
{
    Model m;
    struct Case
    {
        Kind kind;
        std::vector<std::string> selected;
        const char *sequence;
    } cases[] = {
        {ePATH_SELECTED, {"L", "G", "A/S"}, "L,G,A/S"},
        {eTAIL_SELECTED, {"A/S", "L", "B/S"}, "A/S,L"},
        {eTAIL_SELECTED, {"A", "B"}, "A,B"},
        // A walk takes a root's subtree once, whichever order the paths
        // are stored in.
        {ePATH_CONTAINED, {"G", "Y"}, "G,X,Y,Z,L,W"},
        {ePATH_CONTAINED, {"Y", "G"}, "G,X,Y,Z,L,W"},
        {ePATH_CONTAINED, {"L", "G", "N"}, "G,X,Y,Z,L,W,N"},
        {ePATH_CONTAINED, {"H", "Z"}, "H,M,N,Z,L"},
        {ePATH_CONTAINED, {"A", "B"}, "A,A/S,B,B/S"},
        // The shared node's second instance is not yielded again.
        {eTAIL_CONTAINED, {"A", "B"}, "A,A/S,B"},
        {eTAIL_CONTAINED, {"B/S", "A"}, "B/S,A"},
        {eTAIL, {"Y", "G"}, "G,X,Y,Z,L,W"},
        {eTAIL, {"A", "B"}, "A,A/S,B"},
    };
    for (const Case &c : cases) {
        LcOpSelection s = m.Make(c.selected);
        EXPECT_EQ(m.Show(Walk(Begin(s, c.kind))), c.sequence) << c.kind << " " << m.Show(s);
    }

    // A path stored twice (an unchecked add) is walked once.
    LcOpSelection twice = m.Make({"Y", "Y"});
    EXPECT_EQ(m.Show(Walk(twice.BeginPathContained())), "Y,Z,L,W");
    // The whole model.
    LcOpSelection all;
    all.AddPath(m.partition->GetRootLink());
    EXPECT_EQ(Walk(all.BeginPathContained()).size(), 14u);
    EXPECT_EQ(Walk(all.BeginTailContained()).size(), 13u);
}

TEST(SelectionIterators, EmptySelectionsAndEndsMeet)
{
    Model m;
    LcOpSelection empty, some = m.Make({"G", "Y"});
    for (Kind kind : {ePATH_SELECTED, eTAIL_SELECTED, ePATH_CONTAINED, eTAIL_CONTAINED, eTAIL}) {
        LcOpSelectPathIt it = Begin(empty, kind);
        EXPECT_FALSE(it.IsValid()) << kind;
        EXPECT_TRUE(it == End(empty, kind)) << kind;
        // Walked to its end, a begin equals the end; before, it does not.
        LcOpSelectPathIt walk = Begin(some, kind);
        EXPECT_TRUE(walk != End(some, kind)) << kind;
        while (walk.IsValid())
            walk.Next();
        EXPECT_TRUE(walk == End(some, kind)) << kind;
        // Stepping past the end stays there.
        walk.Next();
        walk.NextNotContained();
        EXPECT_FALSE(walk.IsValid()) << kind;
    }
    LcOpSelectPathIt none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.SetCurrent(m.links.at("G")), 0);
}

TEST(SelectionIterators, SkippingWhatTheCurrentPathContains)
{
    Model m;
    struct Case
    {
        Kind kind;
        std::vector<std::string> selected;
        const char *skipAt;
        const char *rest;
    } cases[] = {
        // Below a group, everything is skipped; the next root follows.
        {ePATH_CONTAINED, {"G", "H"}, "G", "H,M,N"},
        {ePATH_CONTAINED, {"G", "H"}, "Z", "W,H,M,N"},
        // Y is G's last child: G's walk is over.
        {ePATH_CONTAINED, {"G", "H"}, "Y", "H,M,N"},
        {ePATH_CONTAINED, {"G"}, "L", "W"},
        // The shared node was skipped under A, so it is new under B.
        {eTAIL_CONTAINED, {"A", "B"}, "A", "B,B/S"},
        // The stored paths: those the current one contains are passed.
        {ePATH_SELECTED, {"G", "L", "X", "H"}, "G", "H"},
        {eTAIL_SELECTED, {"Y", "Z", "N"}, "Y", "N"},
    };
    for (const Case &c : cases) {
        LcOpSelection s = m.Make(c.selected);
        LcOpSelectPathIt it = Begin(s, c.kind);
        while (it.IsValid() && it.Current() != m.links.at(c.skipAt))
            ++it;
        ASSERT_TRUE(it.IsValid()) << c.skipAt;
        it.NextNotContained();
        EXPECT_EQ(m.Show(Walk(it)), c.rest) << c.kind << " " << m.Show(s) << " at " << c.skipAt;
    }
}

TEST(SelectionIterators, MovingTheContainedWalk)
{
    Model m;
    // Paths that contain one another: a move inside the root being walked
    // goes on from there; a move outside it ends the walk.
    LcOpSelection nested = m.Make({"G", "L"});
    LcOpSelectPathIt it = nested.BeginPathContained();
    EXPECT_EQ(it.SetCurrent(m.links.at("Z")), 1);
    EXPECT_EQ(m.Show(Walk(it)), "Z,L,W");
    it = nested.BeginPathContained();
    EXPECT_EQ(it.SetCurrent(m.links.at("N")), 0);
    EXPECT_FALSE(it.IsValid());

    // A disjoint selection's walk, the stored-path sequences and the
    // distinct-node walk do not move.
    LcOpSelection disjoint = m.Make({"G"});
    it = disjoint.BeginPathContained();
    EXPECT_EQ(it.SetCurrent(m.links.at("Z")), 0);
    EXPECT_EQ(it.Current(), m.links.at("G"));
    for (Kind kind : {ePATH_SELECTED, eTAIL_SELECTED, eTAIL_CONTAINED}) {
        it = Begin(nested, kind);
        EXPECT_EQ(it.SetCurrent(m.links.at("L")), 0) << kind;
        EXPECT_EQ(it.Current(), m.links.at("G")) << kind;
    }
}

TEST(SelectionIterators, CopiesWalkOnTheirOwn)
{
    Model m;
    LcOpSelection s = m.Make({"A", "B"});
    for (Kind kind : {ePATH_SELECTED, eTAIL_SELECTED, ePATH_CONTAINED, eTAIL_CONTAINED}) {
        LcOpSelectPathIt it = Begin(s, kind);
        LcOpSelectPathIt before = it++;
        EXPECT_EQ(before.Current(), m.links.at("A")) << kind;
        EXPECT_NE(it.Current(), before.Current()) << kind;
        // The copy keeps its own position and its own memory of the nodes
        // it yielded.
        LcOpSelectPathIt copy(before);
        EXPECT_EQ(m.Show(Walk(copy)), m.Show(Walk(before))) << kind;
        LcOpSelectPathIt assigned;
        assigned = it;
        ++assigned;
        EXPECT_NE(assigned.Current(), it.Current()) << kind;
        assigned.Swap(it);
        EXPECT_NE(assigned.Current(), it.Current()) << kind;
        it.Invalidate();
        EXPECT_FALSE(it.IsValid()) << kind;
    }
}

namespace
{

// A model with geometry: G1 (box1, box2), G2 (), G3 (box1), box1 shared.
class FragModel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        LcUTime::Initialise();
        LcOcPrioritizedTraversal::Initialise();
        LcOpSelection::Initialise();
    }
    static void TearDownTestSuite()
    {
        LcOpSelection::Terminate();
        LcOcPrioritizedTraversal::Terminate();
        LcUTime::Terminate();
    }
    void SetUp() override
    {
        m_partition = new LcOaPartition;
        m_partition->Ref();
        auto *box1 = new viewertest::CubeGeometry(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
        auto *box2 = new viewertest::CubeGeometry(LcLPos3f(2, 0, 0), LcLPos3f(3, 1, 1));
        m_g1 = new LcOaGroup;
        m_g1->AddChild(box1);
        m_g1->AddChild(box2);
        m_g2 = new LcOaGroup;
        m_g3 = new LcOaGroup;
        m_g3->AddChild(box1);
        m_partition->AddChild(m_g1);
        m_partition->AddChild(m_g2);
        m_partition->AddChild(m_g3);
        ASSERT_EQ(m_partition->Update(), 1);
        const LcOaPathLink *root = m_partition->GetRootLink();
        m_l1 = root->FindChild(m_g1);
        m_l2 = root->FindChild(m_g2);
        m_l3 = root->FindChild(m_g3);
        m_box1_in_g1 = m_l1->FindChild(box1);
    }
    void TearDown() override { m_partition->Unref(); }

    // The fragment paths of the fragments met, in order.
    static std::vector<const LcOaPathLink *> FragPaths(LcOpSelectFragIt it)
    {
        std::vector<const LcOaPathLink *> out;
        for (; it.IsValid(); ++it)
            out.push_back(it->GetFragPath());
        return out;
    }

    LcOaPartition *m_partition = nullptr;
    LcOaGroup *m_g1 = nullptr, *m_g2 = nullptr, *m_g3 = nullptr;
    const LcOaPathLink *m_l1 = nullptr, *m_l2 = nullptr, *m_l3 = nullptr, *m_box1_in_g1 = nullptr;
};

} // namespace

TEST_F(FragModel, FragmentsBelowEachStoredPathInTurn)
{
    ASSERT_NE(m_box1_in_g1, nullptr);
    const LcOaPathLink *box2 = m_box1_in_g1->GetNextSibling();
    const LcOaPathLink *box1_in_g3 = m_l3->GetFirstChild();
    struct Case
    {
        std::vector<const LcOaPathLink *> selected, fragPaths;
    } cases[] = {
        {{m_l1, m_l3}, {m_box1_in_g1, box2, box1_in_g3}},
        {{m_l3, m_l1}, {box1_in_g3, m_box1_in_g1, box2}},
        // A fragment below two stored paths is met for each of them.
        {{m_l1, m_box1_in_g1}, {m_box1_in_g1, box2, m_box1_in_g1}},
        // A geometry's own path is its fragment path.
        {{box2}, {box2}},
        {{m_l2}, {}},
        {{m_l2, m_l3}, {box1_in_g3}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        LcOpSelection s;
        for (const LcOaPathLink *p : c.selected)
            s.AddPath(p);
        EXPECT_EQ(FragPaths(LcOpSelectFragIt(&s)), c.fragPaths) << c.selected.size();
    }

    LcOpSelection s;
    s.AddPath(m_partition->GetRootLink());
    LcOpSelectFragIt it(&s);
    ASSERT_TRUE(it.IsValid());
    LcOpSelectFragIt before = it++;
    EXPECT_EQ(before->GetFragPath(), m_box1_in_g1);
    EXPECT_EQ(it->GetFragPath(), box2);
    EXPECT_TRUE(before != it);
    LcOpSelectFragIt again(&s);
    EXPECT_TRUE(again == before);
    again = it;
    EXPECT_TRUE(again == it);
    again.Invalidate();
    EXPECT_FALSE(again.IsValid());
}
