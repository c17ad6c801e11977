#pragma once
// A node of the static hierarchy whose children are shapes. The leaf is
// tested against the view as a whole; prioritized rendering then draws all
// its visible shapes.

#include "hierarchy/LcOcStaticBase.h"
#include "node/LcOcShape.h"

class LcOcStaticLeaf : public LcOcStaticBase
{
public:
    // Set the leaf bit.
    LcOcStaticLeaf();
    LcOcStaticLeaf(LcOcShape **children, int count);

    TraversalStatus Prioritized(LcOcPrioritizedTraversal *traversal, LcOcTravState *state) override;
    void PickFrustum(LcOcPickFrustumTraversal *traversal) override;
    void PickSweep(LcOcPickSweepTraversal *traversal) override;
    void Visit(LcOcVisitor *visitor) override;
    TraversalStatus PrioritizedVisit(LcOcPrioritizedVisitor *visitor, LcOcTravState *state) override;

    LcOcShape *GetChild(int index) const { return static_cast<LcOcShape *>(LcOcStaticBase::GetChild(index)); }
    int AddChild(LcOcShape *child) { return LcOcStaticBase::AddChild(child); }
    LcOcShape *RemoveChild(int index) { return static_cast<LcOcShape *>(LcOcStaticBase::RemoveChild(index)); }
    void SetChildren(LcOcShape **children, int count)
    {
        LcOcStaticBase::SetChildren(reinterpret_cast<LcOcBaseTraversable **>(children), count);
    }
    void PartSet(int index, LcOcShape *child) { LcOcStaticBase::PartSet(index, child); }
};
