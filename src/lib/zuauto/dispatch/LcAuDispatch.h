// IDispatch: late binding by dispatch identifier or by name. Every object of
// the layer implements it through LcAuDispatchImpl from the one member table
// of its interface (LcAuMemberTable), so that C++ hosts, Lua scripts and the
// event sinks all reach the same members with the same argument rules.
#pragma once

#include "dispatch/LcAuUnknown.h"

class LcAuMemberTable;

struct IDispatch : IUnknown
{
    // Dispatch identifiers of `count` names: the member first, then its
    // argument names. Unknown names give DISP_E_UNKNOWNNAME and DISPID_UNKNOWN.
    virtual HRESULT GetIDsOfNames(const OLECHAR *const *names, unsigned count, DISPID *ids) = 0;
    // Calls a member. Arguments arrive last first; a put passes its value as
    // the one named argument DISPID_PROPERTYPUT. A member that reports an
    // error answers DISP_E_EXCEPTION with `excepInfo` filled when the caller
    // gave one, else the member's own result. `argErr` gets the position of an
    // argument that did not convert.
    virtual HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                           EXCEPINFO *excepInfo, unsigned *argErr) = 0;
    // The member table of the object's default interface (the layer's type
    // information); null when the object has none.
    virtual const LcAuMemberTable *GetTypeInfo() const = 0;
};

constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
