// LcOpCurrentAnimSequence: the animation sequence of the review's current
// animation, copied when the sequence is made. Each view it yields first
// applies the element records of the segment it begins, and puts its
// redlines (with the camera they were drawn from) into the redline element
// under the owner mark "LcOpCurrentAnimSequence". The current view is left
// alone: the export renders the returned view itself.
#pragma once

#include "anim/LcOpAnimSequence.h"
#include "anim/LcOpAnimation.h"

class LcOpCurrentAnimSequence : public LcOpAnimSequence
{
public:
    static constexpr const char *kOwner = "LcOpCurrentAnimSequence";

    // The state's current animation at its default speeds; an invalid
    // animation of duration 0 without one.
    explicit LcOpCurrentAnimSequence(LcOpState *state);

    double GetSequenceDuration() override { return m_animation.GetDuration(); }
    // The state must be a tool kernel for records and redlines to be
    // applied; the view is yielded in any case.
    LcOpAnonView GetSequenceView(LcOpState *state, double time, int restart) override;

    const LcOpAnimation &GetAnimation() const { return m_animation; }

private:
    LcOpAnimation m_animation;
};
