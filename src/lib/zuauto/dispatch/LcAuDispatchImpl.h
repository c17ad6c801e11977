// LcAuDispatchImpl: IUnknown and IDispatch of an automation object from its
// member table. An object derives from LcAuDispatchImpl<ItsInterface>,
// passes its table to the constructor, and writes its members; its table's
// thunks cast the IDispatch they get back to the object. QueryInterface
// answers IUnknown, IDispatch and the table's interface, and asks
// QueryOtherInterface for anything else.
#pragma once

#include "dispatch/LcAuMemberTable.h"

template <class Interface = IDispatch>
class LcAuDispatchImpl : public Interface, protected LcAuRefCounted
{
public:
    explicit LcAuDispatchImpl(const LcAuMemberTable &table) : m_table(table) {}

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_table.GetIID())
            *out = static_cast<Interface *>(this);
        else
            *out = QueryOtherInterface(iid);
        if (!*out)
            return E_NOINTERFACE;
        this->AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override
    {
        std::uint32_t n = ReleaseImpl();
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT GetIDsOfNames(const OLECHAR *const *names, unsigned count, DISPID *ids) override
    {
        return m_table.GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *excepInfo,
                   unsigned *argErr) override
    {
        return m_table.Invoke(this, id, flags, params, result, excepInfo, argErr);
    }
    const LcAuMemberTable *GetTypeInfo() const override { return &m_table; }

protected:
    ~LcAuDispatchImpl() override = default;
    // Another interface of the object, not yet counted; null when none.
    virtual void *QueryOtherInterface(REFIID) { return nullptr; }

private:
    const LcAuMemberTable &m_table;
};
