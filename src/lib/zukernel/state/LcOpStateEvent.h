// LcOpStateEvent: a named event of the review state. An event is identified
// by its address: a lock or a watch on an event names that one object. The
// kernel's events are subclasses that carry a payload.
#pragma once

class LcOpStateEvent
{
public:
    LcOpStateEvent(const LcOpStateEvent &other) = default;
    LcOpStateEvent &operator=(const LcOpStateEvent &other) = default;
    virtual ~LcOpStateEvent() = default;

    const char *GetName() const { return m_name; }

protected:
    // The name is not copied: it must outlive the event.
    explicit LcOpStateEvent(const char *name) : m_name(name) {}

private:
    const char *m_name;
};
