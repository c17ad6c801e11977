// LcOpIdleEvent: the kernel's event raised whenever the host's message loop falls idle.
#pragma once

#include "state/LcOpStateEvent.h"

class LcOpIdleEvent : public LcOpStateEvent
{
public:
    LcOpIdleEvent(const LcOpIdleEvent &other) = default;
    LcOpIdleEvent &operator=(const LcOpIdleEvent &other) = default;

private:
    friend class LcOpKernel;
    explicit LcOpIdleEvent(const char *name) : LcOpStateEvent(name) {}
};
