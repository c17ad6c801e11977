// LcOpTailSelectedItState: the stored paths of a selection in their order,
// each only when no earlier one ended at the same node: every selected node
// once, whatever number of its instances is selected.
#pragma once

#include <unordered_set>

#include "selection/LcOpSelectItState.h"

class LcOaNode;

class LcOpTailSelectedItState : public LcOpSelectItState
{
public:
    // At the first stored path, or at the end when atEnd is set.
    LcOpTailSelectedItState(const LcOpSelection *selection, int atEnd);

    void Next() override;
    LcOpSelectItState *Clone() const override { return new LcOpTailSelectedItState(*this); }

private:
    LcOpTailSelectedItState(const LcOpTailSelectedItState &other) = default;

    int m_index;
    std::unordered_set<const LcOaNode *> m_yielded;
};
