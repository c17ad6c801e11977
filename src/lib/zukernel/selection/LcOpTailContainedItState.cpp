/*
 * Each step of the inherited walk ends in a check against the set of nodes met so far, so links to
 * a node already there are passed over.
 */
#include "selection/LcOpTailContainedItState.h"

LcOpTailContainedItState::LcOpTailContainedItState(const LcOpSelection *selection, int atEnd)
    : LcOpPathContainedItState(selection, atEnd)
{
    SkipYielded();
}

void LcOpTailContainedItState::SkipYielded()
{
    // insert both tests and records the node.
    while (m_current && !m_yielded.insert(m_current->GetNode()).second)
        StepWalk();
}

void LcOpTailContainedItState::Next()
{
    StepWalk();
    SkipYielded();
}

void LcOpTailContainedItState::NextNotContained()
{
    SkipSubtree();
    SkipYielded();
}
