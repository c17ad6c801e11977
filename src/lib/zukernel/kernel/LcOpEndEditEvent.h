// LcOpEndEditEvent: the kernel's event raised when the outermost edit bracket closes.
#pragma once

#include "state/LcOpStateEvent.h"

class LcOpEndEditEvent : public LcOpStateEvent
{
public:
    LcOpEndEditEvent(const LcOpEndEditEvent &other) = default;
    LcOpEndEditEvent &operator=(const LcOpEndEditEvent &other) = default;

private:
    friend class LcOpKernel;
    explicit LcOpEndEditEvent(const char *name) : LcOpStateEvent(name) {}
};
