// Event sinks and firing over a snapshot.
#include "events/LcAuConnectionPoint.h"

#include "dispatch/LcAuUnknown.h"
#include "variant/LcAuVariant.h"

// Connected sinks live in a list that owns one reference to each, beside a handle table that
// issues their cookies. Advise enters a sink in both and Unadvise takes it out of both, so the two
// must change together; the destructor releases whatever is still connected. Fire walks a copy of
// the list, which lets a handler connect or disconnect sinks during the event.
LcAuConnectionPoint::~LcAuConnectionPoint()
{
    for (Sink &s : m_sinks)
        s.sink->Release();
}

HRESULT LcAuConnectionPoint::Advise(IUnknown *sink, std::uint32_t *cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_POINTER;
    void *p = nullptr;
    // Whichever query succeeds, the pointer is used as an IDispatch below, so the event interface
    // must derive from it. The reference gained here is the one the list keeps.
    if (FAILED(sink->QueryInterface(m_iid, &p)) && FAILED(sink->QueryInterface(IID_IDispatch, &p)))
        return CONNECT_E_CANNOTCONNECT;
    IDispatch *d = static_cast<IDispatch *>(p);
    std::uint32_t key = m_cookies.Add(d);
    if (!key) {
        d->Release();
        return CONNECT_E_CANNOTCONNECT;
    }
    m_sinks.push_back({key, d});
    *cookie = key;
    return S_OK;
}

HRESULT LcAuConnectionPoint::Unadvise(std::uint32_t cookie)
{
    if (!m_cookies.Remove(cookie))
        return CONNECT_E_NOCONNECTION;
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it)
        if (it->cookie == cookie) {
            IDispatch *d = it->sink;
            m_sinks.erase(it);
            // Released only after the erase, because this may destroy the sink, and its destructor
            // could call back into this list.
            d->Release();
            break;
        }
    return S_OK;
}

unsigned LcAuConnectionPoint::Fire(DISPID id, DISPPARAMS *params)
{
    // Each sink is kept alive for its call even if it disconnects meanwhile.
    std::vector<LcAuPtr<IDispatch>> snapshot;
    snapshot.reserve(m_sinks.size());
    for (const Sink &s : m_sinks)
        snapshot.emplace_back(s.sink);
    unsigned called = 0;
    for (auto &s : snapshot) {
        VARIANT result;
        VariantInit(&result);
        s->Invoke(id, DISPATCH_METHOD, params, &result, nullptr, nullptr);
        VariantClear(&result);
        ++called;
    }
    return called;
}
