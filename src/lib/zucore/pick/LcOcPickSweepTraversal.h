#pragma once
// LcOcPickSweepTraversal: finds the first contact of a sphere swept along a
// path (collision while walking). Without ordering it walks depth-first in
// child order; with ordering it walks best-first from the start of the sweep
// and stops descending into nodes that cannot improve on the current hit.
#include "pick/LcLPickSweep.h"
#include "pick/LcOcPickTraversal.h"

class LcOcPickSweepVisitor;

class LcOcPickSweepTraversal : public LcOcPickTraversal
{
public:
    LcOcPickSweepTraversal(LcOcContext *context, int ordered);
    ~LcOcPickSweepTraversal() override;
    LcOcPickSweepTraversal(const LcOcPickSweepTraversal &other);
    LcOcPickSweepTraversal &operator=(const LcOcPickSweepTraversal &other);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    void SetSweep(const LcLPickSweep &s) { m_sweep = s; }
    const LcLPickSweep &GetSweep() const { return m_sweep; }
    LcLPickSweep &EditSweep() { return m_sweep; }
    int IsOrdered() const { return m_ordered_visitor != nullptr; }

    // 1 when the node or shape holds no triangles, misses the swept volume
    // or is not shown by the render view.
    int CanCull(LcOcTraversable *node);
    int CanCull(LcOcShape *shape);

protected:
    void StartPick(LcOcTraversable *root) override;

private:
    static LcUComponent m_component;

    LcLPickSweep m_sweep;
    LcOcPickSweepVisitor *m_ordered_visitor;
};
