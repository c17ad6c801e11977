// Selections as sets of what their paths contain: containment, tails,
// disjoint and minimal forms, and the contents operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SelectionTestModel.h"
#include "path/LcOaTempPath.h"

using selectiontest::Model;

TEST(SelectionContents, OperationsOnWhatThePathsContain)
{
    Model m;
    struct Case
    {
        const char *op;
        std::vector<std::string> mine, other;
        const char *result;
    } cases[] = {
        {"intersect", {"G"}, {"L"}, "L"},
        {"intersect", {"L"}, {"G"}, "L"},
        {"intersect", {"X", "L"}, {"Y", "H"}, "L"},
        {"intersect", {"G"}, {}, ""},
        {"subtract", {"G"}, {"L"}, "X,W"},
        {"subtract", {"H"}, {"N"}, ""},
        // X goes with G's disjoint form; G's remains take its place.
        {"subtract", {"X", "G", "H"}, {"L"}, "X,H,W"},
        {"subtract", {"Z", "X"}, {"Y"}, "X"},
        {"subtract", {"G"}, {}, "G"},
        {"unite", {"L", "H"}, {"G"}, "H,G"},
        {"unite", {}, {"G", "X"}, "G,X"},
        // A path twice, or a path and one below it: this selection's paths
        // first, in their order and once each, then what other brings.
        {"intersect", {"L", "G", "L"}, {"Y", "X"}, "L,Y,X"},
        {"intersect", {"Y", "X"}, {"L", "G", "L"}, "Y,X,L"},
        {"intersect", {"H", "N"}, {"M"}, "N,M"},
        {"intersect", {"A/S"}, {"B/S"}, ""},
        {"intersect", {}, {"G"}, ""},
        // A split ancestor's first remnant takes its place, later ones go
        // to the end, and one that leaves nothing closes up.
        {"subtract", {"G", "G"}, {"Y"}, "X"},
        {"subtract", {"L", "G", "W"}, {"Z", "Y"}, "X,W"},
        {"subtract", {"G", "H"}, {"L", "N", "L"}, "X,W"},
        {"subtract", {"N", "G", "H"}, {"L", "N"}, "X,W"},
        {"subtract", {"H", "G"}, {"N", "L"}, "X,W"},
        {"subtract", {"G", "H", "X"}, {"W"}, "X,H,Z"},
        {"subtract", {"Y", "X"}, {"G"}, ""},
        // Y goes with the second cut, so L no longer cuts into anything.
        {"subtract", {"X", "Y"}, {"L", "Y"}, "X"},
        {"subtract", {"Y"}, {"G", "L"}, ""},
        {"subtract", {"A"}, {"A/S"}, ""},
        {"subtract", {}, {"G"}, ""},
    };
    for (const Case &c : cases) {
        LcOpSelection mine = m.Make(c.mine), other = m.Make(c.other);
        if (std::string(c.op) == "intersect")
            mine.IntersectContents(other);
        else if (std::string(c.op) == "subtract")
            mine.SubtractContents(other);
        else
            mine.UniteContents(other);
        EXPECT_EQ(m.Show(mine), c.result) << c.op << " " << m.Show(m.Make(c.mine));
    }
}

TEST(SelectionContents, ContainmentTailsAndForms)
{
    Model m;
    LcOpSelection g = m.Make({"G"});
    EXPECT_TRUE(g.IsContained(m.links.at("L")));
    EXPECT_FALSE(g.IsContained(m.links.at("N")));
    EXPECT_TRUE(g.IsContained(m.Make({"X", "L"})));
    EXPECT_TRUE(g.IsContained(LcOpSelection()));
    EXPECT_TRUE(m.Make({"L"}).IsContentsIntersected(g));
    EXPECT_FALSE(m.Make({"N"}).IsContentsIntersected(g));
    EXPECT_TRUE(g.IsTailContained(m.links.at("L")->GetNode()));
    EXPECT_FALSE(g.IsTailSelected(m.links.at("L")->GetNode()));

    // A shared node on the way: selecting the path is not selecting the node.
    EXPECT_TRUE(m.Make({"L"}).IsPathTailsSelected());
    EXPECT_FALSE(m.Make({"A/S"}).IsPathTailsSelected());
    EXPECT_TRUE(LcOpSelection().IsPathTailsSelected());
    LcOpSelection tails = m.Make({"A/S"});
    tails.SelectPathTails();
    EXPECT_EQ(m.Show(tails), "A/S,B/S");
    tails.RemoveAllWithTail(m.shared);
    EXPECT_TRUE(tails.IsNoneSelected());

    LcOpSelection all;
    all.AddPath(m.partition->GetRootLink());
    EXPECT_TRUE(all.IsAllSelected());
    all.AddPath(m.links.at("G"));
    EXPECT_FALSE(all.IsAllSelected());

    LcOpSelection overlapping = m.Make({"L", "G", "N"});
    EXPECT_FALSE(overlapping.IsDisjoint());
    overlapping.MakeDisjoint();
    EXPECT_EQ(m.Show(overlapping), "G,N");
    // Both children of Y stand for Y; with X, all of G's children.
    LcOpSelection family = m.Make({"Z", "W"});
    family.Minimize();
    EXPECT_EQ(m.Show(family), "Y");
    family = m.Make({"X", "Z", "W"});
    family.Minimize();
    EXPECT_EQ(m.Show(family), "G");
    EXPECT_TRUE(LcOpSelection().BoundingBox(0).IsEmpty());
}

TEST(SelectionContents, OperationsOnExactPaths)
{
    Model m;
    struct Case
    {
        const char *op;
        std::vector<std::string> mine, other;
        const char *result;
    } cases[] = {
        {"unite", {"G"}, {"X", "H"}, "X,H,G"},
        {"unite", {"G", "H"}, {"X", "G"}, "G,H,X"},
        {"unite", {"G"}, {"H", "G"}, "H,G"},
        {"unite", {"G"}, {}, "G"},
        {"intersect", {"G", "X", "H"}, {"H", "G"}, "G,H"},
        // Exact paths: a contained path is no match.
        {"intersect", {"G"}, {"X"}, ""},
        {"intersect", {}, {"X"}, ""},
        {"intersect", {"G"}, {}, ""},
        {"subtract", {"G", "X", "H"}, {"X", "N"}, "G,H"},
        {"subtract", {"G"}, {"X"}, "G"},
        // A path held twice: intersecting keeps both in place, each path
        // subtracted takes the first occurrence left.
        {"intersect", {"G", "X", "G", "H"}, {"H", "G"}, "G,G,H"},
        {"intersect", {"X", "G"}, {"G", "G"}, "G"},
        {"subtract", {"G", "X", "G", "H"}, {"G"}, "X,G,H"},
        {"subtract", {"G", "X", "G"}, {"G", "G", "G"}, "X"},
        {"subtract", {"G", "X"}, {}, "G,X"},
        {"subtract", {}, {"G"}, ""},
    };
    for (const Case &c : cases) {
        LcOpSelection mine = m.Make(c.mine), other = m.Make(c.other);
        if (std::string(c.op) == "unite")
            mine.UniteSelection(other);
        else if (std::string(c.op) == "intersect")
            mine.IntersectSelection(other);
        else
            mine.SubtractSelection(other);
        EXPECT_EQ(m.Show(mine), c.result) << c.op << " " << m.Show(m.Make(c.mine));
    }
    // With itself: uniting and intersecting keep it, subtracting empties it.
    LcOpSelection self = m.Make({"G", "H"});
    self.UniteSelection(self);
    self.IntersectSelection(self);
    EXPECT_EQ(m.Show(self), "G,H");
    self.SubtractSelection(self);
    EXPECT_TRUE(self.IsNoneSelected());
}

TEST(SelectionContents, BasePathsStandForTheirLinks)
{
    Model m;
    LcOaTempPath z, none;
    m.links.at("Z")->MakePath(&z);
    LcOpSelection s;
    s.AddPath(&z);
    s.AddPath(&z);
    s.AddPath(&none);
    s.AddPath(nullptr);
    EXPECT_EQ(m.Show(s), "Z");
    EXPECT_TRUE(s.IsPathSelected(&z));
    EXPECT_FALSE(s.IsPathSelected(&none));
    LcOaTempPath l;
    m.links.at("L")->MakePath(&l);
    EXPECT_TRUE(s.IsContained(&l));
    EXPECT_FALSE(s.IsContained(&none));
    s.TogglePath(&l);
    EXPECT_EQ(m.Show(s), "Z,L");
    s.TogglePath(&z);
    s.RemovePath(&none);
    EXPECT_EQ(m.Show(s), "L");
    s.RemovePath(&l);
    s.AddPathKnownUnique(&l);
    s.AddPathKnownUnique(&l);
    EXPECT_EQ(m.Show(s), "L,L");
}

TEST(SelectionContents, DisjointTestOfManyPaths)
{
    // Enough paths that the test walks up from each one instead of
    // comparing every pair; the answer is the same.
    Model m;
    LcOpSelection many;
    std::vector<std::unique_ptr<LcOaPathLink>> extra;
    LcOaPathLink *parent = const_cast<LcOaPathLink *>(m.links.at("N"));
    for (int i = 0; i < 40; ++i) {
        extra.push_back(std::make_unique<LcOaPathLink>(parent->GetNode(), parent));
        many.AddPath(extra.back().get());
    }
    EXPECT_TRUE(many.IsDisjoint());
    LcOpSelection withParent = many;
    withParent.AddPath(parent);
    EXPECT_FALSE(withParent.IsDisjoint());
    LcOpSelection twice = many;
    twice.AddPathKnownUnique(extra[3].get());
    EXPECT_FALSE(twice.IsDisjoint());
    EXPECT_FALSE(m.Make({"G", "X"}).IsDisjoint());
    EXPECT_TRUE(m.Make({"X", "Y", "H"}).IsDisjoint());
}

TEST(SelectionContents, SubtractingOneOfTwoInstancesInAGroupKeepsTheOther)
{
    // D holds the same node twice: the instances are told apart by their
    // links, not by their node, so the second one stays selected.
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    LcOaGroup *d = new LcOaGroup, *twice = new LcOaGroup;
    partition->AddChild(d);
    d->AddChild(twice);
    d->AddChild(twice);
    twice->AddChild(new LcOaGroup);
    partition->BuildRunPaths();
    const LcOaPathLink *dl = partition->GetRootLink()->GetFirstChild();
    const LcOaPathLink *first = dl->GetFirstChild(), *second = first->GetNextSibling();
    ASSERT_NE(second, nullptr);
    struct Case
    {
        const LcOaPathLink *cut;
        std::vector<const LcOaPathLink *> left;
    } cases[] = {
        {first, {second}},
        {second, {first}},
        // Below the first instance: its sibling and the second instance.
        {first->GetFirstChild(), {second}},
    };
    for (const Case &c : cases) {
        LcOpSelection s, cut, expected;
        s.AddPath(dl);
        cut.AddPath(c.cut);
        for (const LcOaPathLink *p : c.left)
            expected.AddPath(p);
        s.SubtractContents(cut);
        EXPECT_TRUE(s == expected) << s.GetNumPaths();
    }
    partition->Unref();
}

TEST(SelectionContents, PathsKnownUniqueAreAppendedInOrderWithoutNulls)
{
    Model m;
    const struct
    {
        std::vector<std::string> held;
        std::vector<const char *> added;
        const char *result;
    } cases[] = {
        {{}, {}, ""},
        {{}, {"G", "X", "H"}, "G,X,H"},
        {{}, {"G", nullptr, "X"}, "G,X"},
        {{"L"}, {nullptr, "H", nullptr, "X"}, "L,H,X"},
        {{"L", "W"}, {nullptr}, "L,W"},
    };
    for (const auto &c : cases) {
        LcUConstPtrVector<LcOaPathLink> added;
        for (const char *name : c.added)
            added.PushBack(name ? m.links.at(name) : nullptr);
        const int count = (int)std::count_if(c.added.begin(), c.added.end(), [](const char *n) { return n; });
        LcOpSelection s = m.Make(c.held);
        s.AddPathsKnownUnique(added);
        EXPECT_EQ(m.Show(s), c.result);
        EXPECT_EQ(s.GetNumPaths(), (int)c.held.size() + count);

        // Taking gives the same selection; the given list is left empty when
        // the selection took its room, and as it was when its paths were
        // copied.
        LcOpSelection taken = m.Make(c.held);
        LcUConstPtrVector<LcOaPathLink> given = added;
        taken.TakePathsKnownUnique(&given);
        EXPECT_EQ(m.Show(taken), c.result);
        EXPECT_TRUE(taken == s);
        const int swapped = c.held.empty() && count == (int)c.added.size();
        EXPECT_EQ(given.Size(), swapped ? 0 : added.Size()) << c.result;
    }
}
