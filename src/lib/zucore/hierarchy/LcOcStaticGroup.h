#pragma once
// An inner node of the static hierarchy whose children are traversables
// (groups or leaves). Prioritized rendering appends its children as
// candidates; picking and visits descend into them in order.

#include "hierarchy/LcOcStaticBase.h"

class LcOcStaticGroup : public LcOcStaticBase
{
public:
    LcOcStaticGroup() = default;
    LcOcStaticGroup(LcOcTraversable **children, int count)
        : LcOcStaticBase(reinterpret_cast<LcOcBaseTraversable **>(children), count)
    {}

    TraversalStatus Prioritized(LcOcPrioritizedTraversal *traversal, LcOcTravState *state) override;
    void PickFrustum(LcOcPickFrustumTraversal *traversal) override;
    void PickSweep(LcOcPickSweepTraversal *traversal) override;
    void Visit(LcOcVisitor *visitor) override;
    TraversalStatus PrioritizedVisit(LcOcPrioritizedVisitor *visitor, LcOcTravState *state) override;

    LcOcTraversable *GetChild(int index) const
    {
        return static_cast<LcOcTraversable *>(LcOcStaticBase::GetChild(index));
    }
    int AddChild(LcOcTraversable *child) { return LcOcStaticBase::AddChild(child); }
    LcOcTraversable *RemoveChild(int index)
    {
        return static_cast<LcOcTraversable *>(LcOcStaticBase::RemoveChild(index));
    }
    void SetChildren(LcOcTraversable **children, int count)
    {
        LcOcStaticBase::SetChildren(reinterpret_cast<LcOcBaseTraversable **>(children), count);
    }
    void PartSet(int index, LcOcTraversable *child) { LcOcStaticBase::PartSet(index, child); }

    // Component "LcOcStaticBase".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
};
