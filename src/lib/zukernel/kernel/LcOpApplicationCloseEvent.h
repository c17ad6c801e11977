// LcOpApplicationCloseEvent: the kernel's event raised when the host application is about to close.
#pragma once

#include "state/LcOpStateEvent.h"

class LcOpApplicationCloseEvent : public LcOpStateEvent
{
public:
    LcOpApplicationCloseEvent(const LcOpApplicationCloseEvent &other) = default;
    LcOpApplicationCloseEvent &operator=(const LcOpApplicationCloseEvent &other) = default;

private:
    friend class LcOpKernel;
    explicit LcOpApplicationCloseEvent(const char *name) : LcOpStateEvent(name) {}
};
