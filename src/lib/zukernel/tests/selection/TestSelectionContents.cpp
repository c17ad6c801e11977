// Selections as sets of what their paths contain: containment, tails,
// disjoint and minimal forms, and the contents operations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelectionTestModel.h"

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
