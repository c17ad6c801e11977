// LcAuConnectionPoint: the sinks connected to one event interface of an
// object. Advise keeps a reference to the sink's IDispatch and answers a
// cookie (a key of the point's handle table); Unadvise takes it back.
// Fire calls the event on every sink connected when firing began, so a sink
// that connects or disconnects during an event changes only later events,
// and arguments passed by reference carry each sink's answer on to the next
// sink and back to the caller.
#pragma once

#include <vector>

#include "dispatch/LcAuDispatch.h"
#include "handles/LcAuHandleTable.h"

class LcAuConnectionPoint
{
public:
    explicit LcAuConnectionPoint(const IID &eventIid) : m_iid(eventIid) {}
    ~LcAuConnectionPoint();
    LcAuConnectionPoint(const LcAuConnectionPoint &) = delete;
    LcAuConnectionPoint &operator=(const LcAuConnectionPoint &) = delete;

    const IID &GetIID() const { return m_iid; }
    // CONNECT_E_CANNOTCONNECT when the sink answers neither the event
    // interface nor IDispatch.
    HRESULT Advise(IUnknown *sink, std::uint32_t *cookie);
    // CONNECT_E_NOCONNECTION for a cookie that is not connected here.
    HRESULT Unadvise(std::uint32_t cookie);
    std::size_t GetCount() const { return m_sinks.size(); }

    // Calls event `id` as a method on each sink. Sink failures do not stop
    // the loop; answers the number of sinks called.
    unsigned Fire(DISPID id, DISPPARAMS *params);

private:
    struct Sink
    {
        std::uint32_t cookie;
        IDispatch *sink;
    };
    IID m_iid;
    LcAuHandleTable m_cookies;
    std::vector<Sink> m_sinks;
};
