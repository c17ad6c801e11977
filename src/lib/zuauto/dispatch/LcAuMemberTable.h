// LcAuMemberTable: the one description of an automation interface. Each row
// names a member, its dispatch identifier (in type-library order), whether
// it is a property get, a property put or a method, its result type, its
// arguments (type, in/out, optional) and the thunk that calls the C++
// member. Invoke by identifier or by name, the Lua binding and event firing
// all read this table, so a member behaves the same from every caller.
//
// Argument rules of Invoke: arguments are coerced to the declared type with
// VariantChangeType (a VT_VARIANT argument is passed as it came); an out
// argument must come by reference and is written back only when the member
// succeeds; an optional argument that is left out reaches the member as
// VT_ERROR holding DISP_E_PARAMNOTFOUND.
#pragma once

#include <cstddef>

#include "dispatch/LcAuDispatch.h"

// What a member does beyond the object's own state, for hosts that keep
// some members from untrusted callers (a script): it writes a file (where
// its caller says, or in a folder of the user's), or it loads code.
constexpr std::uint8_t kLcAuWritesFile = 1;
constexpr std::uint8_t kLcAuLoadsCode = 2;

// Argument flags.
constexpr std::uint8_t kLcAuIn = 1;
constexpr std::uint8_t kLcAuOut = 2;
constexpr std::uint8_t kLcAuOptional = 4;

struct LcAuParam
{
    const char *name;
    VARTYPE vt; // VT_VARIANT takes any value
    std::uint8_t flags;
};

// The arguments as a member's thunk sees them: first argument first, each
// already of its declared type (out arguments hold a value of that type for
// the member to fill), and the result VARIANT preset to the result type.
class LcAuArgs
{
public:
    LcAuArgs(VARIANT *args, unsigned count, VARIANT *result) : m_args(args), m_count(count), m_result(result)
    {}
    unsigned Count() const { return m_count; }
    VARIANT &operator[](unsigned i) { return m_args[i]; }
    // Whether an optional argument was left out.
    bool IsMissing(unsigned i) const
    {
        return m_args[i].vt == VT_ERROR && m_args[i].scode == DISP_E_PARAMNOTFOUND;
    }
    VARIANT *Result() { return m_result; }

private:
    VARIANT *m_args;
    unsigned m_count;
    VARIANT *m_result;
};

using LcAuThunk = HRESULT (*)(IDispatch *self, LcAuArgs &args);

struct LcAuMember
{
    const char *name;
    DISPID id;
    std::uint16_t kind; // DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT or DISPATCH_METHOD
    VARTYPE result;     // VT_EMPTY for none
    const LcAuParam *params;
    unsigned paramCount;
    LcAuThunk call;
    std::uint8_t effects = 0; // kLcAuWritesFile, kLcAuLoadsCode
};

class LcAuMemberTable
{
public:
    template <std::size_t N>
    constexpr LcAuMemberTable(const char *name, const IID &iid, const LcAuMember (&members)[N])
        : m_name(name), m_iid(iid), m_members(members), m_count(N)
    {}

    const char *GetName() const { return m_name; }
    const IID &GetIID() const { return m_iid; }
    unsigned GetCount() const { return m_count; }
    const LcAuMember &GetMember(unsigned i) const { return m_members[i]; }

    // The row for an identifier and a dispatch flag set; null when none.
    const LcAuMember *Find(DISPID id, std::uint16_t flags) const;
    // The identifier of a member name, ASCII letters compared without case;
    // DISPID_UNKNOWN when none.
    DISPID IdOfName(const OLECHAR *name) const;
    DISPID IdOfName(const char *name, std::size_t length) const;
    // Whether any row has the identifier.
    bool HasId(DISPID id) const;
    // The effects of every row with the identifier (get, put and method).
    std::uint8_t EffectsOf(DISPID id) const;

    HRESULT GetIDsOfNames(const OLECHAR *const *names, unsigned count, DISPID *ids) const;
    HRESULT Invoke(IDispatch *self, DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *excepInfo, unsigned *argErr) const;

private:
    const char *m_name;
    IID m_iid;
    const LcAuMember *m_members;
    unsigned m_count;
};
