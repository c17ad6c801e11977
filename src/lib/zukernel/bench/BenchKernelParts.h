// Pieces the kernel benchmarks build their reviews from: a procedural box
// node, a plain scene, and a kernel that shows a model built in memory as
// a load would.
#pragma once

#include "geomnode/LcOaGeometry.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "model/LcOpModel.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOpScene.h"

// The twelve triangles of a unit box at (x, y, 0).
class BenchBox : public LcOaGeometry
{
public:
    BenchBox(double x, double y) : m_x(x), m_y(y) {}
    void Generate() override
    {
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        Begin(0, 8);
        for (const auto &q : quads)
            for (int k : {0, 1, 2, 0, 2, 3})
                TriangleVertex(LcLPos3f(m_x + (q[k] & 1), m_y + ((q[k] & 2) ? 1 : 0), (q[k] & 4) ? 1 : 0));
        End();
    }

private:
    double m_x, m_y;
};

class BenchScene : public LcOpScene
{
public:
    BenchScene() : LcOpScene("BenchScene") {}
};

class BenchKernel : public LcOpKernel
{
public:
    using LcOpKernel::AppendModel;
    using LcOpKernel::UpdateRootPartition;

    // The model's partition, updated, becomes the review's root.
    void Show(LcOpModel *model)
    {
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        model->GetPartition()->Update();
        AppendModel(model);
        SetRootPartition(model->GetPartition());
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
    }
};
