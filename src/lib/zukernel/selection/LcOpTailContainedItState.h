// LcOpTailContainedItState: the walk of LcOpPathContainedItState keeping
// only the first link met for each node: every node at or below the
// selection once, however many of its instances the selection reaches.
#pragma once

#include <unordered_set>

#include "selection/LcOpPathContainedItState.h"

class LcOaNode;

class LcOpTailContainedItState : public LcOpPathContainedItState
{
public:
    // At the first link of the walk, or at the end when atEnd is set.
    LcOpTailContainedItState(const LcOpSelection *selection, int atEnd);

    void Next() override;
    // Skips the current link's subtree, then on to a node not yet yielded.
    void NextNotContained() override;
    LcOpSelectItState *Clone() const override { return new LcOpTailContainedItState(*this); }
    int SetCurrent(const LcOaPathLink *) override { return 0; }

private:
    LcOpTailContainedItState(const LcOpTailContainedItState &other) = default;
    // From the current link on, the first whose node is new.
    void SkipYielded();

    std::unordered_set<const LcOaNode *> m_yielded;
};
