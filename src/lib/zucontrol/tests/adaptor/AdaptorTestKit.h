// AdaptorTestKit: automation plug-ins written in C++ for the adaptor tests,
// and a recorder of the adaptors' error posts.
//
// A FakePlugin answers the interfaces of the member tables it is given, each
// as a dispatch facet of its own, and (unless told not to) ISupportErrorInfo
// for them. A call runs the handler set for the member's name, with the
// arguments first first (out arguments by reference); a member without a
// handler succeeds and leaves its out arguments alone. Every call is
// recorded by name.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ItkCollidorPlugin.h"
#include "ItkExportPlugin.h"
#include "ItkOpSelectionTreeInterface.h"
#include "ItkPlugin.h"
#include "ItkPropertyPlugin.h"
#include "ItkPropertyPlugin2.h"
#include "ItkSelectionTreePlugin.h"
#include "ItkVistrelPlugin.h"
#include "adaptor/LcOieAdaptor.h"
#include "error/LcUError.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "errorinfo/LcAuSupportErrorInfo.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace adaptortest
{

using Args = std::vector<VARIANT *>;
using Handler = std::function<HRESULT(Args &args, VARIANT *result)>;

inline void SetI4(VARIANT *out, std::int32_t v)
{
    *out->plVal = v;
}
inline void SetBool(VARIANT *out, VARIANT_BOOL v)
{
    *out->pboolVal = v;
}
inline void SetText(VARIANT *out, const std::u16string &text)
{
    SysFreeString(*out->pbstrVal);
    *out->pbstrVal = SysAllocString(reinterpret_cast<const OLECHAR *>(text.c_str()));
}
inline std::u16string TextOf(BSTR text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
}

// Leaves `description` as the thread's error information of interface
// `iid` and answers a failure, as a failing automation member does.
inline HRESULT Raise(REFIID iid, const char *description)
{
    LcAuErrorInfo info;
    info.guid = iid;
    info.description = LcAuWiden(description);
    info.hr = static_cast<HRESULT>(0x80040000u);
    LcAuSetErrorInfo(&info);
    return info.hr;
}

class FakePlugin : public ISupportErrorInfo
{
public:
    FakePlugin(std::initializer_list<const LcAuMemberTable *> tables, bool errorInfo = true)
        : m_error_info(errorInfo)
    {
        for (const LcAuMemberTable *t : tables)
            m_facets.push_back(new FacetImpl(this, t));
        ++Live();
        On("ObjectName", [this](Args &, VARIANT *result) {
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(reinterpret_cast<const OLECHAR *>(m_name.c_str()));
            return S_OK;
        });
        On("InitialisePlugin", [this](Args &a, VARIANT *) {
            SetI4(a[0], m_caps);
            SetI4(a[1], m_version);
            return S_OK;
        });
    }

    // Objects alive now, to see when the last reference went.
    static int &Live()
    {
        static int live = 0;
        return live;
    }

    void On(const std::string &member, Handler handler) { m_handlers[member] = std::move(handler); }
    int CallsOf(const std::string &member) const
    {
        int n = 0;
        for (const std::string &c : m_calls)
            n += c == member;
        return n;
    }
    // The interface of `iid` (not counted).
    IDispatch *Itf(REFIID iid)
    {
        for (FacetImpl *f : m_facets)
            if (f->m_table->GetIID() == iid)
                return f;
        return nullptr;
    }
    IDispatch *Main() { return m_facets.front(); }

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (iid == IID_ISupportErrorInfo && m_error_info)
            *out = static_cast<ISupportErrorInfo *>(this);
        else if (iid == IID_IUnknown || iid == IID_IDispatch)
            *out = m_facets.front();
        else if (IDispatch *f = Itf(iid))
            *out = f;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        std::uint32_t n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return Itf(iid) ? S_OK : S_FALSE; }

    std::u16string m_name = u"Alpha";
    std::int32_t m_caps = 0;
    std::int32_t m_version = 3;
    std::vector<std::string> m_calls;

private:
    struct FacetImpl : IDispatch
    {
        FacetImpl(FakePlugin *owner, const LcAuMemberTable *table) : m_owner(owner), m_table(table) {}
        HRESULT QueryInterface(REFIID iid, void **out) override { return m_owner->QueryInterface(iid, out); }
        std::uint32_t AddRef() override { return m_owner->AddRef(); }
        std::uint32_t Release() override { return m_owner->Release(); }
        HRESULT GetIDsOfNames(const OLECHAR *const *names, unsigned count, DISPID *ids) override
        {
            return m_table->GetIDsOfNames(names, count, ids);
        }
        HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *,
                       unsigned *) override
        {
            const LcAuMember *row = m_table->Find(id, flags);
            if (!row)
                return DISP_E_MEMBERNOTFOUND;
            EXPECT_EQ(params ? params->cArgs : 0u, row->paramCount) << row->name;
            Args args;
            for (unsigned i = 0; params && i < params->cArgs; ++i)
                args.push_back(&params->rgvarg[params->cArgs - 1 - i]);
            m_owner->m_calls.push_back(row->name);
            auto h = m_owner->m_handlers.find(row->name);
            return h == m_owner->m_handlers.end() ? S_OK : h->second(args, result);
        }
        const LcAuMemberTable *GetTypeInfo() const override { return m_table; }

        FakePlugin *m_owner;
        const LcAuMemberTable *m_table;
    };

    ~FakePlugin() override
    {
        for (FacetImpl *f : m_facets)
            delete f;
        --Live();
    }

    std::vector<FacetImpl *> m_facets;
    std::map<std::string, Handler> m_handlers;
    bool m_error_info;
    std::uint32_t m_refs = 1;
};

// Records the texts the adaptors post while it lives.
class PostRecorder
{
public:
    PostRecorder()
    {
        Texts().clear();
        LcUError::SetHandler(Record, -1, LcOieAdaptor::GetErrorComponent());
    }
    ~PostRecorder() { LcUError::RemoveHandler(-1, LcOieAdaptor::GetErrorComponent()); }
    static std::vector<std::string> &Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }

private:
    static int Record(int severity, const LcUComponent *, int, const void *, const char *text)
    {
        EXPECT_EQ(severity, LcUError::eERROR);
        Texts().push_back(text ? text : "");
        return 1;
    }
};

} // namespace adaptortest
