/*
 * Sets only the recording's options; other members keep their in-class defaults.
 */
#include "anim/LcOpAnimationStatus.h"

LcOpAnimationStatus::LcOpAnimationStatus() : LcOpStateEvent(kEventName)
{
    m_recording.SetLoop(0);
    m_recording.SetSmoothing(LcOpAnimView::eSMOOTHING_SYNC);
}
