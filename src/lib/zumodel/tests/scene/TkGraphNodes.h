// Pieces for the scene graph tests: a geometry node with a fixed local box,
// a fragment shape whose box is its instance's box (what a real fragment
// stores), a translation attribute, and a fixture that starts the classes.
#pragma once

#include <gtest/gtest.h>

#include "attribute/LcOaExTransform.h"
#include "box/LcLBox3f.h"
#include "node/LcOcShape.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaNode.h"

class TkGeometryNode : public LcOaNode
{
public:
    explicit TkGeometryNode(const LcLBox3f &box) : m_box(box) { MakeGeometry(); }
    LcLBox3f CalcBoundingBox(int) const override { return m_box; }

    LcLBox3f m_box;
};

class TkFragmentShape : public LcOcShape
{
public:
    explicit TkFragmentShape(const LcLBox3f &box) : LcOcShape(1.0, 12, 1), m_box(box) {}
    LcLBox3f CalcShapeBox() const override { return m_box; }
    void RenderShape(LcOcRenderTraversal *) override {}
    void PickFrustumShape(LcOcPickFrustumTraversal *) override {}
    void Notify(unsigned bits) override
    {
        m_notified.push_back(bits);
        LcOcShape::Notify(bits);
    }

    LcLBox3f m_box;
    std::vector<unsigned> m_notified;
};

inline LcLBox3f TkBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return LcLBox3f(LcLPos3f(x0, y0, z0), LcLPos3f(x1, y1, z1));
}

// An explicit transform: the linear part given by its diagonal, then a
// translation.
inline LcOaExTransform *TkTransform(double sx, double sy, double sz, double tx, double ty, double tz)
{
    LcLMatrix3f linear(sx, 0, 0, 0, sy, 0, 0, 0, sz);
    return new LcOaExTransform(LcLAffine3f(linear, LcLVec3f(tx, ty, tz)), sx * sy * sz < 0 ? 1 : 0);
}

class TkGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOcShape::Initialise();
        LcOaTransform::Initialise();
        LcOaPartition::Initialise();
    }
    void TearDown() override
    {
        LcOaPartition::Terminate();
        LcOaTransform::Terminate();
        LcOcShape::Terminate();
    }
};
