// LcOpBeginEditEvent: the kernel's event raised when the outermost edit bracket opens.
#pragma once

#include "state/LcOpStateEvent.h"

class LcOpBeginEditEvent : public LcOpStateEvent
{
public:
    LcOpBeginEditEvent(const LcOpBeginEditEvent &other) = default;
    LcOpBeginEditEvent &operator=(const LcOpBeginEditEvent &other) = default;

private:
    friend class LcOpKernel;
    explicit LcOpBeginEditEvent(const char *name) : LcOpStateEvent(name) {}
};
