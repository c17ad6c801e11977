/*
 * Keeps the start clock and duration of a render and answers timing questions from them, using the
 * application's renderer to tell whether the start still applies.
 */
#include "Api/LcRenderInfoHandler.h"

#include "Api/LcApplication.h"

#include "lisystem.h"

LcRenderInfoHandler::LcRenderInfoHandler() = default;

unsigned LcRenderInfoHandler::SetRenderingInfo(unsigned type, double value)
{
    if (type == kStart) {
        m_values[0] = value;
        return 0;
    }
    if (type == kDuration) {
        m_values[1] = value;
        return 0;
    }
    return 2;
}

unsigned LcRenderInfoHandler::GetRenderingInfo(unsigned type, double *out) const
{
    if (!out)
        return 2;
    *out = 0;
    const LcApplication *app = LfApp();
    const bool busy = app && app->IsRendererBusy();
    // Types are compared whole, not as a mask: 6 (start and elapsed together) matches no case and
    // answers 2.
    switch (type) {
    case kClock:
        *out = LiClock();
        return 0;
    case kStart:
        if (!busy)
            return 2;
        *out = m_values[0];
        return 0;
    case kElapsed:
        if (!busy)
            return 2;
        *out = LiClock() - m_values[0];
        return 0;
    case kDuration:
        *out = m_values[1];
        return 0;
    default:
        return 2;
    }
}
