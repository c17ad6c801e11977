// IConnectionPoint and IConnectionPointContainer: how a client finds the
// event interfaces of an object and connects its sink to one of them.
// LcAuConnectionPointObject is the connection point an object hands out for
// one of its LcAuConnectionPoint lists: it lives inside its owner and counts
// references on the owner, so a client holding the point keeps the owner
// (and the list) alive.
#pragma once

#include "events/LcAuConnectionPoint.h"

struct IConnectionPoint : IUnknown
{
    // The event interface the point serves.
    virtual HRESULT GetConnectionInterface(IID *iid) = 0;
    // CONNECT_E_CANNOTCONNECT when the sink answers neither the event
    // interface nor IDispatch.
    virtual HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that is not connected here.
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
};

struct IConnectionPointContainer : IUnknown
{
    // The point of an event interface, with a reference added;
    // CONNECT_E_NOCONNECTION (out null) for an interface the object does
    // not source.
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **out) = 0;
};

// {B196B286-BAB4-101A-B69C-00AA00341D07}
constexpr IID IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// {B196B284-BAB4-101A-B69C-00AA00341D07}
constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

class LcAuConnectionPointObject : public IConnectionPoint
{
public:
    // `owner` is the object the point belongs to; the point never outlives
    // it (it is one of the owner's members).
    LcAuConnectionPointObject(IUnknown *owner, const IID &eventIid) : m_owner(owner), m_point(eventIid) {}

    LcAuConnectionPoint &GetPoint() { return m_point; }

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IConnectionPoint)
            return E_NOINTERFACE;
        *out = static_cast<IConnectionPoint *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return m_owner->AddRef(); }
    std::uint32_t Release() override { return m_owner->Release(); }

    HRESULT GetConnectionInterface(IID *iid) override
    {
        if (!iid)
            return E_POINTER;
        *iid = m_point.GetIID();
        return S_OK;
    }
    HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) override { return m_point.Advise(sink, cookie); }
    HRESULT Unadvise(std::uint32_t cookie) override { return m_point.Unadvise(cookie); }

private:
    IUnknown *m_owner;
    LcAuConnectionPoint m_point;
};
