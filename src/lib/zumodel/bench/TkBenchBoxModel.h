// The model the partition benchmarks update: 1,000 groups, each moved by its
// own transform and holding the same 100 procedural box nodes, so that 100
// nodes generate geometry and 100,000 core shapes are placed.
#pragma once

#include <vector>

#include "attribute/LcOaExTransform.h"
#include "attribute/LcOaTransform.h"
#include "geomnode/LcOaGeometry.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"

namespace TkBenchBoxModel
{

const int kGroups = 1000;
const int kBoxes = 100;

class BoxNode : public LcOaGeometry
{
public:
    explicit BoxNode(double x) : m_x(x) {}
    void Generate() override
    {
        auto corner = [this](int i) {
            return LcLPos3f(m_x + ((i & 1) ? 1.0 : 0.0), (i & 2) ? 1.0 : 0.0, (i & 4) ? 1.0 : 0.0);
        };
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        Begin(0, 8);
        for (const auto &q : quads)
            for (int k : {0, 1, 2, 0, 2, 3})
                TriangleVertex(corner(q[k]));
        End();
    }
    double m_x;
};

LcOaExTransform *Translation(double x, double y, double z)
{
    return new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(x, y, z)), 0);
}

// A fresh model; the caller unrefs it.
LcOaPartition *MakeModel()
{
    LcOaPartition::Initialise();
    // The groups' translations are transforms to the run paths too (a moved
    // group is placed again through them), so the class must be known, as
    // it is in the viewer; without it every group would sit at the origin
    // for them and the hierarchy would be one heap of boxes.
    LcOaTransform::Initialise();
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    std::vector<BoxNode *> boxes;
    for (int b = 0; b < kBoxes; ++b)
        boxes.push_back(new BoxNode(2.0 * b));
    for (int g = 0; g < kGroups; ++g) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(Translation(0.0, 2.0 * (g % 32), 2.0 * (g / 32)));
        for (BoxNode *box : boxes)
            group->AddChild(box);
        partition->AddChild(group);
    }
    return partition;
}

void Release(LcOaPartition *partition)
{
    partition->Unref();
    LcOaTransform::Terminate();
    LcOaPartition::Terminate();
}

} // namespace TkBenchBoxModel
