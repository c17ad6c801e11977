/*
 * Turns calls made by name into calls of the parser's CallGlobal. GetIDsOfNames comes first: it
 * records a name in m_names and hands out an id, which Invoke maps back to the name. Ids are valid
 * only for the object that gave them, since another one starts with an empty list.
 */
#include "script/tkScriptGlobals.h"

#include "script/tkScriptParser.h"
#include "variant/LcAuBstr.h"

tkScriptGlobals::tkScriptGlobals(tkScriptParser *parser) : m_parser(parser)
{
    static_cast<IDispatch *>(m_parser)->AddRef();
}

tkScriptGlobals::~tkScriptGlobals()
{
    static_cast<IDispatch *>(m_parser)->Release();
}

std::uint32_t tkScriptGlobals::Release()
{
    std::uint32_t n = ReleaseImpl();
    if (n == 0)
        delete this;
    return n;
}

HRESULT tkScriptGlobals::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch)
        return E_NOINTERFACE;
    *out = static_cast<IDispatch *>(this);
    AddRef();
    return S_OK;
}

HRESULT tkScriptGlobals::GetIDsOfNames(const OLECHAR *const *names, unsigned count, DISPID *ids)
{
    if (!names || !ids)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (unsigned i = 0; i < count; ++i) {
        std::string name;
        // A name is a plain zero-ended text, not a BSTR.
        BSTR copy = names[i] ? SysAllocString(names[i]) : nullptr;
        const bool ok = copy && LcAuBstrToUtf8(copy, &name);
        SysFreeString(copy);
        if (!ok || name.empty()) {
            // One bad name fails the answer as a whole, but the remaining names still get their
            // ids.
            ids[i] = DISPID_UNKNOWN;
            hr = DISP_E_UNKNOWNNAME;
            continue;
        }
        DISPID id = DISPID_UNKNOWN;
        // Asking for "a", "b" and "a" again gives 1, 2 and 1. The list only grows, so an id stays
        // valid for the object's life. The comparison is case-sensitive, as Lua's names are.
        for (std::size_t k = 0; k < m_names.size(); ++k)
            if (m_names[k] == name)
                id = DISPID(k + 1);
        if (id == DISPID_UNKNOWN) {
            m_names.push_back(name);
            id = DISPID(m_names.size());
        }
        ids[i] = id;
    }
    return hr;
}

HRESULT tkScriptGlobals::Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                                EXCEPINFO *, unsigned *)
{
    if (id < 1 || std::size_t(id) > m_names.size())
        return DISP_E_MEMBERNOTFOUND;
    if (params && params->cNamedArgs)
        return DISP_E_NONAMEDARGS;
    const std::string &name = m_names[std::size_t(id) - 1];
    // Tested before the property get, so a caller that sets both flags gets a call. A property put
    // matches neither test and is refused.
    if (flags & DISPATCH_METHOD)
        return m_parser->CallGlobal(name, true, params, result);
    if (flags & DISPATCH_PROPERTYGET)
        return m_parser->CallGlobal(name, false, params, result);
    return DISP_E_MEMBERNOTFOUND;
}
