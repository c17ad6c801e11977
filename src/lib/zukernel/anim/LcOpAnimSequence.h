// LcOpAnimSequence: what an animation export walks through: a length in
// seconds and, for any time in it, the view to render after the review was
// brought into the condition of that moment (its captured display state and
// redlines). Exports ask for times in increasing order.
#pragma once

#include "views/LcOpAnonView.h"

class LcOpState;

class LcOpAnimSequence
{
public:
    LcOpAnimSequence() = default;
    LcOpAnimSequence(const LcOpAnimSequence &) = default;
    LcOpAnimSequence &operator=(const LcOpAnimSequence &) = default;
    virtual ~LcOpAnimSequence() = default;

    // Seconds.
    virtual double GetSequenceDuration() = 0;
    // The view at time seconds; restart nonzero when this call begins a new
    // pass, so that the state of the moment is applied again in full.
    virtual LcOpAnonView GetSequenceView(LcOpState *state, double time, int restart) = 0;
};
