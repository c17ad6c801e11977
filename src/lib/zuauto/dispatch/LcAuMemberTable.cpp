// Late binding from a member table: name look-up, argument coercion, out
// arguments, optional arguments and the error report of a failed member.
#include "dispatch/LcAuMemberTable.h"

#include <new>

#include "errorinfo/LcAuErrorInfo.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{
// Most arguments a member may declare; a longer list is a table error.
constexpr unsigned kMaxParams = 16;

// Folds only ASCII letters, independent of the locale; other characters have to match exactly.
OLECHAR Fold(OLECHAR c)
{
    return (c >= 'A' && c <= 'Z') ? OLECHAR(c - 'A' + 'a') : c;
}

// `b` needs no terminator, as `length` bounds it. The test for the end of `a` stops the loop
// before it reads past a shorter table name, and the last line rejects a longer one: "scal" does
// not match "Scale".
template <class Unit>
bool SameName(const char *a, const Unit *b, std::size_t length)
{
    std::size_t i = 0;
    for (; i < length; ++i) {
        if (!a[i] || Fold(OLECHAR(static_cast<unsigned char>(a[i]))) != Fold(OLECHAR(b[i])))
            return false;
    }
    return a[i] == 0;
}

std::size_t Length(const OLECHAR *s)
{
    std::size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// The value an argument passed by reference points at, as a plain VARIANT
// (borrowing what it owns).
bool Deref(const VARIANT &in, VARIANT *out)
{
    VariantInit(out);
    // A plain value is copied bit for bit, so strings, arrays and objects still belong to `in`,
    // and the caller must not clear `out`.
    if (!(in.vt & VT_BYREF)) {
        *out = in;
        return true;
    }
    if (!in.byref)
        return false;
    VARTYPE t = in.vt & ~VT_BYREF;
    // Tested before the switch because an array type also carries its element type and would match
    // none of the cases.
    if (t & VT_ARRAY) {
        out->vt = t;
        out->parray = *in.pparray;
        return true;
    }
    switch (t) {
    case VT_VARIANT:
        // Only one level of reference is followed; a reference to a variant that is itself a
        // reference is refused.
        if (in.pvarVal->vt & VT_BYREF)
            return false;
        *out = *in.pvarVal;
        return true;
    case VT_I2:
        out->iVal = *in.piVal;
        break;
    case VT_I4:
    case VT_ERROR:
        out->lVal = *in.plVal;
        break;
    case VT_UI1:
        out->bVal = *static_cast<std::uint8_t *>(in.byref);
        break;
    case VT_R4:
        out->fltVal = *in.pfltVal;
        break;
    case VT_R8:
    case VT_DATE:
        out->dblVal = *in.pdblVal;
        break;
    case VT_BOOL:
        out->boolVal = *in.pboolVal;
        break;
    case VT_BSTR:
        out->bstrVal = *in.pbstrVal;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        out->punkVal = *in.ppunkVal;
        break;
    default:
        return false;
    }
    // Set last, so that a refused type leaves `out` as an empty variant.
    out->vt = t;
    return true;
}

// Moves `value` (of the out argument's declared type) into where the caller's
// by-reference argument points, freeing what was there.
void WriteBack(VARIANT &target, VARIANT &value)
{
    VARTYPE t = target.vt & ~VT_BYREF;
    if (t == VT_VARIANT) {
        // The old content is released first, then the whole variant moves over with its own type.
        // This is how a caller can pass a reference to a variant for an out argument declared with
        // another type.
        VariantClear(target.pvarVal);
        *target.pvarVal = value;
        VariantInit(&value);
        return;
    }
    switch (t) {
    case VT_I2:
        *target.piVal = value.iVal;
        break;
    case VT_I4:
    case VT_ERROR:
        *target.plVal = value.lVal;
        break;
    case VT_UI1:
        *static_cast<std::uint8_t *>(target.byref) = value.bVal;
        break;
    case VT_R4:
        *target.pfltVal = value.fltVal;
        break;
    case VT_R8:
    case VT_DATE:
        *target.pdblVal = value.dblVal;
        break;
    case VT_BOOL:
        *target.pboolVal = value.boolVal;
        break;
    case VT_BSTR:
        SysFreeString(*target.pbstrVal);
        *target.pbstrVal = value.bstrVal;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (*target.ppunkVal)
            (*target.ppunkVal)->Release();
        *target.ppunkVal = value.punkVal;
        break;
    default:
        // An array has no release call of its own here: the old one is put into a temporary
        // variant so that VariantClear frees it by its type.
        if (t & VT_ARRAY) {
            VARIANT old;
            VariantInit(&old);
            old.vt = t;
            old.parray = *target.pparray;
            VariantClear(&old);
            *target.pparray = value.parray;
        }
        break;
    }
    // What `value` owned now belongs to the caller. Emptying it keeps the destructor of Locals
    // from freeing it a second time.
    VariantInit(&value);
}

// The member's copies of its arguments and its result; only the first
// `count` argument slots are ever initialised.
struct Locals
{
    VARIANT args[kMaxParams];
    VARIANT result;
    // Has to grow as slots are initialised, since the destructor clears exactly this many. Through
    // it, every early return of Invoke releases the copies made so far.
    unsigned count = 0;
    Locals() { VariantInit(&result); }
    ~Locals()
    {
        for (unsigned i = 0; i < count; ++i)
            VariantClear(&args[i]);
        VariantClear(&result);
    }
};

void FillExcepInfo(EXCEPINFO *info, HRESULT hr)
{
    // Leaves the strings null and the other fields zero when the thread has no error information.
    std::memset(info, 0, sizeof *info);
    LcAuErrorInfo e;
    if (LcAuGetErrorInfo(&e)) {
        info->bstrSource = SysAllocStringLen(e.source.data(), static_cast<unsigned>(e.source.size()));
        info->bstrDescription =
            SysAllocStringLen(e.description.data(), static_cast<unsigned>(e.description.size()));
        // The code recorded with the error information takes precedence over the one the member
        // returned.
        info->scode = e.hr;
    } else {
        info->scode = hr;
    }
}
} // namespace

// A property can have separate rows for get and put under one identifier, so the identifier alone
// does not choose. If the put bit is set, only a put row fits, whatever other bits are there.
// Otherwise one shared bit is enough: flags of DISPATCH_METHOD | DISPATCH_PROPERTYGET find a
// method or a get, whichever row comes first.
const LcAuMember *LcAuMemberTable::Find(DISPID id, std::uint16_t flags) const
{
    for (unsigned i = 0; i < m_count; ++i) {
        const LcAuMember &m = m_members[i];
        if (m.id != id)
            continue;
        if (flags & DISPATCH_PROPERTYPUT) {
            if (m.kind == DISPATCH_PROPERTYPUT)
                return &m;
        } else if (m.kind & flags) {
            return &m;
        }
    }
    return nullptr;
}

bool LcAuMemberTable::HasId(DISPID id) const
{
    for (unsigned i = 0; i < m_count; ++i)
        if (m_members[i].id == id)
            return true;
    return false;
}

// Joins the effects of all rows with the identifier, so the answer for a property covers its get
// and its put together. An unknown identifier gives 0.
std::uint8_t LcAuMemberTable::EffectsOf(DISPID id) const
{
    std::uint8_t effects = 0;
    for (unsigned i = 0; i < m_count; ++i)
        if (m_members[i].id == id)
            effects |= m_members[i].effects;
    return effects;
}

DISPID LcAuMemberTable::IdOfName(const OLECHAR *name) const
{
    if (!name)
        return DISPID_UNKNOWN;
    std::size_t n = Length(name);
    for (unsigned i = 0; i < m_count; ++i)
        if (SameName(m_members[i].name, name, n))
            return m_members[i].id;
    return DISPID_UNKNOWN;
}

// For text that is not terminated, with its length given. As in the overload above, the first
// matching row wins.
DISPID LcAuMemberTable::IdOfName(const char *name, std::size_t length) const
{
    if (!name)
        return DISPID_UNKNOWN;
    for (unsigned i = 0; i < m_count; ++i)
        if (SameName(m_members[i].name, name, length))
            return m_members[i].id;
    return DISPID_UNKNOWN;
}

HRESULT LcAuMemberTable::GetIDsOfNames(const OLECHAR *const *names, unsigned count, DISPID *ids) const
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // Filled in beforehand, so that the array is fully defined even when the member's name is
    // unknown and the call returns early.
    for (unsigned i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    ids[0] = IdOfName(names[0]);
    if (ids[0] == DISPID_UNKNOWN)
        return DISP_E_UNKNOWNNAME;
    // Argument names answer their positions, looked up among the arguments
    // of the first row with the member's identifier.
    const LcAuMember *m = nullptr;
    // Always finds a row, because ids[0] was just read from one; `m` is therefore not null in the
    // loop below.
    for (unsigned i = 0; i < m_count && !m; ++i)
        if (m_members[i].id == ids[0])
            m = &m_members[i];
    HRESULT hr = S_OK;
    // One unknown argument name does not stop the loop: the others still get their positions,
    // counted from 0 in declaration order, and the failure is reported at the end. A null name
    // counts as unknown.
    for (unsigned k = 1; k < count; ++k) {
        const OLECHAR *a = names[k];
        std::size_t n = a ? Length(a) : 0;
        for (unsigned p = 0; a && p < m->paramCount; ++p)
            if (SameName(m->params[p].name, a, n))
                ids[k] = static_cast<DISPID>(p);
        if (ids[k] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT LcAuMemberTable::Invoke(IDispatch *self, DISPID id, std::uint16_t flags, DISPPARAMS *params,
                                VARIANT *result, EXCEPINFO *excepInfo, unsigned *argErr) const
{
    // A null `params` is treated as a call without arguments.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!params)
        params = &none;
    if (params->cArgs && !params->rgvarg)
        return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs || (params->cNamedArgs && !params->rgdispidNamedArgs))
        return E_INVALIDARG;
    const LcAuMember *m = Find(id, flags);
    if (!m)
        return DISP_E_MEMBERNOTFOUND;
    // The one named argument automation uses: the value of a put.
    if (params->cNamedArgs > 1 ||
        (params->cNamedArgs == 1 &&
         !((flags & DISPATCH_PROPERTYPUT) && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT)))
        return DISP_E_NONAMEDARGS;
    // The first test protects local.args, which has kMaxParams slots. Too few arguments are not
    // refused here, because the missing ones may be optional.
    if (m->paramCount > kMaxParams || params->cArgs > m->paramCount)
        return DISP_E_BADPARAMCOUNT;

    Locals local;
    const unsigned n = params->cArgs;
    for (unsigned i = 0; i < m->paramCount; ++i) {
        const LcAuParam &p = m->params[i];
        VARIANT &dst = local.args[i];
        VariantInit(&dst);
        // Raised as soon as the slot is initialised and before any return below, so that the
        // destructor clears it.
        local.count = i + 1;
        // With two arguments, argument 0 is at position 1 and argument 1 at position 0. For i >= n
        // the unsigned subtraction wraps, so the value is used only after i < n has been checked.
        const unsigned position = n - 1 - i; // where argument i sits in rgvarg
        bool given = i < n;
        VARIANT &src = given ? params->rgvarg[position] : dst;
        // Automation's marker for an argument left out in the middle of a list; it counts as not
        // given.
        if (given && src.vt == VT_ERROR && src.scode == DISP_E_PARAMNOTFOUND)
            given = false;
        if (!given) {
            // A required argument replaced by the marker has a position to report; one missing
            // because the list is too short has none, and is a wrong count instead.
            if (!(p.flags & kLcAuOptional)) {
                if (i < n && argErr)
                    *argErr = position;
                return i < n ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
            }
            // The member sees the same marker whether the argument was skipped or the list ended
            // early.
            dst.vt = VT_ERROR;
            dst.scode = DISP_E_PARAMNOTFOUND;
            continue;
        }
        if (p.flags & kLcAuOut) {
            VARTYPE t = src.vt & ~VT_BYREF;
            // An out argument must refer to its declared type or to a variant. WriteBack stores by
            // the caller's type, so any other type would take the wrong field of the value.
            if (!(src.vt & VT_BYREF) || !src.byref || (t != p.vt && t != VT_VARIANT)) {
                if (argErr)
                    *argErr = position;
                return DISP_E_TYPEMISMATCH;
            }
        }
        // Borrows from the caller and is never cleared; the copy or conversion below gives `dst`
        // content of its own.
        VARIANT value;
        if (!Deref(src, &value)) {
            if (argErr)
                *argErr = position;
            return DISP_E_TYPEMISMATCH;
        }
        HRESULT hr;
        if ((p.flags & kLcAuOut) && !(p.flags & kLcAuIn)) {
            // A pure out argument starts as the empty value of its type.
            VariantInit(&dst);
            dst.vt = p.vt == VT_VARIANT ? VARTYPE(VT_EMPTY) : p.vt;
            hr = S_OK;
        } else if (p.vt == VT_VARIANT) {
            hr = VariantCopy(&dst, &value);
        } else {
            // Converts to the declared type: an integer 2 passed for a VT_R8 parameter reaches the
            // member as 2.0.
            hr = VariantChangeType(&dst, &value, 0, p.vt);
        }
        if (FAILED(hr)) {
            if (argErr)
                *argErr = position;
            // Lack of memory is reported as such; any other failed conversion becomes a type
            // mismatch at `position`.
            return hr == E_OUTOFMEMORY ? hr : DISP_E_TYPEMISMATCH;
        }
    }

    // The result has its declared type before the call, and a member declared to return a variant
    // starts with an empty one.
    local.result.vt = m->result == VT_VARIANT ? VARTYPE(VT_EMPTY) : m->result;
    LcAuArgs args(local.args, m->paramCount, &local.result);
    // Information an earlier failure left unread on this thread must not be
    // reported as this member's.
    LcAuSetErrorInfo(nullptr);
    HRESULT hr;
    // Exceptions become result codes here, so none of them crosses the interface to the caller.
    try {
        hr = m->call(self, args);
    } catch (const std::bad_alloc &) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    // Returns before anything is written back: after a failure the caller's out arguments and
    // `result` are as they were, and Locals frees the member's values.
    if (FAILED(hr)) {
        if (excepInfo) {
            FillExcepInfo(excepInfo, hr);
            return DISP_E_EXCEPTION;
        }
        return hr;
    }
    // Runs only after success. The bound i < n keeps the index from wrapping, and an optional
    // argument left out by the marker has no VT_BYREF bit, so it is passed over.
    for (unsigned i = 0; i < m->paramCount && i < n; ++i) {
        VARIANT &src = params->rgvarg[n - 1 - i];
        if ((m->params[i].flags & kLcAuOut) && (src.vt & VT_BYREF))
            WriteBack(src, local.args[i]);
    }
    if (result && m->result != VT_EMPTY) {
        // The caller's old value is freed and the new one moved in; emptying the local variant
        // leaves a single owner. A member without a result does not touch `result`.
        VariantClear(result);
        *result = local.result;
        VariantInit(&local.result);
    }
    // Not simply S_OK, so that other success codes such as S_FALSE reach the caller.
    return hr;
}
