// The model the path reader's fuzz target searches in, and that its seeds
// are written against: a partition holding three named groups (one of them
// twice), each with named boxes, and a group shared by two of them. The
// fuzz target's model is updated: its boxes are real geometry, with
// fragments the geometric search of the implicit readers finds.
#pragma once

#include <string>
#include <vector>

#include "box/LcLBox3f.h"
#include "geomnode/LcOaGeometry.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"
#include "string/LcUWideStringBuffer.h"

class TkPathFuzzLeaf : public LcOaNode
{
public:
    explicit TkPathFuzzLeaf(const LcLBox3f &box) : m_box(box) { MakeGeometry(); }
    LcLBox3f CalcBoundingBox(int) const override { return m_box; }

    LcLBox3f m_box;
};

// Two triangles across a box's diagonal: geometry whose box is the box.
class TkPathFuzzGeometry : public LcOaGeometry
{
public:
    explicit TkPathFuzzGeometry(const LcLBox3f &box) : m_box(box) {}

    void Generate() override
    {
        const LcLPos3f &a = m_box.GetMin();
        const LcLPos3f &b = m_box.GetMax();
        Begin(0, 6);
        for (const LcLPos3f &p : {a, LcLPos3f(b[0], a[1], a[2]), b, a, b, LcLPos3f(a[0], b[1], b[2])})
            TriangleVertex(p);
        End();
    }

    LcLBox3f m_box;
};

struct TkPathFuzzModel
{
    static void Name(LcOaNode *node, const std::string &name)
    {
        LcUWideStringBuffer wide;
        wide.SetFromUTF8String(name.c_str());
        node->SetUserName(wide.GetString());
    }

    static LcOaNode *Leaf(const LcLBox3f &box, int geometry)
    {
        if (geometry)
            return new TkPathFuzzGeometry(box);
        return new TkPathFuzzLeaf(box);
    }

    // The partition with one reference of the caller's, its run paths
    // built (with geometry: updated, fragments and all); every route to a
    // leaf through paths.
    static LcOaPartition *Make(std::vector<LcOaTempPath> *paths, int geometry = 0)
    {
        LcOaPartition *p = new LcOaPartition;
        p->Ref();
        LcOaGroup *shared = new LcOaGroup;
        Name(shared, "shared");
        shared->AddChild(Leaf(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), geometry));
        for (int g = 0; g < 3; ++g) {
            LcOaGroup *group = new LcOaGroup;
            Name(group, "group " + std::to_string(g));
            for (int i = 0; i < 4; ++i) {
                LcOaNode *leaf = Leaf(LcLBox3f(LcLPos3f(g, i, 0), LcLPos3f(g + 1, i + 1, 1)), geometry);
                if (i != 3)
                    Name(leaf, "leaf " + std::to_string(i));
                group->AddChild(leaf);
            }
            if (g != 1)
                group->AddChild(shared);
            p->AddChild(group);
        }
        p->AddChild(p->GetChild(2));
        if (geometry)
            p->Update(LcOaPartition::eUPDATE_ALL);
        else
            p->BuildRunPaths();
        if (paths) {
            for (LcOaPathLink::PathLinkIt it = p->GetRootLink()->GetPathLinkBegin(); it.IsValid(); ++it)
                if (!it->GetFirstChild())
                    paths->push_back(LcOaTempPath(it.Current()));
        }
        return p;
    }
};
