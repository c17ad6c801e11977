// SelectionTestModel: a small model for selection tests, its links named
// by their nodes' names (a shared node's links by their parents' too):
//   G (X, Y (Z (L), W)),  H (M (N)),  A (S),  B (S)   with S shared.
// Make builds a selection from names, Show prints one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "selection/LcOpSelection.h"

namespace selectiontest
{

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

    std::string Show(const std::vector<const LcOaPathLink *> &seq)
    {
        std::string out;
        for (size_t i = 0; i < seq.size(); ++i)
            out += (i ? "," : "") + (seq[i] == partition->GetRootLink() ? std::string("/") : byLink[seq[i]]);
        return out;
    }

    LcOaPartition *partition;
    LcOaGroup *shared = nullptr;
    std::map<const LcOaNode *, std::string> names;
    std::map<std::string, const LcOaPathLink *> links;
    std::map<const LcOaPathLink *, std::string> byLink;
};

} // namespace selectiontest
