// Selections as sets of what their paths contain: containment, tails,
// disjoint and minimal forms, and the contents operations.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "selection/LcOpSelection.h"

namespace
{

// The model:
//   G (X, Y (Z (L), W)),  H (M (N)),  A (S),  B (S)   with S shared.
struct Model
{
    Model() : partition(new LcOaPartition)
    {
        partition->Ref();
        LcOaGroup *g = Group(partition, "G");
        Group(g, "X");
        LcOaGroup *y = Group(g, "Y");
        LcOaGroup *z = Group(y, "Z");
        Group(z, "L");
        Group(y, "W");
        LcOaGroup *h = Group(partition, "H");
        Group(Group(h, "M"), "N");
        LcOaGroup *a = Group(partition, "A");
        LcOaGroup *b = Group(partition, "B");
        shared = new LcOaGroup;
        a->AddChild(shared);
        b->AddChild(shared);
        partition->BuildRunPaths();
        Name(partition->GetRootLink(), "");
    }
    ~Model() { partition->Unref(); }
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    LcOaGroup *Group(LcOaGroup *parent, const char *name)
    {
        LcOaGroup *g = new LcOaGroup;
        parent->AddChild(g);
        names[g] = name;
        return g;
    }
    // Names every link by its node's name and its parents' (A/S, B/S).
    void Name(const LcOaPathLink *link, const std::string &prefix)
    {
        for (const LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling()) {
            std::string n = names.count(c->GetNode()) ? names[c->GetNode()] : "S";
            std::string full = n == "S" ? prefix + "/" + n : n;
            links[full] = c;
            byLink[c] = full;
            Name(c, n);
        }
    }
    LcOpSelection Make(std::vector<std::string> paths)
    {
        LcOpSelection s;
        for (const std::string &p : paths)
            s.AddPathKnownUnique(links.at(p));
        return s;
    }
    std::string Show(const LcOpSelection &s)
    {
        std::string out;
        for (int i = 0; i < s.GetNumPaths(); ++i)
            out += (i ? "," : "") + byLink[s.GetPath(i)];
        return out;
    }

    LcOaPartition *partition;
    LcOaGroup *shared = nullptr;
    std::map<const LcOaNode *, std::string> names;
    std::map<std::string, const LcOaPathLink *> links;
    std::map<const LcOaPathLink *, std::string> byLink;
};

} // namespace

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
