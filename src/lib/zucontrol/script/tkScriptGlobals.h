// tkScriptGlobals: the script's global names as a dispatch object, which
// GetScriptDispatch answers. GetIDsOfNames gives every name an id of its
// own (the script may define it later); Invoke as a method calls the
// global function with the arguments and answers its first result, as a
// property get reads the global's value. A call that fails fires the
// parser's OnScriptError and answers DISP_E_EXCEPTION. The object keeps its
// parser alive.
#pragma once

#include <string>
#include <vector>

#include "dispatch/LcAuUnknown.h"
#include "dispatch/LcAuDispatch.h"

class tkScriptParser;

class tkScriptGlobals : public IDispatch, protected LcAuRefCounted
{
public:
    explicit tkScriptGlobals(tkScriptParser *parser);

    HRESULT QueryInterface(REFIID iid, void **out) override;
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override;
    HRESULT GetIDsOfNames(const OLECHAR *const *names, unsigned count, DISPID *ids) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *excepInfo,
                   unsigned *argErr) override;
    // Names are the script's own: there is no member table.
    const LcAuMemberTable *GetTypeInfo() const override { return nullptr; }

private:
    ~tkScriptGlobals() override;

    tkScriptParser *m_parser;
    std::vector<std::string> m_names; // id n is m_names[n - 1]
};
