// LcOpPathSelectedItState: the stored paths of a selection in their order.
#pragma once

#include "selection/LcOpSelectItState.h"

class LcOaPathLink;

class LcOpPathSelectedItState : public LcOpSelectItState
{
public:
    // At the first stored path, or at the end when atEnd is set.
    LcOpPathSelectedItState(const LcOpSelection *selection, int atEnd);

    void Next() override;
    LcOpSelectItState *Clone() const override { return new LcOpPathSelectedItState(*this); }

private:
    LcOpPathSelectedItState(const LcOpPathSelectedItState &other) = default;

    // The stored paths, read once: the step is the hot loop of every walk
    // of a selection.
    const LcOaPathLink *const *m_paths;
    int m_count;
    int m_index;
};
