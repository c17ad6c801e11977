// LcOpUserPropertyEvent: the kernel's event raised when user-defined
// properties change; it carries what changed while it is being raised.
#pragma once

#include "state/LcOpStateEvent.h"
#include "state/LcOpUserPropertyData.h"

class LcOpUserPropertyEvent : public LcOpStateEvent
{
public:
    LcOpUserPropertyEvent(const LcOpUserPropertyEvent &other) = default;
    LcOpUserPropertyEvent &operator=(const LcOpUserPropertyEvent &other) = default;

    const LcOpUserPropertyData &GetData() const { return m_data; }

private:
    friend class LcOpKernel;
    explicit LcOpUserPropertyEvent(const char *name) : LcOpStateEvent(name) {}

    LcOpUserPropertyData m_data;
};
