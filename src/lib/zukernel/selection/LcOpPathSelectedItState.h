// LcOpPathSelectedItState: the stored paths of a selection in their order.
#pragma once

#include "selection/LcOpSelectItState.h"

class LcOpPathSelectedItState : public LcOpSelectItState
{
public:
    // At the first stored path, or at the end when atEnd is set.
    LcOpPathSelectedItState(const LcOpSelection *selection, int atEnd);

    void Next() override;
    LcOpSelectItState *Clone() const override { return new LcOpPathSelectedItState(*this); }

private:
    LcOpPathSelectedItState(const LcOpPathSelectedItState &other) = default;

    int m_index;
};
