#pragma once
// LcOcPickSweepVisitor: the ordered walk of a sweep pick. Nodes are visited
// nearest the start of the sweep first, and a node whose box cannot hold a
// contact nearer than the current one is pruned.
#include "plane/LcLPlane3f.h"
#include "priority/LcOcPrioritizedVisitor.h"

class LcOcPickSweepTraversal;

class LcOcPickSweepVisitor : public LcOcPrioritizedVisitor
{
public:
    explicit LcOcPickSweepVisitor(LcOcPickSweepTraversal *traversal);
    ~LcOcPickSweepVisitor() override;

    void SetTraversal(LcOcPickSweepTraversal *t) { m_traversal = t; }
    LcOcPickSweepTraversal *GetSweepTraversal() const { return m_traversal; }
    void SetStartPlane(const LcLPlane3f &plane) { m_start_plane = plane; }
    const LcLPlane3f &GetStartPlane() const { return m_start_plane; }

    int CalcCullPriority(LcOcRenderTravCull *cull, LcOcTraversable *node, int bits,
                         LcOcRenderTravCullData *data) override;
    Action BeginVisit(LcOcTraversable *node) override;
    Action EndVisit(LcOcTraversable *node) override;
    void VisitShape(LcOcShape *shape) override;

private:
    LcOcPickSweepTraversal *m_traversal;
    LcLPlane3f m_start_plane;
};
