#pragma once
// Small scene pieces for the traversal core's tests: a box shape that records
// what the traversals did to it, and a visitor that records the order of its
// calls.

#include <string>
#include <vector>

#include "box/LcLBox3f.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"
#include "node/LcOcVisitor.h"
#include "render/LcOcPrioritizedTraversal.h"

// A shape with a fixed box. Every call of a traversal hook is counted; the
// destructor reports through a counter that the test owns.
class TestBoxShape : public LcOcShape
{
public:
    TestBoxShape(const LcLBox3f &box, unsigned tris = 100, unsigned primitives = 1, int *destroyed = nullptr)
        : LcOcShape(1.0, tris, primitives), m_box(box), m_destroyed(destroyed)
    {}
    ~TestBoxShape() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    LcLBox3f CalcShapeBox() const override { return m_box; }
    void RenderShape(LcOcRenderTraversal *traversal) override
    {
        ++m_renders;
        m_shapes_rendered_seen = traversal->GetShapesRendered();
    }
    void PickFrustumShape(LcOcPickFrustumTraversal *) override { ++m_picks; }

    LcLBox3f m_box;
    int *m_destroyed;
    int m_renders = 0;
    int m_picks = 0;
    unsigned m_shapes_rendered_seen = 0;
};

// Records "B<name>", "E<name>" and "S<name>" for BeginVisit, EndVisit and
// VisitShape, where names come from a map the test fills.
class RecordingVisitor : public LcOcVisitor
{
public:
    Action BeginVisit(LcOcTraversable *node) override
    {
        m_calls.push_back("B" + Name(node));
        return node == m_prune_at ? ePRUNE : eCONTINUE;
    }
    Action EndVisit(LcOcTraversable *node) override
    {
        m_calls.push_back("E" + Name(node));
        return eCONTINUE;
    }
    void VisitShape(LcOcShape *shape) override { m_calls.push_back("S" + Name(shape)); }

    std::string Name(const LcOcBaseTraversable *node) const
    {
        for (size_t i = 0; i < m_nodes.size(); ++i)
            if (m_nodes[i] == node)
                return m_names[i];
        return "?";
    }
    void Name(const LcOcBaseTraversable *node, const std::string &name)
    {
        m_nodes.push_back(node);
        m_names.push_back(name);
    }

    std::vector<std::string> m_calls;
    std::vector<const LcOcBaseTraversable *> m_nodes;
    std::vector<std::string> m_names;
    LcOcTraversable *m_prune_at = nullptr;
};

inline LcLBox3f TestBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return LcLBox3f(LcLPos3f(x0, y0, z0), LcLPos3f(x1, y1, z1));
}
