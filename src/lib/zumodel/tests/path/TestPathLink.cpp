// Path links: instance questions and the walks over link trees, checked on
// the run paths a partition unfolds from a small shared graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "scene/TkGraphNodes.h"

namespace
{

// P holds X, S and G3; X holds G1, S and the empty group E; S holds G2.
// Link tree, depth first: P X G1 S G2 E S G2 G3 (S and G2 twice).
class PathLinkTest : public TkGraphTest
{
protected:
    void SetUp() override
    {
        TkGraphTest::SetUp();
        m_p = new LcOaPartition;
        m_p->Ref();
        LcOaGroup *x = new LcOaGroup;
        LcOaGroup *s = new LcOaGroup;
        LcOaGroup *e = new LcOaGroup;
        TkGeometryNode *g1 = new TkGeometryNode(TkBox(0, 0, 0, 1, 1, 1));
        TkGeometryNode *g2 = new TkGeometryNode(TkBox(0, 0, 0, 1, 1, 1));
        TkGeometryNode *g3 = new TkGeometryNode(TkBox(0, 0, 0, 1, 1, 1));
        s->AddChild(g2);
        x->AddChild(g1);
        x->AddChild(s);
        x->AddChild(e);
        m_p->AddChild(x);
        m_p->AddChild(s);
        m_p->AddChild(g3);
        m_names = {{m_p, "P"}, {x, "X"}, {s, "S"}, {e, "E"}, {g1, "G1"}, {g2, "G2"}, {g3, "G3"}};
        ASSERT_EQ(m_p->BuildRunPaths(), 1);
        m_root = m_p->GetRootLink();
    }
    void TearDown() override
    {
        m_p->Unref();
        TkGraphTest::TearDown();
    }

    std::string Name(const LcOaPathLink *link) const
    {
        if (!link)
            return "-";
        for (const auto &entry : m_names)
            if (entry.first == link->GetNode())
                return entry.second;
        return "?";
    }
    LcOaNode *Node(const std::string &name) const
    {
        for (const auto &entry : m_names)
            if (entry.second == name)
                return entry.first;
        return nullptr;
    }
    std::string Walk(LcOaPathLink::PathLinkIt it) const
    {
        std::string out;
        for (; it.IsValid(); ++it)
            out += Name(it.Current()) + " ";
        return out;
    }
    std::string FragPaths(LcOaPathLink::ImplicitFragPathIt it) const
    {
        std::string out;
        for (; it.IsValid(); ++it)
            out += Name(it.Current()) + "/" + Name(it->GetParent()) + " ";
        return out;
    }

    LcOaPartition *m_p = nullptr;
    LcOaPathLink *m_root = nullptr;
    std::vector<std::pair<LcOaNode *, std::string>> m_names;
};

TEST_F(PathLinkTest, TheTreeIsWalkedInPreOrder)
{
    EXPECT_EQ(Walk(m_root->GetPathLinkBegin()), "P X G1 S G2 E S G2 G3 ");
    // From X: its subtree only, never its siblings.
    LcOaPathLink *x = m_root->GetFirstChild();
    EXPECT_EQ(Walk(x->GetPathLinkBegin()), "X G1 S G2 E ");
    // The end values compare equal whatever their history.
    LcOaPathLink::PathLinkIt it = x->GetPathLinkBegin();
    while (it.IsValid())
        it.Next();
    EXPECT_TRUE(it == x->GetPathLinkEnd());
}

TEST_F(PathLinkTest, SetCurrentResumesAsAnUninterruptedWalk)
{
    // S below X is two levels below P.
    LcOaPathLink *s = m_root->GetFirstChild()->FindChild(Node("S"));
    ASSERT_NE(s, nullptr);
    LcOaPathLink::PathLinkIt it = m_root->GetPathLinkBegin();
    ++it;
    ++it; // at G1, mid-walk
    ASSERT_EQ(it.SetCurrent(s), 1);
    EXPECT_EQ(it.GetDepth(), 2);
    EXPECT_EQ(Walk(it), "S G2 E S G2 G3 ");
    // Moving back to the start link itself restarts the walk.
    LcOaPathLink::PathLinkIt again = m_root->GetPathLinkBegin();
    ++again;
    ASSERT_EQ(again.SetCurrent(m_root), 1);
    EXPECT_EQ(Walk(again), "P X G1 S G2 E S G2 G3 ");

    // A link of another tree: 0, and the iterator is at its end.
    LcOaPartition *other = new LcOaPartition;
    other->Ref();
    other->AddChild(new LcOaGroup);
    ASSERT_EQ(other->BuildRunPaths(), 1);
    LcOaPathLink::PathLinkIt lost = m_root->GetPathLinkBegin();
    ++lost;
    EXPECT_EQ(lost.SetCurrent(other->GetRootLink()->GetFirstChild()), 0);
    EXPECT_FALSE(lost.IsValid());
    // From a subtree's walk, a link outside the subtree is refused too.
    LcOaPathLink::PathLinkIt inX = m_root->GetFirstChild()->GetPathLinkBegin();
    EXPECT_EQ(inX.SetCurrent(m_root->FindChild(Node("G3"))), 0);
    EXPECT_FALSE(inX.IsValid());
    other->Unref();
}

TEST_F(PathLinkTest, FragmentPathsOfASubtreeAndOfEveryInstance)
{
    EXPECT_EQ(FragPaths(m_root->GetImplicitFragPathBegin()), "G1/X G2/S G2/S G3/P ");
    LcOaPathLink *x = m_root->GetFirstChild();
    EXPECT_EQ(FragPaths(x->GetImplicitFragPathBegin()), "G1/X G2/S ");
    // A subtree of groups without geometry has none.
    LcOaPathLink *e = x->FindChild(Node("E"));
    EXPECT_FALSE(e->GetImplicitFragPathBegin().IsValid());
    EXPECT_TRUE(e->GetImplicitFragPathBegin() == e->GetImplicitFragPathEnd());
    // A geometry link is its own subtree's only fragment path.
    LcOaPathLink *g1 = x->GetFirstChild();
    EXPECT_EQ(FragPaths(g1->GetImplicitFragPathBegin()), "G1/X ");

    // Node iteration: every fragment path below every instance of S, in
    // instance order; nothing for the empty group.
    std::vector<LcOaFragPath *> found;
    for (LcOaNode::ImplicitFragPathIt it = Node("S")->GetImplicitFragPathBegin();
         it != Node("S")->GetImplicitFragPathEnd(); ++it)
        found.push_back(it.Current());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], x->FindChild(Node("S"))->GetFirstChild());
    EXPECT_EQ(found[1], m_root->FindChild(Node("S"))->GetFirstChild());
    EXPECT_FALSE(Node("E")->GetImplicitFragPathBegin().IsValid());
    // The root's iteration reaches every fragment path of the model.
    int count = 0;
    for (LcOaNode::ImplicitFragPathIt it = m_p->GetImplicitFragPathBegin(); it.IsValid(); it++)
        ++count;
    EXPECT_EQ(count, 4);
}

TEST_F(PathLinkTest, InstanceQuestions)
{
    LcOaPathLink *x = m_root->GetFirstChild();
    LcOaPathLink *s = x->FindChild(Node("S"));
    LcOaPathLink *g2 = s->GetFirstChild();
    EXPECT_EQ(m_root->GetLength(), 1);
    EXPECT_EQ(g2->GetLength(), 4);
    EXPECT_EQ(g2->GetLinkFromTail(0), g2);
    EXPECT_EQ(g2->GetLinkFromTail(2), x);
    EXPECT_EQ(g2->GetNodeFromTail(3), m_p);
    EXPECT_EQ(g2->GetHeadLink(), m_root);
    EXPECT_EQ(g2->FindParent(Node("X")), x);
    EXPECT_EQ(g2->FindParent(Node("G2")), g2);
    EXPECT_EQ(g2->FindParent(Node("G3")), nullptr);
    EXPECT_EQ(x->FindChild(Node("G3")), nullptr);
    EXPECT_TRUE(x->Contains(g2));
    EXPECT_TRUE(g2->Contains(g2));
    EXPECT_FALSE(g2->Contains(x));
    EXPECT_FALSE(x->Contains(m_root->FindChild(Node("S"))->GetFirstChild()));
    LcUConstPtrVector<LcOaPathLink> links;
    g2->MakePath(&links);
    ASSERT_EQ(links.Size(), 4);
    EXPECT_EQ(links[0], m_root);
    EXPECT_EQ(links[1], x);
    EXPECT_EQ(links[2], s);
    EXPECT_EQ(links[3], g2);
    // Removing unlinks the first child link of the node and hands it over.
    LcOaPathLink *e = x->RemoveChild(Node("E"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Walk(x->GetPathLinkBegin()), "X G1 S G2 ");
    EXPECT_EQ(x->RemoveChild(Node("E")), nullptr);
    // Put back where it was so that the partition deletes it with the rest.
    s->SetNextSibling(e);
}

} // namespace
