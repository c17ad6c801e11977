// LcOpPathContainedItState: every path link at or below a stored path of a
// selection, each once. The walk's roots are the stored paths that no other
// stored path contains, in stored order (a path stored twice counts once);
// each root's subtree is walked depth first in pre-order, children in child
// order, before the next root follows.
//
// The roots of a selection whose paths contain one another are worked out
// once, when the walk starts, and shared by the state's clones, so copying
// an iterator never copies them. A disjoint selection's roots are its stored
// paths and need no list.
#pragma once

#include <memory>
#include <vector>

#include "path/LcOaPathLink.h"
#include "selection/LcOpSelectItState.h"

class LcOpPathContainedItState : public LcOpSelectItState
{
public:
    // At the first link of the walk, or at the end when atEnd is set.
    LcOpPathContainedItState(const LcOpSelection *selection, int atEnd);

    void Next() override;
    // Skips the current link's subtree.
    void NextNotContained() override;
    LcOpSelectItState *Clone() const override { return new LcOpPathContainedItState(*this); }
    // Only for a selection whose stored paths contain one another: moves to
    // link and answers 1 when it lies in the subtree of the root being
    // walked; otherwise the walk ends and the answer is 0. A disjoint
    // selection's walk answers 0 and stays where it is.
    int SetCurrent(const LcOaPathLink *link) override;

    // The roots of selection's walk, in stored order; null when they are
    // all its stored paths (the selection is disjoint).
    static std::shared_ptr<const std::vector<const LcOaPathLink *>> FindRoots(const LcOpSelection *selection);

protected:
    LcOpPathContainedItState(const LcOpPathContainedItState &other) = default;

    // The walk's own steps, which a subclass filters.
    void StepWalk();
    void SkipSubtree();

private:
    int GetNumRoots() const;
    const LcOaPathLink *GetRoot(int i) const;
    // From the root at m_root_index on: the first root there is, or the end.
    void StartRoot();

    std::shared_ptr<const std::vector<const LcOaPathLink *>> m_roots;
    int m_root_index = 0;
    LcOaPathLink::PathLinkIt m_walk;
};
