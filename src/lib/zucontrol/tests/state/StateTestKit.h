// StateTestKit: the state object over a real desktop kernel with a real
// published plant loaded (written by the project's own writer into a
// private folder), its tools made, and an event sink that records what it
// is told.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TkViewingStart.h"
#include "events/LcAuConnectionPointContainer.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "lock/LcOcomLockSet.h"
#include "state/tkOpState.h"
#include "values/ValueTestKit.h"
#include "zugui/tests/viewer/ViewerTestSupport.h"

namespace statetest
{

// One event as a sink received it.
struct Received
{
    DISPID id;
    std::string arg; // the BSTR argument of OnCustomChanged, else ""
    bool operator==(const Received &o) const { return id == o.id && arg == o.arg; }
};

inline std::ostream &operator<<(std::ostream &os, const Received &r)
{
    return os << "(" << r.id << ", \"" << r.arg << "\")";
}

// A sink of _ItkOpStateEvents that records every call; `during` runs inside
// each call (to change the review from a handler).
class RecordingSink : public IDispatch
{
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID__ItkOpStateEvents) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override { return --m_refs; }
    HRESULT GetIDsOfNames(const OLECHAR *const *, unsigned, DISPID *) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                   unsigned *) override
    {
        EXPECT_EQ(flags, DISPATCH_METHOD);
        Received r{id, ""};
        if (params && params->cArgs == 1 && params->rgvarg[0].vt == VT_BSTR)
            r.arg = LcAuNarrowBstr(params->rgvarg[0].bstrVal);
        else
            EXPECT_EQ(params ? params->cArgs : 0u, 0u) << "event " << id;
        m_got.push_back(r);
        if (m_during)
            m_during();
        // The sink's failure is not the source's concern.
        return E_FAIL;
    }
    const LcAuMemberTable *GetTypeInfo() const override { return nullptr; }

    std::vector<Received> m_got;
    std::function<void()> m_during;
    std::uint32_t m_refs = 1;
};

class StateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        ASSERT_FALSE(m_folder.Path().empty());
        m_document = m_folder.Path() + "/plant.tkd";
        ASSERT_EQ(viewertest::WritePlant(m_document, 2000), "");
        m_kernel = std::make_unique<LcOmWin32KernelEx>();
        m_kernel->CreateTools();
        ASSERT_EQ(Open(), 0);
        ASSERT_EQ(tkOpState::CreateInstance(&m_state), S_OK);
        // As the control binds its state object: the kernel's permanent
        // lock, not owned.
        InstallLockSet(m_kernel.get());
        m_state->Attach(m_kernel.get(), LcOcomLockSet::Of(m_kernel.get())->GetPermanent(), false);
    }
    void TearDown() override
    {
        if (m_state)
            static_cast<IDispatch *>(m_state)->Release();
        m_state = nullptr;
        if (m_kernel)
            m_kernel->DestroyTools();
        m_kernel.reset();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }

    // Opens the plant again; the load's error bits (0 when it loaded).
    int Open()
    {
        std::u16string name(m_document.begin(), m_document.end());
        return m_kernel->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr) & 0xffc0;
    }

    IDispatch *State() { return static_cast<IDispatch *>(m_state); }

    // Connects `sink` through the connection point container; the cookie.
    std::uint32_t Connect(RecordingSink *sink)
    {
        LcAuPtr<IConnectionPointContainer> container;
        EXPECT_EQ(State()->QueryInterface(IID_IConnectionPointContainer,
                                          reinterpret_cast<void **>(container.Out())),
                  S_OK);
        LcAuPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(DIID__ItkOpStateEvents, point.Out()), S_OK);
        std::uint32_t cookie = 0;
        EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
        return cookie;
    }

    viewertest::ScratchFolder m_folder;
    std::string m_document;
    std::unique_ptr<LcOmWin32KernelEx> m_kernel;
    tkOpState *m_state = nullptr;
};

// The object a VT_UNKNOWN result holds, as IDispatch.
inline LcAuPtr<IDispatch> AsDispatch(const VARIANT &v)
{
    LcAuPtr<IDispatch> d;
    if ((v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) && v.punkVal)
        v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(d.Out()));
    return d;
}

} // namespace statetest
